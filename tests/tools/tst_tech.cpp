// The technician console against a simulated generator on a real pty: what each control sends
// and shows, the raw console's replies and refusals, and the protected settings behind the
// technician password.
#include "PanelFixture.h"

#include "Beep.h"
#include "Commands.h"
#include "TPsw.h"
#include "TTechKRNForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QtEndian>

namespace {

QByteArray cmd(int command, const QByteArray& data = {})
{
    return QByteArray(1, static_cast<char>(command)) + data;
}

QByteArray le16(int v)
{
    QByteArray b(2, Qt::Uninitialized);
    qToLittleEndian(static_cast<qint16>(v), b.data());
    return b;
}

const QByteArray kAccess = cmd(Cmd::ServiceAccess, QByteArray("VLMK"));

// A connected panel whose read timer stays off, so only the console's commands go out.
struct Console : Panel {
    // Stops the read timer after connecting and drops the frames sent so far, so each test sees
    // only what the console sends.
    explicit Console(SimConfig config = {}) : Panel(config)
    {
        connect();
        main->ReadTimer->stop();
        takeSent();
    }
    TTechKRNForm& form() { return *main->TechKRN; }
};

} // namespace

class TestTech : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        forgetStoredSettings();
        // Resets the technician access kept across the run, so a password refused or granted in
        // one test does not carry into the next.
        SetTechnicianAccess(-1);
    }
    void showReadsTimeoutAndOneAdcReading();
    void averagingSendsTheAccessCodeBeforeEveryTenthReading();
    void timeoutsAndHeartbeats();
    void checksumTexts_data();
    void checksumTexts();
    void diagnostics_data();
    void diagnostics();
    void warnings();
    void rawReplyFormat();
    void rawRefusals_data();
    void rawRefusals();
    void refreshSendsNoSetCommand();
    void passwordRefusedKeepsTheGroupDisabled();
    void passwordGrantedSendsProtectedSettings();
    void repeatRunsAtTheReadTimerInterval();
};

void TestTech::showReadsTimeoutAndOneAdcReading()
{
    Console c;
    TTechKRNForm& f = c.form();
    c.sim->withModel([](SimModel& m) { m.handle(Cmd::SetHostTimeout, le16(50)); });
    QVERIFY(c.main->TechMenuItem->isEnabled());
    f.PageControl1->setCurrentWidget(f.QJBusTab);
    c.takeSent();
    // The menu item shows the console modally; closed again once it waits for the user.
    QTimer closer;
    closer.setInterval(20);
    bool wasModal = false;
    // Closes the modal console only once LinkWaits() is 0, that is, after every command it sends
    // on showing has been answered.
    QObject::connect(&closer, &QTimer::timeout, &f, [&] {
        if (f.isVisible() && c.session().LinkWaits() == 0) {
            wasModal = QApplication::activeModalWidget() == &f;
            f.reject();
        }
    });
    closer.start();
    // trigger() returns only when the modal console is closed, which is why the timer above must
    // close it.
    c.main->TechMenuItem->trigger();
    closer.stop();
    QVERIFY(wasModal);
    QVERIFY(!f.isVisible());
    QCOMPARE(f.windowTitle(), QStringLiteral("Technical"));
    // The host time-out reads in tens of milliseconds and is shown in milliseconds, so 50 shows as
    // 500.
    QCOMPARE(f.HostTimeoutSpinEdit->value(), 500); // a reply of 50 shows 500
    QCOMPARE(f.PageControl1->currentWidget(), f.GenTab);
    QVERIFY(!f.HBGroupBox->isHidden()); // the unit has output control
    QVERIFY(f.Memo1->toPlainText().startsWith(QStringLiteral("To run diagnostic procedure:\n- turn circuit breaker off")));
    QCOMPARE(f.MemoInfo->toPlainText(), QStringLiteral("No warnings"));
    // One read, then the access code, then fifteen readings of ADC channel 0. The access code goes
    // out again before the eleventh reading.
    QList<QByteArray> expected = {cmd(140), kAccess};
    for (int i = 0; i < 15; ++i) {
        if (i == 10)
            expected << kAccess;
        expected << cmd(199, QByteArray(1, 0));
    }
    QCOMPARE(c.takeSent(), expected);
    QVERIFY(!f.ADCVal->text().isEmpty());
}

