// Automatic reconnect against a simulated unit that goes away and comes back: on a serial
// link (the simulator stopped and started again on the same link path) and behind a network
// gateway that drops and comes back on the same TCP port.
#include "PanelFixture.h"

#include "SimGatewayServer.h"
#include "TStatusFrame.h"

#include <QTemporaryDir>

namespace {
// The start of the info panel text while reconnecting; the number of tries follows the
// parenthesis.
const QString kLost = QStringLiteral("Link lost \u2014 reconnecting (");

// A main form set up for a fast loss check. A 100 ms timeout, 100 ms read interval and two allowed
// read errors let the link loss show in well under a second.
struct Bench {
    ui::DialogScript script;
    std::unique_ptr<TMainForm> main;
    explicit Bench(bool autoReconnect)
    {
        // Settings are forgotten before the form is made, so the values set below are not
        // overwritten by ones stored from an earlier run.
        forgetStoredSettings();
        main = std::make_unique<TMainForm>();
        main->show();
        main->Settings->AutoReconnect = autoReconnect;
        main->Settings->Timeout = 100;
        main->Settings->MaxReadErrors = 2;
        main->ReadTimer->setInterval(100);
    }
    ~Bench()
    {
        // The read timer is stopped before the forced disconnect, so no read cycle starts while
        // the session closes.
        main->ReadTimer->stop();
        main->Session().DisconnectNow();
        main->close();
    }
    CDXP& session() { return main->Session(); }
    // From every dialog the script recorded as shown, only the texts of the notices.
    QStringList notices() const
    {
        QStringList out;
        for (const auto& s : script.shown())
            if (s.kind == QLatin1String("notice"))
                out << s.text;
        return out;
    }
};

// A simulated unit with the given type name on the link path. qFatal ends the whole run if it
// cannot start, since no check here means anything without it.
std::unique_ptr<SimSerialServer> startUnit(const QString& link, const QString& name = QStringLiteral("KRN"))
{
    SimConfig config;
    config.name = name;
    auto sim = std::make_unique<SimSerialServer>(config);
    QString error;
    if (!sim->start(link, &error))
        qFatal("simulator: %s", qPrintable(error));
    return sim;
}
} // namespace

class TestReconnect : public QObject {
    Q_OBJECT
private slots:
    void serialUnitGoesAndComesBack_data();
    void serialUnitGoesAndComesBack();
    void gatewayDropsAndComesBack();
};

void TestReconnect::serialUnitGoesAndComesBack_data()
{
    QTest::addColumn<bool>("autoReconnect");
    QTest::newRow("reconnect off: the notice, as ever") << false;
    QTest::newRow("reconnect on") << true;
}

void TestReconnect::serialUnitGoesAndComesBack()
{
    QFETCH(bool, autoReconnect);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A path inside the temporary directory, so each run gets a link path no other process uses.
    const QString link = dir.filePath(QStringLiteral("unit"));
    auto sim = startUnit(link);
    Bench b(autoReconnect);
    TMainForm& w = *b.main;
    w.ConnectBar->SetPortText(link);
    b.session().ConnectSerial(link, true);
    QVERIFY(w.ReadTimer->isActive());
    QVERIFY(w.ShowsLiveValues());

    sim.reset(); // the unit is gone, and its link with it
    if (!autoReconnect) {
        // Without reconnect, two failed reads stop the timer and a single notice reports it.
        QTRY_VERIFY_WITH_TIMEOUT(!w.ReadTimer->isActive(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(b.notices().size(), 1, 30000);
        QVERIFY(b.notices().first().startsWith(QStringLiteral("Read timer is stopped after\n")));
        QVERIFY(!b.session().IsReconnecting());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(b.session().IsReconnecting(), 30000);
    QVERIFY(!w.ReadTimer->isActive());
    QVERIFY(!w.ShowsLiveValues());
    // At least one failed try must be made before the panel text is checked, because the text
    // carries the try count.
    QTRY_VERIFY_WITH_TIMEOUT(b.session().ReconnectTries() >= 1, 30000);
    QVERIFY2(w.Status->InfoPanelText().startsWith(kLost), qPrintable(w.Status->InfoPanelText()));
    // The link picture shows no live link.
    w.Status->StatusTimerTimer();
    QVERIFY(w.Status->ShownCommImage() != static_cast<int>(CommState::Idle));
    QVERIFY(w.Status->ShownCommImage() != static_cast<int>(CommState::Traffic));

    // Another type of unit on the same link is not the one that was lost.
    sim = startUnit(link, QStringLiteral("KRN-L"));
    const int triesBefore = b.session().ReconnectTries();
    // Two more tries while a KRN-L answers show that each try checks the unit's type and rejects
    // the wrong one.
    QTRY_VERIFY_WITH_TIMEOUT(b.session().ReconnectTries() >= triesBefore + 2, 30000);
    QVERIFY(b.session().IsReconnecting());
    QVERIFY(!w.ReadTimer->isActive());
    sim.reset();

    // The same unit back: reading resumes with no click.
    sim = startUnit(link);
    QTRY_VERIFY_WITH_TIMEOUT(!b.session().IsReconnecting(), 30000);
    QVERIFY(w.ReadTimer->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(w.ShowsLiveValues(), 30000);
    // The same form as before the loss: type name, two spaces, then the size.
    QCOMPARE(w.Status->InfoPanelText(), QStringLiteral("KRN  8000"));
    QVERIFY2(b.notices().isEmpty(), qPrintable(b.notices().join(QLatin1Char('|'))));
    // A disconnect by the user is final.
    b.session().Disconnect();
    sim.reset();
    // Waits one read interval, long enough for a reconnect try to start if one were still
    // scheduled.
    QTest::qWait(100);
    QVERIFY(!b.session().IsReconnecting());
}

void TestReconnect::gatewayDropsAndComesBack()
{
    // Default options; the port actually used is read back below so the second gateway can listen
    // on the same one.
    auto gateway = std::make_unique<SimGatewayServer>(SimGatewayServer::Options{});
    QString error;
    QVERIFY2(gateway->start(&error), qPrintable(error));
    const int tcpPort = gateway->port();
    Bench b(true);
    TMainForm& w = *b.main;
    w.Settings->TCPPort = tcpPort;
    b.session().SetConnMode(ConnMode::Gateway);
    // The address given is the loopback address; the port comes from Settings->TCPPort.
    QVERIFY(b.session().ConnectNetwork(QStringLiteral("127.0.0.1"), true));
    QVERIFY(w.ReadTimer->isActive());

    gateway.reset(); // the gateway drops every connection and stops listening
    QTRY_VERIFY_WITH_TIMEOUT(b.session().IsReconnecting(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(b.session().ReconnectTries() >= 1, 30000);
    QVERIFY(w.Status->InfoPanelText().startsWith(kLost));
    QVERIFY(!w.ShowsLiveValues());

    SimGatewayServer::Options again;
    again.port = tcpPort;
    // A new gateway on the same port stands for the old one coming back.
    gateway = std::make_unique<SimGatewayServer>(again);
    QVERIFY2(gateway->start(&error), qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(!b.session().IsReconnecting(), 30000);
    QVERIFY(w.ReadTimer->isActive());
    QVERIFY(b.main->Device().GatewayConnected());
    QTRY_VERIFY_WITH_TIMEOUT(w.ShowsLiveValues(), 30000);
    QVERIFY2(b.notices().isEmpty(), qPrintable(b.notices().join(QLatin1Char('|'))));
}

QTEST_MAIN(TestReconnect)
#include "tst_reconnect.moc"
