// The session as every window's door to the unit: its command entry, what it announces, and
// the flows around connecting, against a simulated generator on a real pty.
#include "PanelFixture.h"

#include "Commands.h"
#include "LinkStatus.h"
#include "SimGatewayServer.h"
#include "TBootPForm.h"
#include "TStatusFrame.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

class TestSession : public QObject {
    Q_OBJECT
private slots:
    void init() { forgetStoredSettings(); }
    void commandEntryReturnsStatusAndReply();
    void commandEntryInDemoModeSendsNothing();
    void sessionAnnouncesWhatChanged();
    void enterInTheConnectBarConnects();
    void noInternalLogProbeWithoutAStatusWord();
    void setUpFailureIsExplained();
    void failedSaveNamesTheFile();
    void loadNoticeGivesTheReadersReason_data();
    void loadNoticeGivesTheReadersReason();
    void bootpWindowFromTheMenuAndInTheSettingsPass();
    void disabledSendKeepsItsGreyedCaption_data();
    void disabledSendKeepsItsGreyedCaption();
};

void TestSession::commandEntryReturnsStatusAndReply()
{
    Panel p;
    p.connect();
    p.main->ReadTimer->stop();
    p.takeSent();
    CDXP& s = p.session();
    QSignalSpy started(&s, &CDXP::commandStarted);
    QSignalSpy finished(&s, &CDXP::commandFinished);

    const CommandReply name = s.Command(Cmd::ReadUnitName);
    QCOMPARE(name.status, 0);
    QVERIFY(name.data.startsWith("KRN"));
    QCOMPARE(p.takeSent(), QList<QByteArray>{QByteArray(1, char(Cmd::ReadUnitName))});

    // Request bytes go out as given; a refusal comes back as the unit's CSR.
    const CommandReply refused = s.Command(Cmd::SetSetpoint, QByteArray("\xff\xff", 2));
    QCOMPARE(refused.status, Csr::DataOutOfRange);
    QCOMPARE(p.takeSent().value(0), QByteArray("\x06\xff\xff", 3));
    QCOMPARE(p.main->Status->ErrorPanelText(), QStringLiteral("Cmd 6: CSR Data out of range"));
    // ... and counts as success when the caller asks to ignore it.
    QCOMPARE(s.Command(Cmd::SetSetpoint, QByteArray("\xff\xff", 2), true).status, 0);

    // A link failure: status and text are announced and kept as the last failure.
    p.sim->setFault({SimFault::Kind::Silent, 1, 0});
    const CommandReply lost = s.Command(Cmd::ReadForwardPower);
    QCOMPARE(lost.status, LinkStatus::Timeout);
    QVERIFY(lost.data.isEmpty());
    QCOMPARE(s.LastFailure().command, Cmd::ReadForwardPower);
    QCOMPARE(s.LastFailure().text, QStringLiteral("Timeout"));
    QCOMPARE(p.main->Status->ErrorPanelText(), QStringLiteral("Cmd 136: Timeout"));
    QCOMPARE(p.main->Status->CurrentCommState(), CommState::Error);

    QCOMPARE(started.count(), 4);
    QCOMPARE(finished.count(), 4);
    QCOMPARE(finished.at(1).at(1).toInt(), Csr::DataOutOfRange);
    QCOMPARE(finished.at(2).at(1).toInt(), 0);
    QCOMPARE(finished.at(3).at(1).toInt(), LinkStatus::Timeout);
}

void TestSession::commandEntryInDemoModeSendsNothing()
{
    Panel p;
    p.session().ToggleDemo();
    QVERIFY(p.session().Demo);
    QSignalSpy finished(&p.session(), &CDXP::commandFinished);
    const CommandReply r = p.session().Command(Cmd::OutputOn);
    QCOMPARE(r.status, 0);
    QVERIFY(r.data.isEmpty());
    QVERIFY(p.takeSent().isEmpty());
    QCOMPARE(finished.count(), 0);
    QCOMPARE(p.sim->requestsAnswered(), 0);
}

