#include "CQJBus.h"

#include "GatewayFrame.h"
#include "LinkStatus.h"
#include "PortNames.h"

#include <QSerialPortInfo>
#include <QStringList>
#include <algorithm>
#include <arpa/inet.h>
#include <cstring>

CQJBus::CQJBus()
{
    ReadPortList();
}

CQJBus::~CQJBus()
{
    Close();
    DisconnectGateway();
}

QString CQJBus::FallbackPortList()
{
#ifdef Q_OS_WIN
    return QStringLiteral("COM1,COM2");
#else
    return QStringLiteral("ttyS0,ttyS1");
#endif
}

void CQJBus::ReadPortList()
{
    const QStringList names = ports::Available();
    m_portList = names.isEmpty() ? FallbackPortList() : names.join(QLatin1Char(','));
}

int CQJBus::PutData(const void* data, int count)
{
    if (count <= 0)
        return m_link.writePos;
    // The position still counts every byte asked for, so an oversized request is refused
    // whole by Execute instead of going out cut short; only what fits is copied.
    const int room = std::max(0, kBufferSize - m_link.writePos);
    const int copied = std::min(count, room);
    if (copied > 0 && data)
        std::memcpy(m_link.buffer.data() + m_link.writePos, data, static_cast<std::size_t>(copied));
    m_link.writePos += count;
    return m_link.writePos;
}

int CQJBus::PutByte(std::uint8_t b)
{
    return PutData(&b, 1);
}

int CQJBus::GetData(void* out, int count)
{
    if (count > 0) {
        auto* target = static_cast<std::uint8_t*>(out);
        if (target) {
            const int start = std::clamp(m_link.readPos, 0, kBufferSize);
            const int inside = std::min(count, kBufferSize - start);
            std::memcpy(target, m_link.buffer.data() + start, static_cast<std::size_t>(inside));
            if (inside < count)
                std::memset(target + inside, 0, static_cast<std::size_t>(count - inside));
        }
        m_link.readPos += count;
    }
    return m_link.replyLength - m_link.readPos;
}

int CQJBus::Open(const QString& portName, int baudRate, int timeoutMs, int address)
{
    return settle(m_transport->open(portName, baudRate, timeoutMs, address));
}

void CQJBus::OpenWith(std::unique_ptr<SerialIo> line, const QString& portName, int baudRate,
                      int timeoutMs, int address)
{
    m_serialSide.adopt(std::move(line), portName, baudRate, timeoutMs, address);
}

int CQJBus::Close()
{
    return settle(m_transport->close());
}

int CQJBus::Purge()
{
    return settle(m_transport->purge());
}

int CQJBus::Execute(int command)
{
    m_link.beginExchange();
    int status = 0;
    // Command 0 is a gateway's own control request and passes this test.
    if (!IsOpen() && command > 0) {
        status = LinkStatus::Disconnected;
        m_link.errorText = LinkStatus::text(status);
    } else {
        status = settle(m_transport->exchange(command));
    }
    // A set command's reply without data bytes carries no CSR: the short form's third head
    // byte is then the checksum, which must not pass for a refusal.
    if (status == 0 && command >= 1 && command <= 127)
        status = m_link.replyLength > 0 ? m_link.buffer[0] : 0;
    m_link.endExchange();
    return status;
}

int CQJBus::settle(int status)
{
    if (status == LinkStatus::GatewayLost)
        DisconnectGateway();
    return status;
}

// ---- Gateway side ----------------------------------------------------------------------

int CQJBus::SetGateway(const QString& host)
{
    DisconnectGateway();
    if (host.isEmpty())
        return 0;
    m_gatewayHost = host;
    if (host == QLatin1String(kLocalGateway)) {
        m_gatewayAddress = QStringLiteral("127.0.0.1");
        return 0;
    }
    in_addr parsed{};
    if (::inet_aton(host.toLatin1().constData(), &parsed) != 0) {
        m_gatewayAddress = host;
        return 0;
    }
    m_gatewayLookupName = host;
    return 1;
}

void CQJBus::DisconnectGateway()
{
    m_gatewaySide.disconnect();
    m_transport = &m_serialSide;
    m_gatewayHost.clear();
    m_gatewayAddress.clear();
    m_gatewayLookupName.clear();
    ReadPortList();
}

int CQJBus::ConnectGateway(int tcpPort, int connectTimeoutMs)
{
    if (m_gatewayAddress.isEmpty())
        return 0;
    m_link.errorText.clear();
    QString ports;
    const int status = m_gatewaySide.connect(m_gatewayAddress, tcpPort, connectTimeoutMs, &ports);
    if (status != 0) {
        DisconnectGateway();
        return status;
    }
    // From here on every request goes to the gateway; a local port left open would only hold
    // its device without ever being used.
    m_serialSide.close();
    m_transport = &m_gatewaySide;
    m_portList = ports;
    return 0;
}

int CQJBus::ReadGatewayInfo(QString* text)
{
    PutByte(static_cast<std::uint8_t>(gw::Control::Information));
    const int status = Execute(0);
    *text = status == 0 ? ReplyText(m_link.replyLength) : QString();
    return status;
}
