/*
 * Runs one simulated unit behind a pseudo-terminal. start opens the pty, can link a path to its
 * slave side, and then launches a thread running run. run polls the master side and buffers bytes
 * in m_rx, and onBytes hands each complete packet to handleFrame. Under m_mutex, handleFrame
 * filters requests by address and baud, applies the injected fault and builds the reply from the
 * model; the bytes are written after the lock is released. m_rxStart follows the buffer's offset
 * in the host's byte stream so the ACK tracker can match the host's final ACKs to the replies
 * sent.
 */
#include "SimSerialServer.h"

#include "QJFrame.h"
#include "SimLineSpeed.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {
// A partial packet that sees no new byte for this long is line noise; drop it.
constexpr auto kStaleInput = std::chrono::milliseconds(200);
} // namespace

SimSerialServer::SimSerialServer(const SimConfig& config)
    : m_model(config), m_garbageRng(config.seed + 1)
{
}

SimSerialServer::~SimSerialServer()
{
    stop();
}

bool SimSerialServer::start(const QString& linkPath, QString* error)
{
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        if (error)
            *error = QStringLiteral("Cannot create a pseudo-terminal: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // Raw line until a client configures it: no echo, no line editing, no byte translation.
    termios tio{};
    ::tcgetattr(m_slave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(m_slave, TCSANOW, &tio);
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    m_slavePath = QString::fromLocal8Bit(name);

    if (!linkPath.isEmpty()) {
        const QFileInfo existing(linkPath);
        // Only a symbolic link is replaced, so a real file or device at linkPath is never removed.
        if (existing.exists() && !existing.isSymLink()) {
            if (error)
                *error = QStringLiteral("%1 exists and is not a symbolic link; not replacing it").arg(linkPath);
            // stop here closes the pty made above; no thread has started yet, so it has nothing to
            // join.
            stop();
            return false;
        }
        QFile::remove(linkPath); // a stale link from an earlier run
        if (::symlink(name, QFile::encodeName(linkPath).constData()) != 0) {
            if (error)
                *error = QStringLiteral("Cannot create %1: %2").arg(linkPath, QString::fromLocal8Bit(std::strerror(errno)));
            stop();
            return false;
        }
        m_linkPath = linkPath;
    }
    // m_started is the zero point of nowMs, which is the model's clock when the clock is not
    // manual.
    m_started = std::chrono::steady_clock::now();
    m_stop = false;
    // The thread starts last, after every field it reads has been set.
    m_thread = std::thread([this] { run(); });
    return true;
}

void SimSerialServer::stop()
{
    // Setting m_stop first lets run leave its loop within one 20 ms poll, so the join returns.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (!m_linkPath.isEmpty()) {
        QFile::remove(m_linkPath);
        m_linkPath.clear();
    }
    // The descriptors are closed only after the join, so the thread never reads a closed one.
    // Resetting them to -1 makes a second call, such as the destructor's after an explicit stop,
    // do nothing more.
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
    m_master = m_slave = -1;
}

QString SimSerialServer::portPath() const
{
    return m_linkPath.isEmpty() ? m_slavePath : m_linkPath;
}

void SimSerialServer::setFault(const SimFault& fault)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fault = fault;
    // A new fault restarts the count of answers that SilentAfter compares against.
    m_faultAnswers = 0;
}

QByteArray SimSerialServer::lastRequest() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastRequest;
}

QList<bool> SimSerialServer::finalAcks() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_acks.acknowledged();
}

std::int64_t SimSerialServer::hostBytesSent() const
{
    int queued = 0;
    // FIONREAD gives the bytes the host has written that this side has not read yet; if the call
    // fails, none are counted.
    if (::ioctl(m_master, FIONREAD, &queued) != 0)
        queued = 0;
    // Example: 30 bytes consumed, 4 waiting in m_rx and 2 still queued give 36.
    return m_rxStart + m_rx.size() + queued;
}

void SimSerialServer::setManualClock(bool manual)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_manualClock = manual;
}

void SimSerialServer::advanceClock(int ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_manualMs += ms;
    // The model moves to the summed manual time; two calls of 500 take it to 1000 ms.
    m_model.advanceTo(m_manualMs);
}

std::int64_t SimSerialServer::nowMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_started).count();
}

void SimSerialServer::run()
{
    std::uint8_t buf[512];
    while (!m_stop) {
        pollfd pfd{m_master, POLLIN, 0};
        // The 20 ms timeout bounds how long stop waits, and it lets the stale-input check run
        // while the line is quiet.
        const int ready = ::poll(&pfd, 1, 20);
        // An interrupted poll is simply retried; any other poll error ends the thread.
        if (ready < 0 && errno != EINTR)
            break;
        if (ready > 0 && (pfd.revents & POLLIN)) {
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n > 0) {
                m_lastByte = std::chrono::steady_clock::now();
                onBytes(buf, static_cast<int>(n));
            }
        } else if (!m_rx.isEmpty() && std::chrono::steady_clock::now() - m_lastByte > kStaleInput) {
            m_rxStart += m_rx.size();
            m_rx.clear();
        }
    }
}

