#pragma once
// The QJ Bus link object: one request/reply buffer, one open port, one exchange at a time.
//
// Callers gather request data with PutData/PutByte, run Execute(command) and read the reply
// with GetData. Every failure is an integer status (see LinkStatus.h) plus ErrorText(); the
// link never throws and never retries: one failure, one status.
#include "LinkTrace.h"
#include "SerialIo.h"

#include <QString>
#include <array>
#include <cstdint>
#include <memory>

class CQJBus {
public:
    static constexpr int kBufferSize = 1024;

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
    bool IsOpen() const;
    int Purge();
    void ReadPortList();

    // Gateway side. SetGateway returns 1 when the host needs a name lookup (then
    // SetGatewayAddress with its result); ConnectGateway returns 0, a Windows Sockets error
    // code or a link status, and leaves no connection behind on failure.
    int SetGateway(const QString& host);
    void SetGatewayAddress(const QString& dottedAddress) { m_gatewayAddress = dottedAddress; }
    int ConnectGateway(int tcpPort = 502);
    void DisconnectGateway();
    bool GatewayConnected() const { return m_socket >= 0; }
    // The gateway's information text (control request 7); returns the link status.
    int ReadGatewayInfo(QString* text);
    QString GatewayHost() const { return m_gatewayHost; }
    QString GatewayAddress() const { return m_gatewayAddress; }
    QString GatewayLookupName() const { return m_gatewayLookupName; }
    int GatewayVersion() const { return m_gatewayVersion; }
    // Non-zero while a port is open: the gateway's port handle, or 1 for a local port.
    std::uint32_t CommHandle() const { return m_serial ? 1u : m_gatewayHandle; }
    // How long one gateway wait may take (each of: writable, answer), and how long a gateway
    // may keep answering "busy" before the request fails.
    void SetGatewayWaits(int waitMs, int busyLimitMs);

    static constexpr const char* kLocalGateway = "Local gateway";

    // Opens the link over a line the caller provides (an in-memory line for fuzzing, for
    // example) instead of a named port.
    void OpenWith(std::unique_ptr<SerialIo> line, const QString& portName, int baudRate,
                  int timeoutMs, int address);

    QString ErrorText() const { return m_errorText; }
    QString PortList() const { return m_portList; }
    QString PortName() const { return m_portName; }
    int ReplyLength() const { return m_replyLength; }
    int WritePos() const { return m_writePos; }
    int ReadPos() const { return m_readPos; }
    int LinkBaudRate() const { return m_linkBaudRate; }
    int LinkAddress() const { return m_linkAddress; }
    int LinkTimeout() const { return m_linkTimeout; }
    const std::uint8_t* LinkBuffer() const { return m_buffer.data(); }

    // Receives every byte sent and received on the line; pass {} to stop tracing.
    void SetTraceObserver(LinkTraceObserver observer) { m_trace = std::move(observer); }

    // The port names offered when the system reports no serial ports.
    static QString FallbackPortList();

protected:
    // The reply as text: at most maxBytes of the bytes that arrived, ending at a zero byte.
    QString ReplyText(int maxBytes) const;

private:
    int exchangeSerial(int command);
    int exchangeGateway(int command);
    int tunnelOnce(const std::uint8_t* frame, int size);
    int socketFailure(const char* call);
    int controlRequest(int code);
    int openGatewayPort(const QString& portName, int baudRate, int timeoutMs, int address);
    int sendRequest(int command);
    int receiveReply();
    int lineWrite(const std::uint8_t* bytes, int count);
    int lineRead(std::uint8_t* out, int count, int timeoutMs);
    void trace(LinkTraceEvent::Direction direction, const std::uint8_t* bytes, int count);

    std::array<std::uint8_t, kBufferSize> m_buffer{};
    std::unique_ptr<SerialIo> m_serial; // the open port; null when closed
    QString m_errorText;
    QString m_portList;
    QString m_portName;
    int m_writePos = 0;
    int m_readPos = 0;
    int m_replyLength = 0;
    int m_linkBaudRate = 0;
    int m_linkAddress = 0;
    int m_linkTimeout = 0;
    LinkTraceObserver m_trace;

    int m_socket = -1; // connected gateway socket
    std::uint32_t m_gatewayHandle = 0;
    QString m_gatewayHost;
    QString m_gatewayAddress;
    QString m_gatewayLookupName;
    int m_gatewayVersion = 0;
    int m_gatewayWaitMs = 10000;
    int m_gatewayBusyLimitMs = 10000;
};
