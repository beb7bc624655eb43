#pragma once
// Resolves a gateway's host name to its first IPv4 address on a thread of its own, so the
// window that waits can poll, and can stop waiting at any moment.
//
// The thread and the caller share one reference-counted result. Detaching (or destroying the
// caller's object) marks it so the thread writes nothing into it afterwards; whichever side
// finishes last frees it. The thread is never joined: a name query can block for a long
// time and the caller must not.
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class CGetHostByName {
public:
    // Returns the first IPv4 address in dotted form, or nothing when the name does not resolve.
    using Resolver = std::function<std::optional<QString>(const QString& host)>;

    explicit CGetHostByName(const QString& host, Resolver resolver = systemResolver());
    ~CGetHostByName(); // detaches
    CGetHostByName(const CGetHostByName&) = delete;
    CGetHostByName& operator=(const CGetHostByName&) = delete;

    // 0 while running, 1 resolved (Address() holds it), -1 failed; stays 0 once detached.
    int Status() const;
    QString Address() const;
    void Detach();

    // Lookup threads still running, in the whole program.
    static int Running();
    static Resolver systemResolver();

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};