void TestSession::sessionAnnouncesWhatChanged()
{
    Panel p;
    CDXP& s = p.session();
    TMainForm& w = *p.main;
    QSignalSpy controls(&s, &CDXP::controlsChanged);
    QSignalSpy timer(&s, &CDXP::readTimerChanged);
    QSignalSpy values(&s, &CDXP::valuesRead);
    QSignalSpy connection(&s, &CDXP::connectionChanged);
    QSignalSpy lock(&s, &CDXP::lockChanged);
    QSignalSpy demo(&s, &CDXP::demoChanged);
    p.connect();
    QVERIFY(controls.count() > 0);
    QVERIFY(connection.count() > 0);
    QCOMPARE(connection.last().at(0).value<ConnMode>(), ConnMode::Local);
    QVERIFY(connection.last().at(1).value<LinkState>().IsOpen());
    QCOMPARE(connection.last().at(1).value<LinkState>().PortName(), p.sim->portPath());
    QCOMPARE(timer.count(), 1);
    QCOMPARE(timer.last().at(0).toBool(), true);
    QVERIFY(w.ReadTimerBtn->isChecked());
    // The set-up's poll announces its values, and the display shows what was announced.
    QVERIFY(values.count() >= 1);
    const auto announced = values.last().at(0).value<LiveValues>();
    QCOMPARE(announced.frequency, w.Last.frequency);
    QCOMPARE(w.FreqLabel->text(), QString::number(announced.frequency) + QStringLiteral(" Hz"));

    // The lock: the session changes its state, the main window sets its own buttons.
    p.script.answerPassword(true, QString());
    s.ToggleLock();
    QVERIFY(w.LockBtn->isChecked());
    QVERIFY(!w.ReadTimerBtn->isEnabled());
    QVERIFY(!w.ConnectBar->ConnectBtn()->isEnabled());
    s.ToggleLock();
    QVERIFY(w.ConnectBar->ConnectBtn()->isEnabled());
    QCOMPARE(lock.count(), 2);
    QCOMPARE(lock.at(0).at(0).toBool(), true);
    QCOMPARE(lock.at(1).at(0).toBool(), false);
    QCOMPARE(demo.count(), 0); // connecting from a started panel: demo was already off

    // A disconnect announces the stopped timer and an open port no longer.
    timer.clear();
    p.closePort();
    s.DisconnectNow();
    QCOMPARE(timer.count(), 1);
    QCOMPARE(timer.last().at(0).toBool(), false);
    QCOMPARE(w.ConnectBar->ConnectBtn()->text(), QStringLiteral("Connect"));
    QVERIFY(!connection.last().at(1).value<LinkState>().IsOpen());
    s.ToggleDemo();
    QCOMPARE(demo.count(), 1);
    QCOMPARE(demo.last().at(0).toBool(), true);
    QVERIFY(w.DemoMenuItem->isChecked());
}

// The key goes to the widget that has the focus, as a user's Enter does: for an editable box
// that is the box, which hands it to its line edit past any filter there.
void TestSession::enterInTheConnectBarConnects()
{
    Panel p;
    TMainForm& w = *p.main;
    w.Settings->Timeout = 100;
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QComboBox* port = w.ConnectBar->ComPortComboBox();
    port->setEditText(p.sim->portPath());
    port->setFocus();
    QVERIFY(QApplication::focusWidget() == port || QApplication::focusWidget() == port->lineEdit());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(p.device().IsOpen());
    QVERIFY(w.ReadTimer->isActive());

    // With the output on, Enter asks before it reconnects; No keeps the connection.
    w.ReadTimer->stop();
    QCOMPARE(p.session().Command(Cmd::OutputOn).status, 0);
    p.script.answerAsk(false);
    port->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    QCOMPARE(p.shownTexts().value(0), QStringLiteral("ask|Reconnect|RF is On !\nReconnect DXP anyway ?"));
    QVERIFY(p.device().IsOpen());
    QCOMPARE(p.session().Command(Cmd::OutputOff).status, 0);
    p.closePort();
    p.session().DisconnectNow();

    // The host box: Enter connects to the gateway typed there.
    SimGatewayServer gateway{SimGatewayServer::Options{}};
    QString error;
    QVERIFY2(gateway.start(&error), qPrintable(error));
    w.Settings->TCPPort = gateway.port();
    p.session().SetConnMode(ConnMode::Gateway);
    QComboBox* host = w.ConnectBar->RemoteComboBox();
    host->setEditText(QStringLiteral("127.0.0.1"));
    host->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(p.device().GatewayConnected());
    p.session().ConnectNetwork(QString(), true);
}

// A unit whose status word cannot be read: the internal-log probe would have to guess the
// log's state and could switch it off, so no probe goes out and the tab stays hidden.
void TestSession::noInternalLogProbeWithoutAStatusWord()
{
    SimConfig config;
    config.cannedReplies.insert(Cmd::ReadStatus, QByteArray(2, '\0'));
    Panel p(config);
    p.connect();
    p.main->ReadTimer->stop();
    bool probed = false;
    for (const QByteArray& request : p.takeSent())
        probed |= static_cast<std::uint8_t>(request.at(0)) == Cmd::SetInternalLog;
    QVERIFY(!probed);
    QVERIFY(!p.main->PageControl1->isTabVisible(p.main->PageControl1->indexOf(p.main->LogTab)));

    // With a status word the probe goes out with the log's own state.
    Panel good;
    good.connect();
    good.main->ReadTimer->stop();
    QVERIFY(good.main->PageControl1->isTabVisible(good.main->PageControl1->indexOf(good.main->LogTab)));
}

// A unit that identifies itself but cannot be set up (here a status block one byte short):
// the user is told which command failed and why, not left with a still display.
void TestSession::setUpFailureIsExplained()
{
    SimConfig config;
    config.cannedReplies.insert(Cmd::ReadStatusBlock, QByteArray(20, '\0'));
    Panel p(config);
    p.connect();
    QVERIFY(p.device().IsOpen());
    QVERIFY(!p.main->ReadTimer->isActive());
    const QStringList shown = p.shownTexts();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().startsWith(QStringLiteral("notice|Connect|")), qPrintable(shown.first()));
    QVERIFY2(shown.first().contains(QStringLiteral("Cmd 219: Short reply: 20 of 21 bytes")), qPrintable(shown.first()));
}

