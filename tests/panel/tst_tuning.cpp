// The frequency limits group and the tuning tab against a simulated unit on a pty: the track
// bar rules, what Set, Read, the unit switch and the factory reset put on the wire, and the
// lock.
#include "PanelFixture.h"

#include "Commands.h"
#include "FrequencyLimits.h"
#include "TStatusFrame.h"
#include "TuningPage.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Builds one request as the tests expect it on the wire: the command byte, then the payload bytes.
// For example, cmd(c, le16(250)) is three bytes: c, 0xFA, 0x00.
QByteArray cmd(int command, const QByteArray& data = {})
{
    return QByteArray(1, static_cast<char>(command)) + data;
}

// Encodes the value least significant byte first, in four bytes. For example, 1900000 is 0x1CFDE0,
// so the bytes are E0 FD 1C 00.
QByteArray le32(int v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return b;
}

// Keeps only the two low bytes of the 32-bit encoding, so any value above 65535 loses its high
// bits.
QByteArray le16(int v)
{
    return le32(v).left(2);
}

using Triple = QList<int>;

// The order is Lo, Up, St. This is not the lower, start, upper order in which the tests type into
// the edits.
Triple bars(const FrequencyLimits& f)
{
    return {f.Lo->value(), f.Up->value(), f.St->value()};
}

// The three reads in the order the panel sends them after a set, a unit switch or a reset: lower,
// upper, then start.
QList<QByteArray> readBack()
{
    return {cmd(Cmd::ReadLowerFrequency), cmd(Cmd::ReadUpperFrequency), cmd(Cmd::ReadStartFrequency)};
}

} // namespace

// QtTest runs init() before every test function, so each test starts after forgetStoredSettings()
// and builds its own Panel and simulated unit.
class TestTuning : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function.
    void init() { forgetStoredSettings(); }
    void configureReadsLimitsAndTuning();
    void trackBarRules_data();
    void trackBarRules();
    void setSendsTheWindowOpenFirst_data();
    void setSendsTheWindowOpenFirst();
    void centringButtons();
    void unitSwitchRoundTrip();
    void refusedStartStopsTheSequence();
    void tuningParametersOnTheWire();
    void factoryDefaultsAsksFirst();
    void shortReplyIsAFailedRead();
    void lockAndCapabilities();
};

void TestTuning::configureReadsLimitsAndTuning()
{
    Panel p;
    // Values that differ from the simulator's own, so the widgets can only show them if they were
    // really read from the unit.
    p.sim->withModel([](SimModel& m) {
        m.handle(Cmd::SetStartFrequency, le32(1900000));
        m.handle(Cmd::SetLowerFrequency, le32(1800000));
        m.handle(Cmd::SetUpperFrequency, le32(2000000));
        m.handle(Cmd::SetTuningDeltaLimit, le32(70000));
        m.handle(Cmd::SetFrequencyRate, le16(250));
    });
    p.connect();
    // Stops the periodic reads, so the polling that follows connecting adds nothing to what the
    // test inspects.
    p.main->ReadTimer->stop();
    const QList<QByteArray> sent = p.takeSent();
    // Before the modes are read: the three frequencies, then the six parameters.
    const QList<QByteArray> expected = readBack() + QList<QByteArray>{
        cmd(Cmd::ReadFrequencyRate), cmd(Cmd::ReadTuningGoal), cmd(Cmd::ReadTuningGain),
        cmd(Cmd::ReadTuningDeltaLimit), cmd(Cmd::ReadScanDeltaLimit), cmd(Cmd::ReadScanThreshold),
        cmd(Cmd::ReadRegulationMode)};
    // Finds the sequence by its first read instead of a fixed index. The check at > 0 requires
    // that some other request came before the frequency reads.
    const qsizetype at = sent.indexOf(cmd(Cmd::ReadLowerFrequency));
    QVERIFY(at > 0);
    QCOMPARE(sent.mid(at, expected.size()), expected);
    TuningPage& t = *p.main->Tuning;
    // Frequencies are shown in kHz with three decimals: 1800000 Hz becomes "1800.000".
    QCOMPARE(bars(*t.FPanel), (Triple{1800000, 2000000, 1900000}));
    QCOMPARE(t.FPanel->LoF->text(), QStringLiteral("1800.000"));
    QCOMPARE(t.FPanel->StF->text(), QStringLiteral("1900.000"));
    QCOMPARE(t.C11->value(), 250);
    QCOMPARE(t.C16->value(), 70000);
    QVERIFY(!t.FPanel->IsPending());
    QVERIFY(!t.IsPending());
    QCOMPARE(p.main->PageControl1->tabText(p.main->PageControl1->indexOf(p.main->TuningTab)), QStringLiteral("Tuning"));
    QCOMPARE(t.FPanel->title(), QStringLiteral(" Frequency limits"));
}

