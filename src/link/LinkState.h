#pragma once
// A copy of what the link object says about its connection, taken on the link thread after
// each job, so windows can show the connection while the link thread works on the line.
// Its getters read like the link object's own.
#include <QString>
#include <cstdint>

class CQJBus;

struct LinkState {
    bool open = false;
    bool gatewayConnected = false;
    QString portName;
    QString portList;
    QString gatewayHost;
    QString gatewayAddress;
    QString gatewayLookupName;
    int gatewayVersion = 0;
    int baudRate = 0;
    int address = 0;
    int timeoutMs = 0;

    bool IsOpen() const { return open; }
    bool GatewayConnected() const { return gatewayConnected; }
    QString PortName() const { return portName; }
    QString PortList() const { return portList; }
    QString GatewayHost() const { return gatewayHost; }
    QString GatewayAddress() const { return gatewayAddress; }
    QString GatewayLookupName() const { return gatewayLookupName; }
    int GatewayVersion() const { return gatewayVersion; }
    int LinkBaudRate() const { return baudRate; }
    int LinkAddress() const { return address; }
    int LinkTimeout() const { return timeoutMs; }
    // A gateway with ports of its own (multi-port mode).
    bool GatewayHasPorts() const { return gatewayConnected && !portList.isEmpty(); }
};

// Only on the thread that owns the link, or while nothing else uses it.
LinkState linkStateOf(const CQJBus& link);