void TestTech::averagingSendsTheAccessCodeBeforeEveryTenthReading()
{
    SimConfig config;
    config.cannedReplies[Cmd::ReadParameter] = le16(-7);
    Console c(config);
    TTechKRNForm& f = c.form();
    f.SelADC->setCurrentIndex(9); // "V inverter": channel 11
    f.AverSpinEdit->setValue(25);
    f.ReadADC();
    const QList<QByteArray> sent = c.takeSent();
    // 25 readings plus an access code before readings 1, 11 and 21 gives 28 frames, with the
    // access codes at indexes 0, 11 and 22.
    QCOMPARE(sent.size(), 28);
    QCOMPARE(sent.count(kAccess), 3);
    for (int at : {0, 11, 22})
        QCOMPARE(sent[at], kAccess);
    QCOMPARE(sent.count(cmd(199, QByteArray(1, 11))), 25);
    // Every reading answers -7, so the average shown is exactly -7.
    QCOMPARE(f.ADCVal->text(), QStringLiteral("-7"));
}

void TestTech::timeoutsAndHeartbeats()
{
    Console c;
    TTechKRNForm& f = c.form();
    f.HostTimeoutSpinEdit->setValue(255);
    f.SetHostTimeoutBtn->click();
    // 255 ms goes out as 25 tens of milliseconds, and the model holds 25.
    QCOMPARE(c.takeSent(), QList<QByteArray>{cmd(40, QByteArray("\x19\x00", 2))});
    QCOMPARE(c.sim->withModel([](SimModel& m) { return m.hostTimeout10ms(); }), 25);

    f.HBSpinEdit->setValue(1500);
    f.HBSetBtn->click();
    QCOMPARE(c.takeSent(), QList<QByteArray>{cmd(39, le16(1500))});
    f.HBReadBtn->click();
    // Reading the heartbeats queries ports 0, 1 and 2 in turn.
    QCOMPARE(c.takeSent(), (QList<QByteArray>{cmd(139, QByteArray(1, 0)), cmd(139, QByteArray(1, 1)),
                                              cmd(139, QByteArray(1, 2))}));
    // Each port keeps its own time-out; the set command reached the port in use.
    QCOMPARE(f.HB0Edit->text(), QStringLiteral("0"));
    QCOMPARE(f.HB1Edit->text(), QStringLiteral("1500"));
    QCOMPARE(f.HB2Edit->text(), QStringLiteral("5000"));
}

void TestTech::checksumTexts_data()
{
    QTest::addColumn<int>("checksum");
    QTest::addColumn<QString>("text");
    // The checksum is shown as four upper-case hex digits with zero padding, so 10 shows as
    // 0x000A.
    QTest::newRow("6699") << 6699 << "0x1A2B";
    QTest::newRow("10") << 10 << "0x000A";
    QTest::newRow("65535") << 65535 << "0xFFFF";
}

void TestTech::checksumTexts()
{
    QFETCH(int, checksum);
    QFETCH(QString, text);
    Console c;
    TTechKRNForm& f = c.form();
    c.sim->withModel([checksum](SimModel& m) { m.setChecksum(static_cast<std::uint16_t>(checksum)); });
    f.ReqCS->click();
    QCOMPARE(f.CSum->text(), text);
}

void TestTech::diagnostics_data()
{
    QTest::addColumn<int>("reply");
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("beeps");
    QTest::newRow("all zero") << int(SimModel::DiagnosticReply::AllZero) << "Diagnostic data not available" << 1 << 0;
    // Only the short reply beeps. An all-zero reply is reported as no data without a beep.
    QTest::newRow("short reply") << int(SimModel::DiagnosticReply::Short) << "Diagnostic command not implemented" << 1 << 1;
    QTest::newRow("some fail") << int(SimModel::DiagnosticReply::SomeFail) << "forward power  \t" << 16 << 0;
}

