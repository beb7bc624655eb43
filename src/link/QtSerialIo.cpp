#include "QtSerialIo.h"

#include <QDeadlineTimer>
#include <cerrno>
#include <cstring>

namespace {

// QSerialPort reports open failures as its own enum; the link reports them as the system's
// error number and message, so map each kind to the errno that causes it.
int systemErrorFor(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError: return ENOENT;
    case QSerialPort::PermissionError: return EACCES;
    case QSerialPort::OpenError: return EBUSY;
    case QSerialPort::UnsupportedOperationError: return EINVAL;
    default: return EIO;
    }
}

} // namespace

// The system's own message for the failure when the port object kept it (a file that is no
// terminal says so), else the message of the mapped error number.
QString QtSerialIo::systemText(int code) const
{
    const QString text = m_port.errorString();
    if (!text.isEmpty() && text != QLatin1String("Unknown error"))
        return text;
    return QString::fromLocal8Bit(std::strerror(code));
}

namespace {

// Upper bound for draining a write: 2 s plus 10 ms a byte covers a full packet at 1200 baud.
int writeBoundMs(int count) { return 2000 + 10 * count; }

} // namespace

QtSerialIo::~QtSerialIo()
{
    if (m_port.isOpen()) {
        m_port.clear(QSerialPort::AllDirections);
        m_port.close();
    }
}

int QtSerialIo::open(const QString& portName, int baudRate)
{
    m_port.setPortName(portName);
    if (!m_port.open(QIODevice::ReadWrite)) {
        const int code = systemErrorFor(m_port.error());
        m_errorText = systemText(code);
        return code;
    }
    const bool configured = m_port.setBaudRate(baudRate)
        && m_port.setDataBits(QSerialPort::Data8)
        && m_port.setParity(QSerialPort::OddParity)
        && m_port.setStopBits(QSerialPort::OneStop)
        && m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!configured) {
        const int code = EINVAL;
        m_errorText = systemText(code);
        m_port.close();
        return code;
    }
    m_port.clear(QSerialPort::AllDirections);
    return 0;
}

int QtSerialIo::write(const std::uint8_t* bytes, int count)
{
    const qint64 queued = m_port.write(reinterpret_cast<const char*>(bytes), count);
    if (queued < 0)
        return -1;
    // QSerialPort buffers writes and only drains them from its event handling; with no event
    // loop running during an exchange we drain here, bounded so a stuck line cannot hang us.
    QDeadlineTimer deadline(writeBoundMs(count));
    while (m_port.bytesToWrite() > 0 && !deadline.hasExpired()) {
        if (!m_port.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) {
            if (m_port.error() != QSerialPort::TimeoutError)
                return -1;
            m_port.clearError();
        }
    }
    return static_cast<int>(queued - m_port.bytesToWrite());
}

int QtSerialIo::read(std::uint8_t* out, int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (m_port.bytesAvailable() < count) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            break;
        if (!m_port.waitForReadyRead(static_cast<int>(left))) {
            if (m_port.error() == QSerialPort::TimeoutError) {
                m_port.clearError();
                break;
            }
            return -1;
        }
    }
    const qint64 got = m_port.read(reinterpret_cast<char*>(out), count);
    return got < 0 ? -1 : static_cast<int>(got);
}

void QtSerialIo::purge()
{
    m_port.clear(QSerialPort::AllDirections);
}
