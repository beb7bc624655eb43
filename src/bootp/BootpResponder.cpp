#include "BootpResponder.h"

#include "WinsockError.h"

#include <arpa/inet.h>
#include <cstring>
#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

const QString kInvalidSocket = QStringLiteral("Invalid Socket");
const QString kSetsockoptError = QStringLiteral("Setsockopt error");
const QString kBindError = QStringLiteral("Bind error");
const QString kSelectError = QStringLiteral("Select error");
const QString kRecvfromError = QStringLiteral("recvfrom error");
const QString kSendError = QStringLiteral("send error");
const QString kNotAllSent = QStringLiteral("Failed to send all data");
const QString kHostNameError = QStringLiteral("Error getting local host name");
const QString kBadHostLookup = QStringLiteral("Bad host lookup");

void logLine(QStringList* log, const QString& line)
{
    if (log)
        log->append(line);
}

// The failure's own line, then the socket error it came from in the Winsock form.
void logFailure(QStringList* log, const QString& line, int err)
{
    logLine(log, line);
    logLine(log, WinsockText(WinsockCodeFromErrno(err)));
}

} // namespace

BootpResponder::BootpResponder()
    : BootpResponder(Ports{})
{
}

BootpResponder::BootpResponder(Ports ports)
    : m_ports(std::move(ports))
{
}

BootpResponder::~BootpResponder()
{
    close();
}

void BootpResponder::setConfiguration(const bootp::HardwareAddress& mac, const bootp::Configuration& configuration,
                                      const QString& ipText, const QString& maskText, const QString& gateText)
{
    m_mac = mac;
    m_configuration = configuration;
    m_ipText = ipText;
    m_maskText = maskText;
    m_gateText = gateText;
}

bool BootpResponder::open(QStringList* log)
{
    close();
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        logLine(log, kInvalidSocket);
        return false;
    }
    const int one = 1;
    if (::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one) != 0) {
        const int err = errno;
        ::close(fd);
        logFailure(log, kSetsockoptError, err);
        return false;
    }
    // No SO_REUSEADDR: a second server on the port must be refused, not share the requests.
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_ANY);
    at.sin_port = htons(static_cast<std::uint16_t>(m_ports.listen));
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
        const int err = errno;
        ::close(fd);
        logFailure(log, kBindError, err);
        if (err == EACCES) {
            // Ports below 1024 are reserved on this system; say how to allow it rather than
            // leave the user with a bare "Permission denied".
            logLine(log, QStringLiteral("Port %1 needs privileges: run as administrator, or give the program the "
                                        "capability to bind low ports (setcap cap_net_bind_service=+ep krn-dxp)")
                             .arg(m_ports.listen));
        }
        return false;
    }
    m_socket = fd;
    return true;
}

void BootpResponder::close()
{
    if (m_socket >= 0) {
        ::close(m_socket);
        m_socket = -1;
    }
}

bool BootpResponder::step(int waitMs, QStringList* log)
{
    if (m_socket < 0)
        return false;

    pollfd p{m_socket, POLLIN, 0};
    const int ready = ::poll(&p, 1, waitMs < 0 ? 0 : waitMs);
    if (ready < 0) {
        const int err = errno;
        if (err == EINTR) // a signal, not a fault of the socket: the caller just steps again
            return true;
        logFailure(log, kSelectError, err);
        close();
        return false;
    }
    if (ready == 0)
        return true;

    std::uint8_t buffer[bootp::kMaxDatagram];
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t received = ::recvfrom(m_socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (received < 0) {
        const int err = errno;
        logFailure(log, kRecvfromError, err);
        close();
        return false;
    }
    // An empty datagram is no closed connection (UDP has none): it is merely too short to be a
    // request, and ending the listening on it would let any host on the network stop it.
    const int count = static_cast<int>(received);
    // Replies from other servers and datagrams too short to hold a client address are not
    // for us; they pass silently.
    if (!bootp::isRequest(buffer, count))
        return true;

    logLine(log, QString());
    logLine(log, QStringLiteral("Received from %1  Port %2 :")
                     .arg(bootp::addressToText(reinterpret_cast<const std::uint8_t*>(&from.sin_addr.s_addr)))
                     .arg(ntohs(from.sin_port)));
    logLine(log, QStringLiteral("MAC=") + bootp::macToText(buffer + bootp::kChaddrOffset));
    if (!bootp::isFrom(buffer, count, m_mac))
        return true;

    const QByteArray reply = bootp::buildReply(buffer, count, m_configuration);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(m_ports.reply));
    const std::optional<bootp::Address> destination = bootp::addressFromText(m_ports.replyAddress);
    if (destination)
        std::memcpy(&to.sin_addr.s_addr, destination->data(), 4);

    logLine(log, QString());
    logLine(log, QStringLiteral("Sent to %1  Port %2 :").arg(m_ports.replyAddress).arg(m_ports.reply));
    if (!destination) {
        logLine(log, kSendError);
        logLine(log, WinsockText(10049)); // Cannot assign requested address
        close();
        return false;
    }
    const ssize_t sent = ::sendto(m_socket, reply.constData(), std::size_t(reply.size()), 0,
                                  reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (sent < 0) {
        const int err = errno;
        logFailure(log, kSendError, err);
        close();
        return false;
    }
    if (sent < reply.size()) {
        logLine(log, kNotAllSent);
        close();
        return false;
    }
    logLine(log, QStringLiteral("IP=%1  Mask=%2  Gate=%3").arg(m_ipText, m_maskText, m_gateText));
    return true;
}

QStringList hostIdentityLines()
{
    QStringList lines;
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) {
        logFailure(&lines, kHostNameError, errno);
        return lines;
    }
    lines << QStringLiteral("Host name: ") + QString::fromLocal8Bit(name);

    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM; // one entry per address, not one per socket type
    addrinfo* found = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &found) != 0 || found == nullptr) {
        lines << kBadHostLookup;
        return lines;
    }
    int index = 0;
    for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
        if (a->ai_family != AF_INET || a->ai_addr == nullptr)
            continue;
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
        lines << QStringLiteral("Address %1:%2")
                     .arg(index++)
                     .arg(bootp::addressToText(reinterpret_cast<const std::uint8_t*>(&in->sin_addr.s_addr)));
    }
    ::freeaddrinfo(found);
    return lines;
}