void TestTech::diagnostics()
{
    QFETCH(int, reply);
    QFETCH(QString, first);
    QFETCH(int, lines);
    QFETCH(int, beeps);
    Console c;
    TTechKRNForm& f = c.form();
    c.sim->withModel([reply](SimModel& m) { m.setDiagnosticReply(SimModel::DiagnosticReply(reply)); });
    const int before = ui::BeepCount();
    f.DiagBtn->click();
    const QStringList shown = f.Memo1->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(shown.size(), lines);
    QVERIFY2(shown.first().startsWith(first), qPrintable(shown.first()));
    QCOMPARE(ui::BeepCount() - before, beeps);
    // After the diagnostics are shown, the cursor is put back at the start of the text.
    QCOMPARE(f.Memo1->textCursor().position(), 0);
    if (lines == 16) {
        for (int i = 0; i < 16; ++i) {
            const QStringList fields = shown[i].split(QLatin1Char('\t'));
            QCOMPARE(fields.size(), 3);
            QCOMPARE(fields[0], TTechKRNForm::kDiagnosticNames[i]);
            // Names are padded to 15 characters, except entry 6, which is 14.
            QCOMPARE(fields[0].size(), i == 6 ? 14 : 15);
            QVERIFY(fields[1].toInt() > 0);
            QCOMPARE(fields[2], (i == 2 || i == 5 || i == 13) ? QStringLiteral("Fail") : QStringLiteral("Pass"));
        }
    }
    f.ResetDiagBtn->click();
    // Reset puts back the instruction text that the console shows when it opens.
    QCOMPARE(f.Memo1->toPlainText().split(QLatin1Char('\n')), TTechKRNForm::kInstructions);
}

void TestTech::warnings()
{
    Console c;
    TTechKRNForm& f = c.form();
    f.UpdatefaultsButton->click();
    QCOMPARE(f.MemoInfo->toPlainText(), QStringLiteral("No warnings"));
    const QDateTime t1 = QDateTime::currentDateTime().addSecs(-60);
    const QDateTime t2 = QDateTime::currentDateTime();
    // Bits 0 and 9 produce warning lines, and bit 3 produces none. Each line shows its bit's time
    // in the system locale's short format, with bit 0 first here.
    c.main->StatusBitTime[9] = t2;
    c.main->StatusBitTime[0] = t1;
    c.main->StatusBitTime[3] = t2; // not a warning
    f.UpdatefaultsButton->click();
    const QLocale l = QLocale::system();
    QCOMPARE(f.MemoInfo->toPlainText(), QStringLiteral("Power failure: ") + l.toString(t1, QLocale::ShortFormat)
                                            + QStringLiteral("\nSoftware in single step: ")
                                            + l.toString(t2, QLocale::ShortFormat));
    // Warnings come from the times the panel already holds, so nothing is sent on the link.
    QVERIFY(c.takeSent().isEmpty());
}

void TestTech::rawReplyFormat()
{
    SimConfig config;
    QByteArray eleven;
    for (int i = 0; i < 11; ++i)
        eleven += char(i == 0 ? 1 : i == 1 ? 20 : 255 - i);
    config.cannedReplies[231] = eleven;
    Console c(config);
    TTechKRNForm& f = c.form();
    f.CmdEdit->setText(QStringLiteral("231"));
    // Commas and spaces both separate values, and -1 is sent as the byte 0xFF.
    f.WriteEdit->setText(QStringLiteral("1, 2 -1"));
    f.ExecuteBtn->click();
    QCOMPARE(c.takeSent(), QList<QByteArray>{cmd(231, QByteArray("\x01\x02\xff"))});
    QCOMPARE(f.WrBytesText->text(), QStringLiteral("3"));
    QCOMPARE(f.RdBytesText->text(), QStringLiteral("11"));
    // Ten values per line, each right-aligned in three columns and separated by commas; the
    // eleventh value starts a new line.
    QCOMPARE(f.ReadMemo->toPlainText(), QStringLiteral("  1, 20,253,252,251,250,249,248,247,246\n245\n"));
    QCOMPARE(f.ErrorText->text(), QStringLiteral("OK"));

    // A refusal by the unit shows its command status text.
    f.CmdEdit->setText(QStringLiteral("77"));
    f.WriteEdit->clear();
    f.ExecuteBtn->click();
    QCOMPARE(f.ErrorText->text(), QStringLiteral("Command not implemented"));
    QCOMPARE(f.WrBytesText->text(), QStringLiteral("3")); // no token: keeps its last value

    // No connection: the link's own text.
    c.session().Disconnect();
    f.CmdEdit->setText(QStringLiteral("128"));
    f.ExecuteBtn->click();
    QCOMPARE(f.ErrorText->text(), QStringLiteral("Disconnected"));
    QCOMPARE(f.RdBytesText->text(), QStringLiteral("0"));

    // Demo mode: nothing is sent, and nothing failed.
    c.session().ToggleDemo();
    QVERIFY(c.session().Demo);
    // In demo mode, the frame counter shows that nothing went out even though the result reads OK.
    const int frames = c.framesSent.load();
    f.ExecuteBtn->click();
    QCOMPARE(f.ErrorText->text(), QStringLiteral("OK"));
    QCOMPARE(f.ReadMemo->toPlainText(), QString());
    QCOMPARE(c.framesSent.load(), frames);
}

