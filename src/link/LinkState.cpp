/*
 * Copies each getter of the link object into the LinkState field of the same meaning, so later
 * reads need no access to the link.
 */
#include "LinkState.h"

#include "CQJBus.h"

LinkState linkStateOf(const CQJBus& link)
{
    LinkState s;
    s.open = link.IsOpen();
    s.gatewayConnected = link.GatewayConnected();
    s.portName = link.PortName();
    s.portList = link.PortList();
    s.gatewayHost = link.GatewayHost();
    s.gatewayAddress = link.GatewayAddress();
    s.gatewayLookupName = link.GatewayLookupName();
    s.gatewayVersion = link.GatewayVersion();
    s.baudRate = link.LinkBaudRate();
    s.address = link.LinkAddress();
    s.timeoutMs = link.LinkTimeout();
    return s;
}
