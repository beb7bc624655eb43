// An exception escaping an event handler is reported in a notice and the program goes on.
#include "GuardedApplication.h"
#include "MessageBoxes.h"

#include <QEvent>
#include <QTest>
#include <stdexcept>

namespace {

class Thrower : public QObject
{
public:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("Out of range: scan table index 1001");
        return QObject::event(e);
    }
};

} // namespace

class TestGuardedApplication : public QObject
{
    Q_OBJECT
private slots:
    void exceptionBecomesANoticeAndTheLoopGoesOn();
};

// The test needs sendEvent to return false once the exception thrown inside the handler has been
// caught. The notice is read from the script's shown() list rather than from a real dialog.
void TestGuardedApplication::exceptionBecomesANoticeAndTheLoopGoesOn()
{
    ui::DialogScript script;
    Thrower thrower;
    QEvent user(QEvent::User);
    QVERIFY(!QCoreApplication::sendEvent(&thrower, &user));
    // QTRY_COMPARE keeps running the event loop until the comparison holds, so the notice may
    // appear after sendEvent has returned.
    QTRY_COMPARE(script.shown().size(), 1);
    QCOMPARE(script.shown().first().kind, QStringLiteral("notice"));
    QCOMPARE(script.shown().first().caption, QStringLiteral("KRN DXP"));
    QCOMPARE(script.shown().first().text, QStringLiteral("Out of range: scan table index 1001"));

    // postEvent takes ownership of the heap event, which is delivered while the next QTRY_COMPARE
    // spins the loop.
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User)); // through the event loop too
    QTRY_COMPARE(script.shown().size(), 2);
}

int main(int argc, char** argv)
{
    // The GuardedApplication is created before qExec so that every event the test sends goes
    // through it.
    GuardedApplication app(argc, argv);
    TestGuardedApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_guarded_app.moc"
