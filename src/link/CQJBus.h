#pragma once
// The QJ Bus link object: one request/reply buffer, one open port, one exchange at a time.
//
// Callers gather request data with PutData/PutByte, run Execute(command) and read the reply
// with GetData. Every failure is an integer status (see LinkStatus.h) plus ErrorText(); the
// link never throws and never retries: one failure, one status.
//
// The link keeps the buffer, the statuses and the CSR rule; the road to the unit is a
// LinkTransport: the serial side until a gateway is connected, the gateway side while it is.
// Nothing here needs an event loop or a particular thread, only one caller at a time.
#include "GatewayTransport.h"
#include "LinkContext.h"
#include "LinkTrace.h"
#include "SerialIo.h"
#include "SerialTransport.h"

#include <QString>
#include <cstdint>
#include <memory>

class CQJBus {
public:
    static constexpr int kBufferSize = LinkContext::kBufferSize;

    CQJBus();
    virtual ~CQJBus();
    CQJBus(const CQJBus&) = delete;
    CQJBus& operator=(const CQJBus&) = delete;

    // Request/reply interface.
    int PutData(const void* data, int count);
    int PutByte(std::uint8_t b);
    int Execute(int command);
    int GetData(void* out, int count);

    // Port handling. Open returns 0, or a positive system error number with ErrorText() set
    // (a negative link status for a gateway port).
    int Open(const QString& portName, int baudRate, int timeoutMs, int address);
    int Close();
    bool IsOpen() const { return m_transport->isOpen(); }
    int Purge();
    void ReadPortList();

    // Gateway side. SetGateway returns 1 when the host needs a name lookup (then
    // SetGatewayAddress with its result); ConnectGateway returns 0, a Windows Sockets error
    // code or a link status, and leaves no connection behind on failure.
    int SetGateway(const QString& host);
    void SetGatewayAddress(const QString& dottedAddress) { m_gatewayAddress = dottedAddress; }
    // connectTimeoutMs bounds the TCP connect (a gateway address that never answers).
    int ConnectGateway(int tcpPort = 502, int connectTimeoutMs = kConnectTimeoutMs);
    static constexpr int kConnectTimeoutMs = 5000;
    void DisconnectGateway();
    bool GatewayConnected() const { return m_gatewaySide.connected(); }
    // The gateway's information text (control request 7); returns the link status.
    int ReadGatewayInfo(QString* text);
    QString GatewayHost() const { return m_gatewayHost; }
    QString GatewayAddress() const { return m_gatewayAddress; }
    QString GatewayLookupName() const { return m_gatewayLookupName; }
    int GatewayVersion() const { return m_gatewaySide.version(); }
    // Non-zero while a port is open: the gateway's port handle, or 1 for a local port.
    std::uint32_t CommHandle() const { return m_transport->commHandle(); }
    // How long one gateway wait may take (each of: writable, answer), and how long a gateway
    // may keep answering "busy" before the request fails.
    void SetGatewayWaits(int waitMs, int busyLimitMs) { m_gatewaySide.setWaits(waitMs, busyLimitMs); }

    static constexpr const char* kLocalGateway = "Local gateway";

    // Opens the link over a line the caller provides (an in-memory line for fuzzing, for
    // example) instead of a named port.
    void OpenWith(std::unique_ptr<SerialIo> line, const QString& portName, int baudRate,
                  int timeoutMs, int address);

    QString ErrorText() const { return m_link.errorText; }
    QString PortList() const { return m_portList; }
    QString PortName() const { return m_link.portName; }
    int ReplyLength() const { return m_link.replyLength; }
    int WritePos() const { return m_link.writePos; }
    int ReadPos() const { return m_link.readPos; }
    int LinkBaudRate() const { return m_link.baudRate; }
    int LinkAddress() const { return m_link.address; }
    int LinkTimeout() const { return m_link.timeoutMs; }
    const std::uint8_t* LinkBuffer() const { return m_link.buffer.data(); }

    // From any thread: the exchange or connect in flight stops waiting and fails (-3 on a
    // serial line, -101 through a gateway, WSAEINTR for a connect) within a few ms. Stays in
    // force until ClearInterrupt, which the thread using the link calls between jobs.
    void Interrupt() { m_link.interrupted = true; }
    void ClearInterrupt() { m_link.interrupted = false; }
    bool Interrupted() const { return m_link.interrupted; }

    // Receives every byte sent and received on the line; pass {} to stop tracing.
    void SetTraceObserver(LinkTraceObserver observer) { m_link.traceObserver = std::move(observer); }

    // The port names offered when the system reports no serial ports.
    static QString FallbackPortList();

protected:
    // The reply as text: at most maxBytes of the bytes that arrived, ending at a zero byte.
    QString ReplyText(int maxBytes) const { return m_link.replyText(maxBytes); }

private:
    // A lost gateway connection takes its port and its settings with it.
    int settle(int status);

    LinkContext m_link;
    SerialTransport m_serialSide{m_link};
    GatewayTransport m_gatewaySide{m_link};
    LinkTransport* m_transport = &m_serialSide; // the side requests take now
    QString m_portList;
    QString m_gatewayHost;
    QString m_gatewayAddress;
    QString m_gatewayLookupName;
};