void TestSession::failedSaveNamesTheFile()
{
    QTemporaryDir dir;
    Panel p;
    const QString path = dir.filePath(QStringLiteral("no-such-folder/line3.dxp"));
    p.session().SettingsFile = path;
    p.session().SaveSettings(); // the current file, the way the menu's Save does it
    const QStringList shown = p.shownTexts();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().startsWith(QStringLiteral("notice|Save settings|Can't save settings to ") + path + QLatin1Char('\n')),
             qPrintable(shown.first()));
    QCOMPARE(p.session().SettingsFile, QString()); // a failed save does not pass for the current file
}

void TestSession::loadNoticeGivesTheReadersReason_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason"); // the notice's second line
    QTest::newRow("INI without our section") << "other" << "Section 'KRN DXP' does not exist";
    QTest::newRow("a folder") << "folder" << "Is a directory";
    QTest::newRow("binary") << "binary" << "Not a settings file (binary content)";
    QTest::newRow("too large") << "large" << "Too large for a settings file (2097152 bytes, at most 1048576)";
}

// A file the reader refuses says why, instead of claiming a section is missing.
void TestSession::loadNoticeGivesTheReadersReason()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("line3.dxp"));
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (kind == QLatin1String("other"))
            f.write("[Settings]\nMaxReadErrors=99\n");
        else if (kind == QLatin1String("binary"))
            f.write(QByteArray("\x7f""ELF\x02\x01\x01\0\0\0\0", 12).repeated(40));
        else
            f.write(QByteArray(2 * 1024 * 1024, 'x'));
    }
    Panel p;
    QVERIFY(!p.session().LoadSettingsFile(path));
    QCOMPARE(p.shownTexts(), QStringList{QStringLiteral("notice|Load settings|Wrong settings file\n") + reason});
    QCOMPARE(p.main->Settings->MaxReadErrors, 5); // nothing changed
    QCOMPARE(p.session().SettingsFile, QString());
}

void TestSession::bootpWindowFromTheMenuAndInTheSettingsPass()
{
    Panel p;
    TMainForm& w = *p.main;
    QVERIFY(w.BootPMenuItem->isVisible());
    QVERIFY(w.BootPMenuItem->isEnabled());
    bool shownModal = false;
    QTimer::singleShot(0, w.BootP, [&] {
        shownModal = w.BootP->isVisible() && w.BootP->isModal();
        w.BootP->CloseBtn->click();
    });
    w.BootPMenuItem->trigger();
    QVERIFY(shownModal);
    QVERIFY(!w.BootP->isVisible());

    // Its section comes last in a settings file, after the settings dialog's.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("line3.dxp"));
    w.BootP->IPEdit->setText(QStringLiteral("10.1.2.3"));
    p.session().SaveSettingsTo(path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    QVERIFY(text.indexOf(QStringLiteral("[Settings]")) < text.indexOf(QStringLiteral("[BootP]")));
    QVERIFY(text.contains(QStringLiteral("IP=10.1.2.3")));
    w.BootP->IPEdit->setText(QStringLiteral("1.1.1.1"));
    QVERIFY(p.session().LoadSettingsFile(path));
    QCOMPARE(w.BootP->IPEdit->text(), QStringLiteral("10.1.2.3"));
}

void TestSession::disabledSendKeepsItsGreyedCaption_data()
{
    QTest::addColumn<bool>("sent");
    QTest::newRow("value pending") << false;
    QTest::newRow("value sent") << true;
}

// A locked panel must not look as if Send still worked, whatever the last mark was.
void TestSession::disabledSendKeepsItsGreyedCaption()
{
    QFETCH(bool, sent);
    Panel p;
    p.connect();
    p.main->ReadTimer->stop();
    TMainForm& w = *p.main;
    QTest::keyClicks(w.SetpointEdit, QStringLiteral("100"));
    if (sent)
        w.SetpointBtn->click();
    p.script.answerPassword(true, QString());
    p.session().ToggleLock();
    QVERIFY(!w.SetpointBtn->isEnabled());
    const QColor greyed = QApplication::palette(w.SetpointBtn).color(QPalette::Disabled, QPalette::ButtonText);
    QCOMPARE(w.SetpointBtn->palette().color(QPalette::Disabled, QPalette::ButtonText), greyed);
    // The caption as drawn: no pixel of the marked blue, and none darker than the greyed text.
    const QImage image = w.SetpointBtn->grab().toImage();
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            QVERIFY(!(c.blue() > 200 && c.red() < 60 && c.green() < 60));
            darkest = std::min(darkest, qGray(c.rgb()));
        }
    QVERIFY(darkest >= qGray(greyed.rgb()) - 40);
}

QTEST_MAIN(TestSession)
#include "tst_session.moc"