void SimSerialServer::onBytes(const std::uint8_t* bytes, int count)
{
    m_rx.append(reinterpret_cast<const char*>(bytes), count);
    for (;;) {
        // The panel acknowledges each reply with one byte; it is not the start of a packet. Nor
        // is a stray ACK: no unit has address 0, and taken as a header it would swallow the
        // request behind it.
        if (!m_rx.isEmpty()) {
            const auto first = static_cast<std::uint8_t>(m_rx[0]);
            bool acknowledge;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // The tracker decides from the byte and its offset in the stream whether it is the
                // host's ACK of a reply.
                acknowledge = m_acks.takeAcknowledge(first, m_rxStart);
            }
            if (acknowledge || first == qj::kAck) {
                m_rx.remove(0, 1);
                ++m_rxStart;
                continue;
            }
        }
        const auto* data = reinterpret_cast<const std::uint8_t*>(m_rx.constData());
        const qj::ParsedFrame frame = qj::parseFrame(data, static_cast<std::size_t>(m_rx.size()));
        // Anything short of a complete packet ends the loop until more bytes arrive.
        if (frame.state != qj::ParsedFrame::State::Complete)
            return;
        // A packet with a bad checksum is still handed on, so the unit can answer it with a NAK.
        handleFrame(data, frame.size, frame.checksumOk);
        m_rx.remove(0, frame.size);
        m_rxStart += frame.size;
    }
}

void SimSerialServer::handleFrame(const std::uint8_t* frame, int size, bool checksumOk)
{
    const qj::FrameHead head = qj::decodeHead(frame);
    QByteArray answer;
    int delayMs = 0;
    bool replyPacket = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lastRequest = QByteArray(reinterpret_cast<const char*>(frame), size);
        // Every whole packet is recorded, including one for another address, before the filters
        // below.
        m_acks.requestArrived(m_rxStart);
        if (head.address != m_model.config().address)
            return; // another unit's request: a unit on a shared line stays quiet
        if (!sim::hearsAtLineSpeed(m_slave, m_model.config().onlyBaud))
            return; // sent at another baud rate: noise to this unit

        SimFault::Kind fault = SimFault::Kind::None;
        // SilentAfter answers the first param requests and then stays quiet. Any other fault
        // applies to count requests and then clears; with a negative count it never runs out.
        if (m_fault.kind == SimFault::Kind::SilentAfter) {
            if (m_faultAnswers >= m_fault.param)
                fault = SimFault::Kind::Silent;
            ++m_faultAnswers;
        } else if (m_fault.kind != SimFault::Kind::None && m_fault.count != 0) {
            fault = m_fault.kind;
            if (m_fault.count > 0 && --m_fault.count == 0)
                m_fault.kind = SimFault::Kind::None;
        }

        if (fault == SimFault::Kind::Silent)
            return;
        if (fault == SimFault::Kind::Garbage) {
            for (int i = 0; i < 5; ++i)
                answer += static_cast<char>(m_garbageRng() & 0xFF);
        } else if (fault == SimFault::Kind::Nak || !checksumOk) {
            // A bad checksum gets a NAK even when no fault is set.
            answer = QByteArray(1, char(qj::kNak));
        } else if (fault == SimFault::Kind::BadAck) {
            answer = QByteArray(1, char(0x55));
        } else {
            // With the live clock, the physics catches up to wall time just before the answer is
            // built.
            if (!m_manualClock)
                m_model.advanceTo(nowMs());
            const QByteArray request(reinterpret_cast<const char*>(frame + head.dataOffset()), head.dataLength);
            QByteArray reply = m_model.handle(head.command, request);
            if (fault == SimFault::Kind::Empty)
                reply.clear();
            std::uint8_t out[qj::kMaxFrame];
            const int n = qj::buildFrame(m_model.config().address, head.command,
                                         reinterpret_cast<const std::uint8_t*>(reply.constData()),
                                         static_cast<int>(reply.size()), out);
            // The answer is the ACK byte followed by the framed reply packet.
            answer = QByteArray(1, char(qj::kAck));
            answer += QByteArray(reinterpret_cast<const char*>(out), n);
            // BadChecksum alters only the final byte. Truncate removes half the packet, at least
            // one byte: a 9-byte packet loses 4, leaving the ACK and 5 bytes. Delay takes its
            // sleep from param.
            if (fault == SimFault::Kind::BadChecksum)
                answer[answer.size() - 1] = static_cast<char>(answer[answer.size() - 1] ^ 0x5A);
            else if (fault == SimFault::Kind::Truncate)
                answer.chop(std::max(1, n / 2));
            else if (fault == SimFault::Kind::Delay)
                delayMs = m_fault.param;
            replyPacket = true;
        }
    }
    // The sleep happens outside the lock, so control calls from other threads are not held up
    // meanwhile.
    if (delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    if (replyPacket) {
        // Only framed replies are recorded; NAK, garbage and bad-ACK answers are not. The host's
        // byte count at this moment is what the tracker compares later offsets against.
        const std::int64_t sent = hostBytesSent();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_acks.replySent(sent);
    }
    // Counted before the bytes go out: a client that has read the answer must
    // already see it counted, or a test reading the count races this thread.
    ++m_answered;
    send(answer);
}

void SimSerialServer::send(const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // write may take only part of the data, so the loop runs until everything is out. EINTR
        // retries, and any other error drops the rest.
        const ssize_t n = ::write(m_master, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        p += n;
        left -= n;
    }
}