void TestTech::rawRefusals_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("error");
    QTest::newRow("letters only") << "abc" << "" << "Not a command number: abc";
    QTest::newRow("above 255") << "256" << "" << "Not a command number: 256";
    // 300 is rejected outright rather than reduced to its low byte.
    QTest::newRow("300 is not cut to 44") << "200" << "1, 2 300" << "Not a byte value (-128..255): 300";
    QTest::newRow("below -128") << "200" << "-129" << "Not a byte value (-128..255): -129";
    QTest::newRow("not a number") << "200" << "1 two" << "Not a byte value (-128..255): two";
    // 256 values exceed the 255 data bytes a request may carry.
    QTest::newRow("256 bytes") << "200" << QStringLiteral("1 ").repeated(256)
                               << "Request too long: 256 data bytes (at most 255)";
}

void TestTech::rawRefusals()
{
    QFETCH(QString, command);
    QFETCH(QString, request);
    QFETCH(QString, error);
    Console c;
    TTechKRNForm& f = c.form();
    const int frames = c.framesSent.load();
    f.CmdEdit->setText(command);
    f.WriteEdit->setText(request);
    f.ExecuteBtn->click();
    QCOMPARE(f.ErrorText->text(), error);
    // Every refusal is decided before anything is sent, and the link stays open.
    QCOMPARE(c.framesSent.load(), frames); // nothing went out
    QVERIFY(c.device().IsOpen());
}

void TestTech::refreshSendsNoSetCommand()
{
    Console c;
    TTechKRNForm& f = c.form();
    c.sim->withModel([](SimModel& m) {
        m.handle(Cmd::ServiceAccess, QByteArray("VLMK"));
        m.handle(Cmd::SetContinuousTuning, QByteArray(1, 1));
        m.handle(Cmd::SetDigitalFrequencyDisplay, QByteArray(1, 1));
    });
    f.PageControl1->setCurrentWidget(f.QJTab);
    // Opening the tab sends only the flags read, and its reply sets the check boxes.
    QCOMPARE(c.takeSent(), QList<QByteArray>{cmd(162)});
    QVERIFY(f.ContTuning->isChecked());
    QVERIFY(f.DigitalFreq->isChecked());
    QVERIFY(!f.ScSP->isChecked() && !f.FFreq->isChecked());
    // Set back by the unit: the next refresh clears the boxes, still without a set command.
    c.sim->withModel([](SimModel& m) { m.handle(Cmd::SetDigitalFrequencyDisplay, QByteArray(1, 0)); });
    // A refresh only reads: the boxes follow the unit, and no set command goes out to match them.
    f.RefreshFlags();
    QCOMPARE(c.takeSent(), QList<QByteArray>{cmd(162)});
    QVERIFY(!f.DigitalFreq->isChecked());

    // The digital display box is not protected: access code, its command, refresh.
    f.DigitalFreq->click();
    // The access code still precedes this unprotected command, but no password is asked for, as
    // the empty list of shown dialogs proves.
    QCOMPARE(c.takeSent(), (QList<QByteArray>{kAccess, cmd(9, QByteArray(1, 1)), cmd(162)}));
    QVERIFY(f.DigitalFreq->isChecked());
    QVERIFY(c.script.shown().isEmpty());
}