void TestTuning::trackBarRules_data()
{
    // Each row gives the bars before the move, the object name of the bar moved, its new value,
    // and the expected Lo, Up, St afterwards.
    QTest::addColumn<Triple>("before"); // Lo, Up, St
    QTest::addColumn<QString>("bar");
    QTest::addColumn<int>("to");
    QTest::addColumn<Triple>("after");
    // Trace: Lo goes to 1950000, which is above both Up (1900000) and St (1850000). Both are
    // pulled up to 1950000, so the window collapses to one point.
    QTest::newRow("Lo above Up pulls Up and St") << Triple{1800000, 1900000, 1850000} << "Lo" << 1950000 << Triple{1950000, 1950000, 1950000};
    QTest::newRow("Lo above St pulls St") << Triple{1800000, 2100000, 1850000} << "Lo" << 1900000 << Triple{1900000, 2100000, 1900000};
    QTest::newRow("Lo down moves nothing else") << Triple{1800000, 2100000, 1850000} << "Lo" << 1770000 << Triple{1770000, 2100000, 1850000};
    QTest::newRow("Up below Lo pulls Lo and St") << Triple{1900000, 2000000, 1950000} << "Up" << 1850000 << Triple{1850000, 1850000, 1850000};
    QTest::newRow("Up below St pulls St") << Triple{1800000, 2100000, 2000000} << "Up" << 1900000 << Triple{1800000, 1900000, 1900000};
    QTest::newRow("St below Lo pulls Lo") << Triple{1900000, 2000000, 1950000} << "St" << 1850000 << Triple{1850000, 2000000, 1850000};
    QTest::newRow("St above Up pulls Up") << Triple{1900000, 2000000, 1950000} << "St" << 2050000 << Triple{1900000, 2050000, 2050000};
    QTest::newRow("St inside the window") << Triple{1800000, 2100000, 1900000} << "St" << 2000000 << Triple{1800000, 2100000, 2000000};
    // With Lo, St and Up equal, moving St carries both limits with it, up or down.
    QTest::newRow("collapsed pair follows St up") << Triple{1950000, 1950000, 1950000} << "St" << 2000000 << Triple{2000000, 2000000, 2000000};
    QTest::newRow("collapsed pair follows St down") << Triple{1950000, 1950000, 1950000} << "St" << 1800000 << Triple{1800000, 1800000, 1800000};
}

void TestTuning::trackBarRules()
{
    QFETCH(Triple, before);
    QFETCH(QString, bar);
    QFETCH(int, to);
    QFETCH(Triple, after);
    Panel p;
    FrequencyLimits& f = *p.main->Tuning->FPanel;
    // Set up from the widest window so no rule fires on the way.
    f.Lo->setValue(FrequencyLimits::kMinHz);
    f.Up->setValue(FrequencyLimits::kMaxHz);
    f.St->setValue(before[2]);
    f.Lo->setValue(before[0]);
    f.Up->setValue(before[1]);
    QCOMPARE(bars(f), before);
    p.takeSent();
    // The spies count valueChanged per bar after setup, to catch a rule that moves a bar twice.
    QSignalSpy lo(f.Lo, &QSlider::valueChanged), up(f.Up, &QSlider::valueChanged), st(f.St, &QSlider::valueChanged);
    // The bar is found by object name, so the bars must be named "Lo", "Up" and "St". Their edits
    // must be named with an added "F", as the check below uses.
    f.findChild<QSlider*>(bar)->setValue(to);
    QCOMPARE(bars(f), after);
    // Each bar moves at most once: no rule sends the bars back and forth.
    QVERIFY(lo.size() <= 1 && up.size() <= 1 && st.size() <= 1);
    QCOMPARE(f.LoF->text(), f.FrequencyText(after[0]));
    QCOMPARE(f.UpF->text(), f.FrequencyText(after[1]));
    QCOMPARE(f.StF->text(), f.FrequencyText(after[2]));
    QVERIFY(f.IsPending());
    // Only the edit of the bar that was moved is checked for the pending highlight colour.
    QCOMPARE(f.findChild<QLineEdit*>(bar + QLatin1Char('F'))->palette().color(QPalette::Base), QColor(255, 255, 207));
    QVERIFY(f.SetFBtn->font().bold());
    QCOMPARE(f.SetFBtn->font().pointSize(), 10);
    QVERIFY(p.takeSent().isEmpty()); // moving a bar sends nothing
}

