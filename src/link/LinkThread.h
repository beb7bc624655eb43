#pragma once
// The one thread on which everything that touches the line runs: opening, closing, every
// exchange. Jobs run one at a time, so the bytes on the wire keep the order the callers gave
// them; an operator's job (OFF, a set point) goes before background jobs queued earlier.
//
// run() returns once its job has run, and meanwhile keeps the calling thread serving its
// events (painting, timers, input), so a slow or silent unit never freezes the window while
// callers still read as plain sequential code. A handler that runs during that wait may call
// run() again: its job is queued, and the waits unwind innermost first.
#include <QPointer>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QAbstractEventDispatcher;
class QThread;

class LinkThread {
public:
    enum class Priority { Operator, Background };

    LinkThread();
    ~LinkThread(); // drops queued jobs, lets the one in hand finish, joins
    LinkThread(const LinkThread&) = delete;
    LinkThread& operator=(const LinkThread&) = delete;

    // Runs job on the link thread. Returns true once it has run, false when it was dropped
    // before it started (abandonQueued, destruction). Called from the link thread itself, the
    // job runs at once.
    bool run(std::function<void()> job, Priority priority = Priority::Background);
    // The same without serving events while waiting: for teardown, when handlers must not run.
    bool runBlocking(std::function<void()> job);

    // Drops every job that has not started; their run() calls return false at once. The job
    // in hand, if any, finishes.
    void abandonQueued();

    // How many run() calls are waiting on this thread's caller side right now.
    int waiting() const { return m_waiting; }

private:
    struct Job;
    void loop();
    std::shared_ptr<Job> next(); // with the lock held
    bool submit(std::function<void()> work, Priority priority, bool serveEvents);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;   // the worker waits here for jobs
    std::condition_variable m_done;   // callers without an event loop wait here
    std::deque<std::shared_ptr<Job>> m_operator;
    std::deque<std::shared_ptr<Job>> m_background;
    bool m_stopping = false;
    int m_waiting = 0; // touched by callers only
    std::atomic<int> m_queued{0}; // jobs in the queues, readable without the lock
    // A QThread rather than a bare thread: the serial port object made on it wants an event
    // dispatcher for its notifiers, even though nothing here runs an event loop.
    QThread* m_thread;
};
