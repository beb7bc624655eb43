#include "LinkThread.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

struct LinkThread::Job {
    enum class State { Queued, Running, Done, Dropped };
    std::function<void()> work;
    State state = State::Queued;
    // The waiting thread's dispatcher, woken when the job is over; null for a caller that
    // serves no events and waits on the condition variable instead.
    QAbstractEventDispatcher* dispatcher = nullptr;
};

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
    }
    m_wake.notify_one();

    ++m_waiting;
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
            return job;
        }
    }
    return {};
}

void LinkThread::loop()
{
    for (;;) {
        std::shared_ptr<Job> job;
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
        m_done.notify_all();
        if (job->dispatcher)
            job->dispatcher->wakeUp();
    }
}
