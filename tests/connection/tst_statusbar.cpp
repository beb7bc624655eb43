// The status bar's state machine driven tick by tick, and the connect bar's layout by mode.
#include "CDevice.h"
#include "MessageBoxes.h"
#include "SimGatewayServer.h"
#include "TConnectBarFrame.h"
#include "TStatusFrame.h"

#include <QComboBox>
#include <QTest>
#include <QToolButton>

// The timer slot StatusTimerTimer is called directly, so each call is one tick and nothing depends
// on real time.
class TestStatusBar : public QObject {
    Q_OBJECT
private slots:
    void errorBlinksThreeTimesThenIdles();
    void trafficDoesNotCutAnErrorShort();
    void readTimerOffBlinksAfterTheLastError();
    void demoBlinksThePortPanel();
    void connectionTexts();
    void connectBarByMode();
};

void TestStatusBar::errorBlinksThreeTimesThenIdles()
{
    ui::DialogScript quiet;
    TStatusFrame s;
    s.SetCommState(CommState::Idle);
    s.SetCommState(CommState::Error);
    // Image 2 is the error picture, 1 the traffic picture and 0 idle.
    QCOMPARE(s.ShownCommImage(), 2);
    QList<int> images;
    // Six ticks run the blink count down, and a seventh shows it stays idle afterwards.
    for (int i = 0; i < 7; ++i) {
        s.StatusTimerTimer();
        images << s.ShownCommImage();
    }
    // counter 5, 4, 3, 2, 1, 0: odd shows the error picture, then back to idle
    QCOMPARE(images, (QList<int>{2, 0, 2, 0, 2, 0, 0}));
    // The state itself, not just the picture, returns to Idle when the count runs out.
    QCOMPARE(s.CurrentCommState(), CommState::Idle);
}

void TestStatusBar::trafficDoesNotCutAnErrorShort()
{
    TStatusFrame s;
    s.SetCommState(CommState::Traffic); // ignored: no connection yet (state 3)
    QCOMPARE(s.CurrentCommState(), CommState::NoLink);
    s.SetCommState(CommState::Idle);
    s.SetCommState(CommState::Error);
    // Traffic during an error is ignored, so the error keeps its blinks.
    s.SetCommState(CommState::Traffic);
    QCOMPARE(s.CurrentCommState(), CommState::Error);
    s.SetCommState(CommState::Idle);
    s.SetCommState(CommState::Traffic);
    // Traffic shows its picture at once.
    QCOMPARE(s.ShownCommImage(), 1);
    s.StatusTimerTimer();
    s.StatusTimerTimer(); // the count has run out, but the traffic picture shows this tick
    QCOMPARE(s.ShownCommImage(), 1);
    s.StatusTimerTimer();
    QCOMPARE(s.ShownCommImage(), 0);
}

void TestStatusBar::readTimerOffBlinksAfterTheLastError()
{
    ui::DialogScript quiet;
    TStatusFrame s;
    // Each tick asks this provider for the context; an open port with no error yet makes the error
    // panel report the read timer.
    s.SetContextProvider([] {
        StatusContext c;
        c.portOpen = true;
        return c;
    });
    s.StatusTimerTimer(); // no error before: at once
    QCOMPARE(s.ErrorPanelText(), QStringLiteral("Read timer is Off"));
    // A failed command shows its number and status text in the error panel.
    s.ShowCommandResult(-3, 219, QStringLiteral("Timeout"));
    QCOMPARE(s.ErrorPanelText(), QStringLiteral("Cmd 219: Timeout"));
    for (int i = 0; i < 20; ++i)
        s.StatusTimerTimer();
    QCOMPARE(s.ErrorPanelText(), QStringLiteral("Cmd 219: Timeout")); // 5 s of the error first
    // The 21st tick after the error brings back the read-timer text.
    s.StatusTimerTimer();
    QCOMPARE(s.ErrorPanelText(), QStringLiteral("Read timer is Off"));
}

void TestStatusBar::demoBlinksThePortPanel()
{
    TStatusFrame s;
    CDevice link;
    // Local mode with the flag set labels the port panel "Demo".
    s.ShowConnection(ConnMode::Local, true, link);
    QCOMPARE(s.PortPanelText(), QStringLiteral("Demo"));
    s.SetContextProvider([] {
        StatusContext c;
        c.demo = true;
        return c;
    });
    auto colour = [&] { return s.findChild<QWidget*>(QStringLiteral("PortPanel"))->palette().color(QPalette::Window); };
    s.StatusTimerTimer();
    const QColor first = colour();
    s.StatusTimerTimer();
    QVERIFY(first != colour());
    // Successive ticks switch the port panel's background between two colours, one of which is
    // pure green.
    QVERIFY(first == QColor(0, 255, 0) || colour() == QColor(0, 255, 0));
}

void TestStatusBar::connectionTexts()
{
    SimGatewayServer gateway{SimGatewayServer::Options{}};
    QString error;
    QVERIFY(gateway.start(&error));
    CDevice link;
    TStatusFrame s;
    s.ShowConnection(ConnMode::Local, false, link);
    QCOMPARE(s.PortPanelText(), QStringLiteral("Disconnected"));
    // Not connected in local mode, the state is NoLink when this machine lists no serial ports and
    // PortClosed otherwise.
    QCOMPARE(s.CurrentCommState(), link.PortList().isEmpty() ? CommState::NoLink : CommState::PortClosed); // the machine's own ports
    link.SetGateway(QStringLiteral("127.0.0.1"));
    // ConnectGateway returns 0 when the connect to the simulated gateway succeeds.
    QCOMPARE(link.ConnectGateway(gateway.port()), 0);
    s.ShowConnection(ConnMode::Gateway, false, link);
    QCOMPARE(s.RemotePanelText(), QStringLiteral("127.0.0.1"));
    QCOMPARE(s.findChild<QWidget*>(QStringLiteral("RemotePanel"))->toolTip(), QStringLiteral("Connected to 127.0.0.1"));
    // A connected gateway puts the status bar into Idle and shows the host name in the remote
    // panel.
    QCOMPARE(s.CurrentCommState(), CommState::Idle);
}

void TestStatusBar::connectBarByMode()
{
    CDevice link;
    TConnectBarFrame bar;
    bar.show();
    // Local mode shows the COM port box and hides the host box.
    bar.UpdateBar(ConnMode::Local, false, link);
    QCOMPARE(bar.ModeBtn()->text(), QStringLiteral("Local"));
    QVERIFY(bar.ComPortComboBox()->isVisible() && !bar.RemoteComboBox()->isVisible());
    QCOMPARE(bar.ConnectBtn()->toolTip(), QStringLiteral("Connect to Com port"));
    bar.UpdateBar(ConnMode::GatewayPorts, false, link); // network with ports, no gateway yet: host box only
    QCOMPARE(bar.ModeBtn()->text(), QStringLiteral("Network"));
    QVERIFY(bar.RemoteComboBox()->isVisible() && !bar.ComPortComboBox()->isVisible());
    // When locked, Connect and the port box are disabled.
    bar.UpdateBar(ConnMode::Local, true, link);
    QVERIFY(!bar.ConnectBtn()->isEnabled() && !bar.ComPortComboBox()->isEnabled());
    QVERIFY(bar.ModeBtn()->isEnabled()); // the dialog still opens while locked
}

QTEST_MAIN(TestStatusBar)
#include "tst_statusbar.moc"
