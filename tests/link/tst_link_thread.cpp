// The link thread: jobs one at a time in order, operator jobs first, dropped jobs report it,
// and a caller keeps serving its events while its job runs.
#include "LinkThread.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <mutex>
#include <vector>

namespace {

// A latch the test opens to let a job that holds the line finish.
class Gate {
public:
    void open()
    {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_cv.notify_all();
    }
    // The job holding the line calls this: it says the job has started, then waits.
    void pass()
    {
        std::unique_lock lock(m_mutex);
        m_reached = true;
        m_cv.notify_all();
        m_cv.wait(lock, [this] { return m_open; });
    }
    // Waits until the job is on the line, so what the test queues next really waits behind it.
    void reached()
    {
        std::unique_lock lock(m_mutex);
        m_cv.wait(lock, [this] { return m_reached; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = false;
    bool m_reached = false;
};

// Runs each step once, on the event loop, from inside whatever wait is running then.
void atNextTurn(std::function<void()> step)
{
    QTimer::singleShot(0, QCoreApplication::instance(), std::move(step));
}

} // namespace

class TestLinkThread : public QObject {
    Q_OBJECT
private slots:
    void jobsRunInOrderOnTheirOwnThread();
    void eventsAreServedWhileAJobRuns();
    void operatorJobsGoFirst();
    void abandonedJobsAreNotRun();
    void callersWithoutEventsStillWait();
};

void TestLinkThread::jobsRunInOrderOnTheirOwnThread()
{
    LinkThread link;
    std::vector<int> order;
    std::thread::id ran;
    for (int i = 0; i < 5; ++i)
        QVERIFY(link.run([&order, &ran, i] {
            order.push_back(i);
            ran = std::this_thread::get_id();
        }));
    QCOMPARE(order, (std::vector<int>{0, 1, 2, 3, 4}));
    QVERIFY(ran != std::this_thread::get_id());
    QCOMPARE(link.waiting(), 0);
}

void TestLinkThread::eventsAreServedWhileAJobRuns()
{
    LinkThread link;
    Gate gate;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (++ticks == 3)
            gate.open(); // the job can only end because the caller served these ticks
    });
    ticker.start(0);
    QVERIFY(link.run([&gate] { gate.pass(); }));
    QVERIFY(ticks >= 3);
}

void TestLinkThread::operatorJobsGoFirst()
{
    LinkThread link;
    Gate gate;
    std::vector<QString> order;
    std::mutex orderMutex;
    auto record = [&](const char* name) {
        std::lock_guard lock(orderMutex);
        order.push_back(QLatin1String(name));
    };
    // While a poll holds the line, a background job and then an operator's job queue up, each
    // from a handler that runs inside the wait before it.
    atNextTurn([&] {
        gate.reached();
        atNextTurn([&] {
            atNextTurn([&] { gate.open(); });
            QVERIFY(link.run([&] { record("off"); }, LinkThread::Priority::Operator));
        });
        QVERIFY(link.run([&] { record("next poll command"); }));
    });
    QVERIFY(link.run([&] {
        gate.pass();
        record("poll command");
    }));
    QCOMPARE(order, (std::vector<QString>{QStringLiteral("poll command"), QStringLiteral("off"),
                                          QStringLiteral("next poll command")}));
}

void TestLinkThread::abandonedJobsAreNotRun()
{
    LinkThread link;
    Gate gate;
    std::atomic<bool> queuedRan{false};
    bool queuedResult = true;
    atNextTurn([&] {
        gate.reached();
        atNextTurn([&] {
            link.abandonQueued(); // a disconnect or Stop: what waits is dropped at once
            gate.open();
        });
        queuedResult = link.run([&] { queuedRan = true; });
    });
    QVERIFY(link.run([&] { gate.pass(); })); // the job in hand still finishes
    QVERIFY(!queuedResult);
    QVERIFY(!queuedRan);
    QVERIFY(link.run([] {})); // and the thread goes on serving new jobs
}

void TestLinkThread::callersWithoutEventsStillWait()
{
    LinkThread link;
    int result = 0;
    std::thread other([&] { link.run([&] { result = 42; }); });
    other.join();
    QCOMPARE(result, 42);
}

QTEST_GUILESS_MAIN(TestLinkThread)
#include "tst_link_thread.moc"
