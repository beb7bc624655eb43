/*
 * Runs one name lookup per object on a detached thread. The thread writes its outcome into a
 * mutex-guarded block shared with the object. Status and Address read that block under the same
 * lock, and Detach stops any later writes. A process-wide counter tracks lookup threads still
 * running.
 */
#include "CGetHostByName.h"

#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netdb.h>
#include <sys/socket.h>
#include <thread>

namespace {
std::atomic<int> g_running{0};
} // namespace

struct CGetHostByName::Shared {
    std::mutex mutex;
    bool detached = false;
    int status = 0;
    QString address;
};

CGetHostByName::CGetHostByName(const QString& host, Resolver resolver)
    : m_shared(std::make_shared<Shared>())
{
    // Counted before the thread starts, so Running() includes it at once; the decrement comes only
    // after the result is written.
    ++g_running;
    // The lambda holds its own copy of the shared pointer, so the block outlives the object when
    // the lookup finishes later.
    std::thread([shared = m_shared, host, resolver = std::move(resolver)] {
        const std::optional<QString> address = resolver(host);
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            if (!shared->detached) {
                if (address)
                    shared->address = *address;
                shared->status = address ? 1 : -1;
            }
        }
        --g_running;
    }).detach();
}

CGetHostByName::~CGetHostByName()
{
    Detach();
}

int CGetHostByName::Status() const
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->status;
}

QString CGetHostByName::Address() const
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->address;
}

void CGetHostByName::Detach()
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->detached = true;
}

int CGetHostByName::Running()
{
    return g_running.load();
}

CGetHostByName::Resolver CGetHostByName::systemResolver()
{
    return [](const QString& host) -> std::optional<QString> {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        // An empty host fails without a query. Only the first IPv4 result is used, and the list is
        // freed after its text is copied.
        if (host.isEmpty() || ::getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &found) != 0 || !found)
            return std::nullopt;
        char text[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
        ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        ::freeaddrinfo(found);
        return QString::fromLatin1(text);
    };
}
