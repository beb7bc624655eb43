#include "LinkThread.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <thread>

struct LinkThread::Job {
    enum class State { Queued, Running, Done, Dropped };
    std::function<void()> work;
    State state = State::Queued;
    // The waiting thread's dispatcher, woken when the job is over; null for a caller that
    // serves no events and waits on the condition variable instead.
    QAbstractEventDispatcher* dispatcher = nullptr;
    std::atomic<bool> finished{false}; // Done, readable without the lock
};

namespace {
// A caller's next command follows its last reply within microseconds, and a quick unit
// answers within microseconds too; a short poll on both sides saves two sleeps and wake-ups
// per command. Bounded, so an idle link costs nothing and the window's events wait at most
// this long.
constexpr auto kPollBeforeSleep = std::chrono::microseconds(50);

template <typename Ready>
void pollBriefly(Ready ready)
{
    const auto until = std::chrono::steady_clock::now() + kPollBeforeSleep;
    while (!ready() && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
}
} // namespace

LinkThread::LinkThread()
    : m_thread(QThread::create([this] { loop(); }))
{
    m_thread->setObjectName(QStringLiteral("link"));
    m_thread->start();
}

LinkThread::~LinkThread()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    abandonQueued();
    m_wake.notify_all();
    m_thread->wait();
    delete m_thread;
}

bool LinkThread::run(std::function<void()> work, Priority priority)
{
    return submit(std::move(work), priority, true);
}

bool LinkThread::runBlocking(std::function<void()> work)
{
    return submit(std::move(work), Priority::Operator, false);
}

bool LinkThread::submit(std::function<void()> work, Priority priority, bool serveEvents)
{
    if (QThread::currentThread() == m_thread) {
        work();
        return true;
    }
    auto job = std::make_shared<Job>();
    job->work = std::move(work);
    // Only a thread with the application behind it can serve events while it waits.
    const QCoreApplication* app = QCoreApplication::instance();
    if (serveEvents && app && QThread::currentThread() == app->thread())
        job->dispatcher = QAbstractEventDispatcher::instance();
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return false;
        (priority == Priority::Operator ? m_operator : m_background).push_back(job);
        ++m_queued;
    }
    m_wake.notify_one();

    ++m_waiting;
    if (job->dispatcher)
        pollBriefly([&] { return job->finished.load(std::memory_order_acquire); });
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            if (job->state == Job::State::Done || job->state == Job::State::Dropped)
                break;
            if (!job->dispatcher) {
                m_done.wait(lock, [&] { return job->state == Job::State::Done || job->state == Job::State::Dropped; });
                break;
            }
        }
        // Returns after one pass over what arrived; the worker's wake-up ends a wait at once.
        // Events handled here may call run() again: that nested wait ends first.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    --m_waiting;
    std::lock_guard lock(m_mutex);
    return job->state == Job::State::Done;
}

void LinkThread::abandonQueued()
{
    std::deque<std::shared_ptr<Job>> dropped;
    {
        std::lock_guard lock(m_mutex);
        for (auto* queue : {&m_operator, &m_background}) {
            for (auto& job : *queue) {
                job->state = Job::State::Dropped;
                dropped.push_back(std::move(job));
            }
            queue->clear();
        }
        m_queued = 0;
    }
    m_done.notify_all();
    for (const auto& job : dropped)
        if (job->dispatcher)
            job->dispatcher->wakeUp();
}

std::shared_ptr<LinkThread::Job> LinkThread::next()
{
    for (auto* queue : {&m_operator, &m_background}) {
        if (!queue->empty()) {
            auto job = std::move(queue->front());
            queue->pop_front();
            --m_queued;
            return job;
        }
    }
    return {};
}

void LinkThread::loop()
{
    for (;;) {
        std::shared_ptr<Job> job;
        pollBriefly([&] { return m_queued.load(std::memory_order_relaxed) > 0; });
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stopping || !m_operator.empty() || !m_background.empty(); });
            job = next();
            if (!job) // stopping, nothing left
                return;
            job->state = Job::State::Running;
        }
        job->work();
        job->work = nullptr; // what it captured goes now, on the thread that ran it
        {
            std::lock_guard lock(m_mutex);
            job->state = Job::State::Done;
        }
        job->finished.store(true, std::memory_order_release);
        m_done.notify_all();
        if (job->dispatcher)
            job->dispatcher->wakeUp();
    }
}
