#include "QtSerialIo.h"

#include "PortNames.h"

#include <QDeadlineTimer>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#ifdef Q_OS_UNIX
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#endif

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

// Closing discards nothing: a caller that wants the last bytes out drains first, one that
// wants them gone purges first.
QtSerialIo::~QtSerialIo()
{
    if (m_port.isOpen())
        m_port.close();
}

int QtSerialIo::open(const QString& portName, int baudRate)
{
    m_port.setPortName(portName);
    if (!m_port.open(QIODevice::ReadWrite)) {
        int code = systemErrorFor(m_port.error());
#ifdef Q_OS_UNIX
        // The port object says "permission" both for a device we may not open and for one
        // another program holds (its lock); the device's own access rights tell them apart.
        if (code == EACCES
            && ::access(QFile::encodeName(ports::DevicePath(portName)).constData(), R_OK | W_OK) == 0)
            code = EBUSY;
#endif
        m_errorText = ports::PlainOpenError(code, systemText(code), portName);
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

namespace {
constexpr int kStopSliceMs = 20;
} // namespace

int QtSerialIo::read(std::uint8_t* out, int count, int timeoutMs)
{
    QDeadlineTimer deadline(std::max(0, timeoutMs));
    // The port object only learns of bytes the driver holds by waiting for them, so even with
    // no time left it looks once: a caller whose deadline has passed still gets what is there.
    bool first = true;
    while (m_port.bytesAvailable() < count) {
        const qint64 left = std::max<qint64>(0, deadline.remainingTime());
        if ((left == 0 && !first) || (m_stop && m_stop->load()))
            break;
        first = false;
        // In short slices while a stop flag is set up, so a raised flag ends a silent unit's
        // wait at once instead of after its whole time-out.
        const qint64 wait = m_stop ? std::min<qint64>(left, kStopSliceMs) : left;
        if (!m_port.waitForReadyRead(static_cast<int>(wait))) {
            if (m_port.error() == QSerialPort::TimeoutError) {
                m_port.clearError();
                if (wait < left)
                    continue; // only a slice is over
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

void QtSerialIo::discardInput()
{
    m_port.clear(QSerialPort::Input);
}

// tcdrain() could block without bound on a line that stopped sending, so the driver's count of
// bytes still to send is polled instead. (A pseudo-terminal reports 0 at once: what was
// written is already with the far side, and only a purge of output could take it back.)
void QtSerialIo::drain(int timeoutMs)
{
    if (!m_port.isOpen())
        return;
    QDeadlineTimer deadline(std::max(0, timeoutMs));
    while (m_port.bytesToWrite() > 0 && !deadline.hasExpired()) {
        if (!m_port.waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
            break;
    }
#ifdef Q_OS_UNIX
    const int fd = static_cast<int>(m_port.handle());
    int queued = 0;
    while (fd >= 0 && ::ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0 && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
#endif
}
