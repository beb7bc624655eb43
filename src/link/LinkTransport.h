#pragma once
// The road a request takes to the unit: a local serial port (SerialTransport) or a network
// gateway (GatewayTransport). The link object keeps the buffer, the statuses and the CSR rule
// and hands each port operation and each exchange to the transport in use, so neither side
// needs to know the other exists.
//
// Every call works on the link's LinkContext: request data are the first writePos bytes of its
// buffer, the reply replaces them and sets replyLength, and a failure sets errorText.
#include <QString>
#include <cstdint>

class LinkTransport {
public:
    virtual ~LinkTransport() = default;

    // 0, or a positive system error number (local port) or a negative link status (gateway),
    // with errorText set. On success the context holds the port's settings.
    virtual int open(const QString& portName, int baudRate, int timeoutMs, int address) = 0;
    // Closes the open port (the port name is cleared in any case); returns the status.
    virtual int close() = 0;
    // Throws away whatever is on its way in either direction; returns the status.
    virtual int purge() = 0;
    // True while requests can reach a unit.
    virtual bool isOpen() const = 0;
    // Non-zero while a port is open.
    virtual std::uint32_t commHandle() const = 0;
    // One request with the gathered data and the reply to it. Command 0 is a gateway's own
    // control request and never reaches a unit. Returns 0 or a negative link status.
    virtual int exchange(int command) = 0;
};