void TestTech::passwordRefusedKeepsTheGroupDisabled()
{
    Console c;
    TTechKRNForm& f = c.form();
    f.PageControl1->setCurrentWidget(f.QJTab);
    c.takeSent();
    // The answer given here is refused as a technician password.
    c.script.answerTechnician(true, QStringLiteral("guest"));
    f.ContTuning->click();
    QCOMPARE(c.takeSent(), QList<QByteArray>{cmd(162)}); // springs back, nothing set
    QVERIFY(!f.ContTuning->isChecked());
    QVERIFY(!f.ProtectedPanel->isEnabled());
    QCOMPARE(f.ProtectedPanel->title(), QStringLiteral("Protected Settings disabled"));
    // Shown again: still refused, and the password is not asked again in this run.
    f.show();
    f.close();
    QVERIFY(!f.ProtectedPanel->isEnabled());
    // Neither showing the console again nor another protected box asks for the password again in
    // this run. The model's protected flags all stay off.
    f.ProtectedClick(f.ScSP);
    QCOMPARE(c.script.shown().count(), 1);
    QVERIFY(!c.sim->withModel([](SimModel& m) { return m.continuousTuning() || m.scaledSetpoint(); }));
}

void TestTech::passwordGrantedSendsProtectedSettings()
{
    Console c;
    TTechKRNForm& f = c.form();
    f.PageControl1->setCurrentWidget(f.QJTab);
    c.takeSent();
    // The answer given here is accepted, so the protected group opens and its command goes out
    // behind the access code.
    c.script.answerTechnician(true, QStringLiteral("wotr"));
    f.ContTuning->click();
    QCOMPARE(c.takeSent(), (QList<QByteArray>{kAccess, cmd(10, QByteArray(1, 1)), cmd(162)}));
    QVERIFY(f.ContTuning->isChecked());
    QVERIFY(f.ProtectedPanel->isEnabled());
    QCOMPARE(f.ProtectedPanel->title(), QStringLiteral("Protected Settings "));

    // Low bus fault: sent, not read back.
    f.LowBusFlt->click();
    // This command is not followed by a flags read; the model confirms it took effect instead.
    QCOMPARE(c.takeSent(), (QList<QByteArray>{kAccess, cmd(126, QByteArray(1, 1))}));
    QVERIFY(c.sim->withModel([](SimModel& m) { return m.lowBusFaultInactive(); }));

    // Scaled set point: the panel sets itself up again from the unit, then the flags.
    f.ScSP->click();
    const QList<QByteArray> sent = c.takeSent();
    QCOMPARE(sent.mid(0, 2), (QList<QByteArray>{kAccess, cmd(8, QByteArray(1, 1))}));
    QCOMPARE(sent.last(), cmd(162));
    // More than three frames: the access code, the set command, the panel's reads to set itself up
    // again, and the flags read last.
    QVERIFY(sent.size() > 3);
    QVERIFY(f.ScSP->isChecked());
    // The password was asked only once, for the first protected box.
    QCOMPARE(c.script.shown().count(), 1);
}

void TestTech::repeatRunsAtTheReadTimerInterval()
{
    Console c;
    TTechKRNForm& f = c.form();
    c.main->ReadTimer->setInterval(700);
    f.show();
    f.AverSpinEdit->setValue(15);
    c.takeSent();
    f.RepeatBtn->click();
    QVERIFY(f.RepeatBtn->isChecked());
    QVERIFY(f.RepeatTimer->isActive());
    // The repeat timer takes the read timer's interval, 700.
    QCOMPARE(f.RepeatTimer->interval(), 700);
    QCOMPARE(c.takeSent().count(cmd(199, QByteArray(1, 0))), 15); // one reading at once
    // The timer takes the next reading by itself: two access codes and fifteen readings more.
    const int frames = c.framesSent.load();
    // Each later reading of 15 adds an access code before its first and its eleventh value, so the
    // next tick adds at least 17 frames.
    QTRY_VERIFY_WITH_TIMEOUT(c.framesSent.load() >= frames + 17, 30000);
    f.close();
    // Closing the console unchecks Repeat and stops its timer.
    QVERIFY(!f.RepeatBtn->isChecked());
    QVERIFY(!f.RepeatTimer->isActive());
}

QTEST_MAIN(TestTech)
#include "tst_tech.moc"
