#pragma once
// What the scan window and the technician console need from the panel besides the session:
// facts the main window keeps about the connected unit, and the two actions that belong to
// it. The main window fills this in when it makes the windows; tests may fill it themselves.
#include <QDateTime>
#include <functional>

struct ToolsHost {
    std::function<int()> ratedPower = [] { return 8000; };
    std::function<bool()> hasOutputControl = [] { return false; };
    // First time each bit of the status word was seen set; invalid while clear.
    std::function<QDateTime(int bit)> statusBitTime = [](int) { return QDateTime(); };
    std::function<int()> readInterval = [] { return 1000; };
    // Clears the status bar's error display before an action.
    std::function<void()> clearError = [] {};
    // The panel's set-up after the unit changed a setting that shapes it.
    std::function<void()> configureFromUnit = [] {};
};