void TestTuning::setSendsTheWindowOpenFirst_data()
{
    QTest::addColumn<bool>("mhz");
    QTest::addColumn<QStringList>("typed"); // lower, start, upper
    // The sent triple follows the wire order of the last three set commands: lower, upper, start.
    QTest::addColumn<Triple>("sent");       // lower, upper, start as sent in the last three commands
    QTest::newRow("typed in kHz") << false << QStringList{"1800", "1900.5", "2100"} << Triple{1800000, 2100000, 1900500};
    // kHz input is cut to whole Hz, not rounded. "1765.0009" kHz is 1765000.9 Hz, sent as 1765000.
    // "2000.9999" kHz is 2000999.9 Hz, sent as 2000999.
    QTest::newRow("truncated, not rounded") << false << QStringList{"1765.0009", "1900.0019", "2000.9999"} << Triple{1765000, 2000999, 1900001};
    QTest::newRow("start below lower moves lower") << false << QStringList{"1900", "1850", "2000"} << Triple{1850000, 2000000, 1850000};
    QTest::newRow("start above upper moves upper") << false << QStringList{"1900", "2050", "2000"} << Triple{1900000, 2050000, 2050000};
    // 100 kHz is raised to the 1765000 floor. 5000 and 3000 kHz are lowered to the 2165000
    // ceiling, so start and upper are equal.
    QTest::newRow("clamped to the band") << false << QStringList{"100", "5000", "3000"} << Triple{1765000, 2165000, 2165000};
    // Text that does not parse, including an empty edit, counts as the lowest frequency of the
    // band.
    QTest::newRow("not a number is the lowest") << false << QStringList{"abc", "", "x1"} << Triple{1765000, 1765000, 1765000};
    // In MHz, 1.9000015 is 1900001.5 Hz, cut to 1900001.
    QTest::newRow("typed in MHz") << true << QStringList{"1.8", "1.9000015", "2.000001"} << Triple{1800000, 2000001, 1900001};
    QTest::newRow("comma or point") << true << QStringList{"1,85", "1.9", "2"} << Triple{1850000, 2000000, 1900000};
}

