#pragma once
// What the generator object needs from the panel session: whether the panel runs in demo
// mode (nothing goes to a unit) and the single entry through which window-level commands run,
// so that device-level callers get the same demo handling and status feedback.
class DeviceSession {
public:
    virtual ~DeviceSession() = default;
    virtual bool IsDemo() const = 0;
    virtual int DoCommand(int command, bool ignoreCsr) = 0;
};