void TestTuning::setSendsTheWindowOpenFirst()
{
    QFETCH(bool, mhz);
    QFETCH(QStringList, typed);
    QFETCH(Triple, sent);
    // German is set so "," is the decimal separator. The "comma or point" row then shows that both
    // separators are accepted.
    QLocale::setDefault(QLocale(QLocale::German)); // "," is the decimal separator, "." still works
    Panel p;
    QVERIFY(p.connectQuietly());
    FrequencyLimits& f = *p.main->Tuning->FPanel;
    if (mhz) {
        f.MHzRadioButton->click();
        p.takeSent();
    }
    f.LoF->setText(typed[0]);
    f.StF->setText(typed[1]);
    f.UpF->setText(typed[2]);
    f.SetFBtn->click();
    // Set first sends the full band, lower 1765000 and upper 2165000. It then sends start, lower
    // and upper, and reads all three back.
    const QList<QByteArray> expected = QList<QByteArray>{
        cmd(Cmd::SetLowerFrequency, le32(1765000)), cmd(Cmd::SetUpperFrequency, le32(2165000)),
        cmd(Cmd::SetStartFrequency, le32(sent[2])), cmd(Cmd::SetLowerFrequency, le32(sent[0])),
        cmd(Cmd::SetUpperFrequency, le32(sent[1]))} + readBack();
    QCOMPARE(p.takeSent(), expected);
    QCOMPARE(p.main->Status->ErrorPanelText(), QString());
    QCOMPARE(bars(f), (Triple{sent[0], sent[1], sent[2]}));
    QCOMPARE(f.LoF->text(), f.FrequencyText(sent[0]));
    QVERIFY(!f.IsPending());
    // After a successful set, the edit's background returns to the application's normal colour.
    QCOMPARE(f.LoF->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
    QLocale::setDefault(QLocale::c());
}

void TestTuning::centringButtons()
{
    Panel p;
    QVERIFY(p.connectQuietly());
    FrequencyLimits& f = *p.main->Tuning->FPanel;
    // The centre of the full band is (1765000 + 2165000) / 2 = 1965000.
    f.CntBtn->click(); // from the widest window: all three at the centre
    QCOMPARE(bars(f), (Triple{1965000, 1965000, 1965000}));
    // mid(2, 3) skips the two commands that open the window and checks that start, lower and upper
    // all went out at the centre.
    QCOMPARE(p.takeSent().mid(2, 3), (QList<QByteArray>{cmd(Cmd::SetStartFrequency, le32(1965000)),
                                                       cmd(Cmd::SetLowerFrequency, le32(1965000)),
                                                       cmd(Cmd::SetUpperFrequency, le32(1965000))}));
    // DefBtn restores the full band with start at its centre. MidBtn then moves only St back to
    // the centre after it was set to 1800000.
    f.DefBtn->click();
    QCOMPARE(bars(f), (Triple{1765000, 2165000, 1965000}));
    f.St->setValue(1800000);
    f.MidBtn->click();
    QCOMPARE(bars(f), (Triple{1765000, 2165000, 1965000}));
    // The unit tunes within the window it was given.
    f.LoF->setText(QStringLiteral("1900"));
    f.StF->setText(QStringLiteral("1950"));
    f.UpF->setText(QStringLiteral("2000"));
    f.SetFBtn->click();
    // The resonance is put above the 1900000 to 2000000 window, so a unit tuning towards it must
    // stop at the upper limit.
    p.sim->withModel([](SimModel& m) {
        m.setResonance(2150000);
        m.handle(Cmd::SetSetpoint, le16(1000));
        m.handle(Cmd::OutputOn, {});
        m.advanceTo(20000);
        QVERIFY(m.frequency() >= 1900000 && m.frequency() <= 2000000);
        QCOMPARE(m.frequency(), 2000000); // pressed against the upper limit on its way up
    });
}

void TestTuning::unitSwitchRoundTrip()
{
    Panel p;
    p.sim->withModel([](SimModel& m) {
        m.handle(Cmd::SetStartFrequency, le32(1900500));
        m.handle(Cmd::SetLowerFrequency, le32(1800250));
    });
    QVERIFY(p.connectQuietly());
    FrequencyLimits& f = *p.main->Tuning->FPanel;
    f.MHzRadioButton->click();
    // In MHz there are six decimals: 1800250 Hz becomes "1.800250". Upper is still the simulator's
    // own 2165000.
    QCOMPARE(f.LoF->text(), QStringLiteral("1.800250"));
    QCOMPARE(f.StF->text(), QStringLiteral("1.900500"));
    QCOMPARE(f.UpF->text(), QStringLiteral("2.165000"));
    // Read in the new unit, then the same values go back.
    const QList<QByteArray> mhz = p.takeSent();
    // The values read back in the new unit are written back with the same five-command sequence
    // that Set uses.
    const QList<QByteArray> sendBack{
        cmd(Cmd::SetLowerFrequency, le32(1765000)), cmd(Cmd::SetUpperFrequency, le32(2165000)),
        cmd(Cmd::SetStartFrequency, le32(1900500)), cmd(Cmd::SetLowerFrequency, le32(1800250)),
        cmd(Cmd::SetUpperFrequency, le32(2165000))};
    QCOMPARE(mhz, readBack() + sendBack);
    f.kHzRadioButton->click();
    QCOMPARE(f.LoF->text(), QStringLiteral("1800.250"));
    QCOMPARE(f.StF->text(), QStringLiteral("1900.500"));
    // Switching back to kHz must produce exactly the same traffic as the switch to MHz.
    QCOMPARE(p.takeSent(), mhz);
}

void TestTuning::refusedStartStopsTheSequence()
{
    SimConfig config;
    // Every SetStartFrequency is answered with a DataOutOfRange status. The panel must then skip
    // the lower and upper sets but still read back.
    config.cannedReplies[Cmd::SetStartFrequency] = QByteArray(1, char(Csr::DataOutOfRange));
    Panel p(config);
    QVERIFY(p.connectQuietly());
    FrequencyLimits& f = *p.main->Tuning->FPanel;
    f.StF->setText(QStringLiteral("1900"));
    f.SetFBtn->click();
    // The widest window stays in the unit; the read-back shows it.
    const QList<QByteArray> opened{cmd(Cmd::SetLowerFrequency, le32(1765000)),
                                   cmd(Cmd::SetUpperFrequency, le32(2165000)),
                                   cmd(Cmd::SetStartFrequency, le32(1900000))};
    QCOMPARE(p.takeSent(), opened + readBack());
    QVERIFY(p.main->Status->ErrorPanelText().startsWith(QStringLiteral("Cmd 5: CSR ")));
}

void TestTuning::tuningParametersOnTheWire()
{
    Panel p;
    QVERIFY(p.connectQuietly());
    TuningPage& t = *p.main->Tuning;
    QCOMPARE(t.C11->value(), 100); // the unit's values were read on connecting
    // Values are assigned in the order Parameters() returns them. 99999 needs more than 16 bits,
    // so the 32-bit delta limits must carry it whole.
    const int values[] = {750, 7999, 999, 99999, 12345, 4321};
    int i = 0;
    for (const TuningPage::Parameter& par : t.Parameters())
        par.edit->setValue(values[i++]);
    QVERIFY(t.IsPending());
    QCOMPARE(t.SendAllTuningBtn->palette().color(QPalette::ButtonText), QColor(0, 0, 255));
    t.SendAllTuningBtn->click();
    // The three 16-bit parameters go out as le16 and the two delta limits as le32. The six reads
    // follow in the same order.
    QCOMPARE(p.takeSent(), (QList<QByteArray>{
        cmd(Cmd::SetFrequencyRate, le16(750)), cmd(Cmd::SetTuningGoal, le16(7999)), cmd(Cmd::SetTuningGain, le16(999)),
        cmd(Cmd::SetTuningDeltaLimit, le32(99999)), cmd(Cmd::SetScanDeltaLimit, le32(12345)), cmd(Cmd::SetScanThreshold, le16(4321)),
        cmd(Cmd::ReadFrequencyRate), cmd(Cmd::ReadTuningGoal), cmd(Cmd::ReadTuningGain),
        cmd(Cmd::ReadTuningDeltaLimit), cmd(Cmd::ReadScanDeltaLimit), cmd(Cmd::ReadScanThreshold)}));
    QVERIFY(!t.IsPending());
    // Read back from the unit, which stored them: values wider than 16 bits came through whole.
    for (int k = 0; k < 6; ++k)
        t.Parameters()[k].edit->setValue(t.Parameters()[k].edit->minimum());
    t.ReadAllTuningBtn->click();
    i = 0;
    for (const TuningPage::Parameter& par : t.Parameters())
        QCOMPARE(par.edit->value(), values[i++]);
    QCOMPARE(p.main->Status->ErrorPanelText(), QString());
}

void TestTuning::factoryDefaultsAsksFirst()
{
    Panel p;
    QVERIFY(p.connectQuietly());
    TuningPage& t = *p.main->Tuning;
    QVERIFY(t.DefaultBtn->isEnabled());
    // A gain of 555 is stored in the unit beforehand, so a reset that really happened must show a
    // different value afterwards.
    p.sim->withModel([](SimModel& m) { m.handle(Cmd::SetTuningGain, le16(555)); });
    p.script.answerAsk(false);
    t.DefaultBtn->click();
    // Refusing the question sends nothing. The question text is recorded through the panel's
    // scripted dialogs.
    QCOMPARE(p.shownTexts(), QStringList{QStringLiteral("ask|Reset ALL Tuning Parameters|Are you sure you want to reset\n ALL the tuning parameters?")});
    QVERIFY(p.takeSent().isEmpty());
    p.script.answerAsk(true);
    t.DefaultBtn->click();
    // Confirming sends the reset with a one-byte payload of 1, then reads the six parameters and
    // the three frequencies.
    QCOMPARE(p.takeSent(), (QList<QByteArray>{
        cmd(Cmd::ResetTuning, QByteArray(1, '\x01')), cmd(Cmd::ReadFrequencyRate), cmd(Cmd::ReadTuningGoal),
        cmd(Cmd::ReadTuningGain), cmd(Cmd::ReadTuningDeltaLimit), cmd(Cmd::ReadScanDeltaLimit),
        cmd(Cmd::ReadScanThreshold)} + readBack()));
    QCOMPARE(t.C15->value(), 100);
}

void TestTuning::shortReplyIsAFailedRead()
{
    SimConfig config;
    // A two-byte reply where four bytes are expected. The same canned reply also breaks the read
    // of the 32-bit tuning delta limit.
    config.cannedReplies[Cmd::ReadUpperFrequency] = QByteArray("\x10\x20", 2);
    config.cannedReplies[Cmd::ReadTuningDeltaLimit] = QByteArray("\x10\x20", 2);
    Panel p(config);
    QVERIFY(p.connectQuietly());
    FrequencyLimits& f = *p.main->Tuning->FPanel;
    f.Up->setValue(2000000);
    // -2 is returned for the short reply. The read stops before the start frequency and leaves Up
    // as it was.
    QCOMPARE(f.ReadFrequencyLimits(), -2);
    // The read stopped at the short reply: nothing made of its two bytes, no start read.
    QCOMPARE(f.Up->value(), 2000000);
    QCOMPARE(p.takeSent(), (QList<QByteArray>{cmd(Cmd::ReadLowerFrequency), cmd(Cmd::ReadUpperFrequency)}));
    QCOMPARE(p.main->Status->ErrorPanelText(), QStringLiteral("Cmd 134: Short reply: 2 of 4 bytes"));
    TuningPage& t = *p.main->Tuning;
    t.C16->setValue(4242);
    // The failed parameter read keeps the edited 4242 and leaves the page pending.
    QCOMPARE(t.ReadTuning(), -2);
    QCOMPARE(t.C16->value(), 4242);
    QVERIFY(t.IsPending());
}

void TestTuning::lockAndCapabilities()
{
    SimConfig config;
    // With a unit that has no factory defaults, the reset button is disabled even while the panel
    // is unlocked.
    config.factoryDefaults = false;
    Panel p(config);
    QVERIFY(p.connectQuietly());
    TuningPage& t = *p.main->Tuning;
    FrequencyLimits& f = *t.FPanel;
    // Every control that changes the frequency window or sends parameters; each must follow the
    // lock.
    const QList<QWidget*> locked{f.SetFBtn, f.Up, f.St, f.Lo, f.DefBtn, f.CntBtn, f.MidBtn, f.LoF, f.StF, f.UpF, t.SendAllTuningBtn};
    QVERIFY(!t.DefaultBtn->isEnabled()); // the unit cannot reset its parameters
    for (QWidget* w : locked)
        QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
    p.session().Locked = true;
    p.session().UpdateControls();
    for (QWidget* w : locked)
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    // Reading stays possible while locked.
    QVERIFY(t.ReadAllTuningBtn->isEnabled());
    QVERIFY(f.FRdBtn->isEnabled());
    // The unit switch still rewrites the edits, but sends nothing from a locked panel.
    p.takeSent();
    // The unit switch still reads the three frequencies, but the usual five set commands are left
    // out while locked.
    f.MHzRadioButton->click();
    QCOMPARE(f.UpF->text(), QStringLiteral("2.165000"));
    QCOMPARE(p.takeSent(), readBack());
    p.session().Locked = false;
    p.session().UpdateControls();
    for (QWidget* w : locked)
        QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
}

// Runs every slot of TestTuning under a QApplication.
QTEST_MAIN(TestTuning)
#include "tst_tuning.moc"
