// The settings dialog: its record through the registry pass and settings files, and the
// dialog driven through its own widgets (offscreen).
#include "CommaText.h"
#include "IniFile.h"
#include "SettingsStore.h"
#include "TSettingsForm.h"
#include "TempConfig.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>
#include <memory>

// KRN_TEMP_CONFIG_MAIN builds this object with the path of the temporary config folder, and
// initTestCase checks that the native settings live under that path. init runs before every test
// and empties the native store, so each test starts with no stored keys.
class TestSettingsForm : public QObject {
    Q_OBJECT
public:
    explicit TestSettingsForm(const QString& configHome) : m_configHome(configHome) {}

private slots:
    void initTestCase();
    void init();

    void startsWithDefaults();
    void registryPassLeavesOutHeader();
    void settingsFilePassRoundTripsEveryKey();
    void loadAppliesTimerAndInterface();
    void loadedValuesAreHeldInRange_data();
    void loadedValuesAreHeldInRange();
    void storedValuesAreKeptAndUsedSafely_data();
    void storedValuesAreKeptAndUsedSafely();
    void changedValuesReplaceStoredOnes();

    void showFillsControlsAndOkApplies();
    void tcpPortText_data();
    void tcpPortText();
    void cancelKeepsRecord();
    void stopAfterRule();
    void interfaceChangeKeepsBaudText();
    void lockedPanelDisablesOk();
    void titleNamesSettingsFile();
    void showSettingsRunsModally();
    void mnemonicsReachTheirFields();

private:
    // Finds a child widget by object name. qFatal ends the run if none is found, because every
    // caller would dereference the result.
    template <class T> T* control(TSettingsForm& form, const char* name)
    {
        T* w = form.findChild<T*>(QString::fromLatin1(name));
        if (w == nullptr)
            qFatal("no control %s", name);
        return w;
    }
    static void setRecord(TSettingsForm& form, QTimer& timer);
    // Opens the native, user-scope settings under the program's organisation and application
    // names. The tests expect a SettingsStore given no file to read and write this same store.
    static std::unique_ptr<QSettings> native();

    QString m_configHome;
    // Holds the settings files that tests save to disk.
    QTemporaryDir m_dir;
};

std::unique_ptr<QSettings> TestSettingsForm::native()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QString::fromLatin1(kSettingsOrganisation),
                                       QString::fromLatin1(kSettingsApplication));
}

void TestSettingsForm::initTestCase()
{
    // Until the config folder is redirected, init's clear would wipe the user's real settings, so
    // this check comes before any test runs.
    QVERIFY(native()->fileName().startsWith(m_configHome));
}

void TestSettingsForm::init()
{
    const auto s = native();
    s->clear();
    // sync writes the emptied state to disk before the test opens its own QSettings objects.
    s->sync();
}

// A record with no value at its default.
void TestSettingsForm::setRecord(TSettingsForm& form, QTimer& timer)
{
    timer.setInterval(300);
    // The interval is set before the timer is handed to the form, so the record's read interval is
    // 300.
    form.SetReadTimer(&timer);
    form.MaxReadErrors = 9;
    form.UseMaxReadErrors = false;
    form.SetInterfaceIndex(1);
    form.BaudRate = QStringLiteral("38400");
    form.Addr = 12;
    form.Timeout = 1200;
    form.TCPPort = 10001;
    form.AutoFinding = true;
    form.ConnectAtStartup = true;
    form.Header = QStringLiteral("Bench 4, left");
}

void TestSettingsForm::startsWithDefaults()
{
    TSettingsForm form;
    QCOMPARE(form.ReadInterval(), 1000);
    QCOMPARE(form.MaxReadErrors, 5);
    QVERIFY(form.UseMaxReadErrors);
    QCOMPARE(form.InterfaceIndex(), 0);
    QCOMPARE(form.BaudRate, QStringLiteral("19200"));
    QCOMPARE(form.BaudRateValue(), 19200);
    QCOMPARE(form.Addr, 1);
    QCOMPARE(form.Timeout, 500);
    QCOMPARE(form.TCPPort, 502);
    QVERIFY(!form.AutoFinding);
    QVERIFY(!form.ConnectAtStartup);
    QVERIFY(form.Header.isEmpty());
    QCOMPARE(form.CurrentBaudList(), QStringList({"19200", "9600", "4800", "1200"}));
    QCOMPARE(form.CurrentPage(), 1); // Connection page until another one is chosen
    // isVisibleTo checks visibility within the form, which is needed because the form is never
    // shown.
    QVERIFY(!control<QCheckBox>(form, "ConnectAtStartupCheckBox")->isVisibleTo(&form));
}

void TestSettingsForm::registryPassLeavesOutHeader()
{
    {
        TSettingsForm form;
        QTimer timer;
        setRecord(form, timer);
        // false saves and true loads. With no IniFile given, the store works on the native
        // settings.
        SettingsStore store(false);
        form.Exchange(store);
    }
    const auto raw = native();
    raw->beginGroup(QStringLiteral("Settings"));
    // Ten keys: the eleven that a settings file gets, less Header.
    QCOMPARE(raw->childKeys().size(), 10);
    QVERIFY(!raw->contains(QStringLiteral("Header")));
    raw->endGroup();

    TSettingsForm loaded;
    // Header is set before the load to show that a registry load leaves it as it was.
    loaded.Header = QStringLiteral("from a file");
    SettingsStore store(true);
    loaded.Exchange(store);
    QCOMPARE(loaded.Addr, 12);
    QCOMPARE(loaded.ReadInterval(), 300);
    QCOMPARE(loaded.Header, QStringLiteral("from a file")); // the registry never carries it
}

void TestSettingsForm::settingsFilePassRoundTripsEveryKey()
{
    const QString path = m_dir.filePath(QStringLiteral("bench.dxp"));
    {
        TSettingsForm form;
        QTimer timer;
        setRecord(form, timer);
        IniFile ini(path);
        SettingsStore store(false, &ini);
        form.Exchange(store);
        // The save writes every record field, Header included, in this fixed order.
        QCOMPARE(ini.keys(QStringLiteral("Settings")),
                 QStringList({"ReadTimer", "MaxReadErrors", "UseMaxReadErrors", "Interface", "BaudRate", "Addr",
                              "Timeout", "TCPPort", "AutoFinding", "ConnectAtStartup", "Header"}));
        QVERIFY(ini.save());
    }
    IniFile ini(path);
    SettingsStore store(true, &ini);
    TSettingsForm form;
    QTimer timer;
    // The timer is handed over before the load, so ReadTimer lands in timer.interval().
    form.SetReadTimer(&timer);
    form.Exchange(store);
    QCOMPARE(timer.interval(), 300);
    QCOMPARE(form.MaxReadErrors, 9);
    QVERIFY(!form.UseMaxReadErrors);
    QCOMPARE(form.InterfaceIndex(), 1);
    QCOMPARE(form.BaudRate, QStringLiteral("38400"));
    QCOMPARE(form.Addr, 12);
    QCOMPARE(form.Timeout, 1200);
    QCOMPARE(form.TCPPort, 10001);
    QVERIFY(form.AutoFinding);
    QVERIFY(form.ConnectAtStartup);
    QCOMPARE(form.Header, QStringLiteral("Bench 4, left"));
}

void TestSettingsForm::loadAppliesTimerAndInterface()
{
    IniFile ini(QString{});
    // An IniFile with an empty path is filled from bytes through parse, without touching disk.
    ini.parse("[Settings]\nReadTimer=250\nInterface=1\n");
    TSettingsForm form;
    QTimer timer;
    timer.setInterval(1000);
    form.SetReadTimer(&timer);
    // 4800 is not in interface 1's list and no BaudRate key is in the file. It stays in force even
    // though the list changes.
    form.BaudRate = QStringLiteral("4800");
    SettingsStore store(true, &ini);
    form.Exchange(store);
    QCOMPARE(timer.interval(), 250);
    QCOMPARE(form.InterfaceIndex(), 1);
    // Interface 1 selects the other list of baud rates.
    QCOMPARE(form.CurrentBaudList(), QStringList({"57600", "38400", "19200", "9600"}));
    QCOMPARE(form.BaudRate, QStringLiteral("4800")); // absent key: the value in force stays
}

void TestSettingsForm::loadedValuesAreHeldInRange_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("expected");
    // On load the read timer is held to 100..10000, the address to 1..31 and the timeout to at
    // least 100. Interface 7 or -1 falls back to 0, and ports outside 0..65535 fall back to 502,
    // while port 0 is kept. Error counts of 0 or below are kept because they mean never stop.
    QTest::newRow("read timer 0") << "ReadTimer" << "0" << 100;
    QTest::newRow("read timer too long") << "ReadTimer" << "99999" << 10000;
    QTest::newRow("error count 0") << "MaxReadErrors" << "0" << 0;          // never stop
    QTest::newRow("error count negative") << "MaxReadErrors" << "-5" << -5; // never stop
    QTest::newRow("address 0") << "Addr" << "0" << 1;
    QTest::newRow("address 40") << "Addr" << "40" << 31;
    QTest::newRow("timeout 5") << "Timeout" << "5" << 100;
    QTest::newRow("interface 7") << "Interface" << "7" << 0;
    QTest::newRow("interface -1") << "Interface" << "-1" << 0;
    QTest::newRow("TCP port 70000") << "TCPPort" << "70000" << 502;
    QTest::newRow("TCP port -1") << "TCPPort" << "-1" << 502;
    QTest::newRow("TCP port 0") << "TCPPort" << "0" << 0;
}

// Maps a key name to the record field it loads. Any name not matched here, TCPPort in these rows,
// falls through to TCPPort.
static int recordValue(const TSettingsForm& form, const QString& key)
{
    if (key == u"ReadTimer")
        return form.ReadInterval();
    if (key == u"MaxReadErrors")
        return form.MaxReadErrors;
    if (key == u"Addr")
        return form.Addr;
    if (key == u"Timeout")
        return form.Timeout;
    if (key == u"Interface")
        return form.InterfaceIndex();
    return form.TCPPort;
}

void TestSettingsForm::loadedValuesAreHeldInRange()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(int, expected);
    IniFile ini(QString{});
    ini.setValue(QStringLiteral("Settings"), key, stored);
    TSettingsForm form;
    SettingsStore store(true, &ini);
    form.Exchange(store);
    QCOMPARE(recordValue(form, key), expected);
    // Even after an interface index outside the range, the form still offers a full list of four
    // baud rates.
    QCOMPARE(form.CurrentBaudList().size(), 4);
}

// stored is the number written to the file; used is what the record reports and runs with after
// loading it.
void TestSettingsForm::storedValuesAreKeptAndUsedSafely_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("used");
    QTest::newRow("read timer 0") << "ReadTimer" << 0 << 100;
    QTest::newRow("read timer negative") << "ReadTimer" << -1 << 100;
    QTest::newRow("read timer 99999") << "ReadTimer" << 99999 << 10000;
    QTest::newRow("read timer 250") << "ReadTimer" << 250 << 250;
    QTest::newRow("error count 0, never stop") << "MaxReadErrors" << 0 << 0;
    QTest::newRow("error count negative") << "MaxReadErrors" << -5 << -5;
    QTest::newRow("error count 5000") << "MaxReadErrors" << 5000 << 5000;
    QTest::newRow("address 0") << "Addr" << 0 << 1;
    QTest::newRow("address 40") << "Addr" << 40 << 31;
    QTest::newRow("address 12") << "Addr" << 12 << 12;
    QTest::newRow("timeout negative") << "Timeout" << -100 << 100;
    QTest::newRow("timeout 5") << "Timeout" << 5 << 100;
    // The largest int. It is kept as stored, and 10000 is used.
    QTest::newRow("timeout 2^31-1") << "Timeout" << 2147483647 << 10000;
    QTest::newRow("TCP port 70000") << "TCPPort" << 70000 << 502;
    QTest::newRow("TCP port -1") << "TCPPort" << -1 << 502;
    QTest::newRow("interface 7") << "Interface" << 7 << 0;
}

// A stored number is the user's: the panel runs with a safe value where it must, and every
// save, to a settings file or to the registry, writes the stored value back unchanged.
void TestSettingsForm::storedValuesAreKeptAndUsedSafely()
{
    QFETCH(QString, key);
    QFETCH(int, stored);
    QFETCH(int, used);
    // The key path in the native settings: group Settings, then the key.
    const QString settingsKey = QStringLiteral("Settings/") + key;
    IniFile ini(QString{});
    ini.setValue(QStringLiteral("Settings"), key, QString::number(stored));
    TSettingsForm form;
    QTimer timer;
    timer.setInterval(1000);
    form.SetReadTimer(&timer);
    {
        SettingsStore load(true, &ini);
        form.Exchange(load);
    }
    QCOMPARE(recordValue(form, key), used);
    // Only the ReadTimer rows touch the timer; the others leave it at 1000.
    QCOMPARE(timer.interval(), key == u"ReadTimer" ? used : 1000);

    // Opening the dialog and pressing OK without touching anything changes nothing.
    form.FillControls();
    control<QPushButton>(form, "OKBtn")->click();
    // The dialog shows the value in use, yet accepting it untouched must not turn that into a new
    // stored value.
    QCOMPARE(recordValue(form, key), used);

    IniFile out(QString{});
    {
        SettingsStore save(false, &out);
        form.Exchange(save);
    }
    // The file gets the number first stored, for example Addr 40, even though 31 is in use.
    QCOMPARE(out.value(QStringLiteral("Settings"), key, QString()), QString::number(stored));
    {
        SettingsStore save(false);
        form.Exchange(save);
    }
    // The native store also gets the stored number, not the value in use.
    QCOMPARE(native()->value(settingsKey).toInt(), stored);

    // The next start-up reads the registry: the same value in use, the same one stored.
    TSettingsForm again;
    QTimer againTimer;
    again.SetReadTimer(&againTimer);
    {
        SettingsStore load(true);
        again.Exchange(load);
    }
    QCOMPARE(recordValue(again, key), used);
    // The key is removed before again saves. So the 40, for example, must come from what again
    // itself kept at load, not from the copy already in the registry.
    native()->remove(settingsKey);
    {
        SettingsStore save(false);
        again.Exchange(save);
    }
    QCOMPARE(native()->value(settingsKey).toInt(), stored);
}

// What the user (or the program) changes is what gets saved, stored value or not.
void TestSettingsForm::changedValuesReplaceStoredOnes()
{
    IniFile ini(QString{});
    // Every number here is out of range or means never stop. ReadTimer=0, for example, runs at 100
    // but is stored as 0.
    ini.parse("[Settings]\nReadTimer=0\nMaxReadErrors=0\nUseMaxReadErrors=1\nAddr=40\nTimeout=5\nTCPPort=70000\n");
    TSettingsForm form;
    QTimer timer;
    form.SetReadTimer(&timer);
    {
        SettingsStore load(true, &ini);
        form.Exchange(load);
    }
    QCOMPARE(form.MaxReadErrors, 0);
    QVERIFY(form.UseMaxReadErrors);

    form.FillControls();
    // A count of 0 never stops the reads: the dialog shows the stop as off.
    auto* stop = control<QCheckBox>(form, "UseMaxReadErrorsCheckBox");
    auto* count = control<QSpinBox>(form, "MaxReadErrorsSpinEdit");
    // The count is 0 while the stop is on, so the check box shows off and the count field is
    // disabled.
    QVERIFY(!stop->isChecked());
    QVERIFY(!count->isEnabled());
    stop->click();
    QVERIFY(count->isEnabled());
    count->setValue(3);
    control<QSpinBox>(form, "AddrSpinEdit")->setValue(7);
    control<QSpinBox>(form, "TimeoutSpinEdit")->setValue(300);
    control<QPushButton>(form, "OKBtn")->click();
    QCOMPARE(form.MaxReadErrors, 3);
    QVERIFY(form.UseMaxReadErrors);
    QCOMPARE(form.Addr, 7);
    QCOMPARE(form.Timeout, 300);
    QCOMPARE(timer.interval(), 100); // left alone in the dialog
    form.TCPPort = 8080;             // set by the program

    IniFile out(QString{});
    SettingsStore save(false, &out);
    form.Exchange(save);
    const auto saved = [&](const char* key) { return out.value(QStringLiteral("Settings"), QString::fromLatin1(key), QString()); };
    QCOMPARE(saved("MaxReadErrors"), QStringLiteral("3"));
    QCOMPARE(saved("UseMaxReadErrors"), QStringLiteral("1"));
    QCOMPARE(saved("Addr"), QStringLiteral("7"));
    QCOMPARE(saved("Timeout"), QStringLiteral("300"));
    QCOMPARE(saved("TCPPort"), QStringLiteral("8080"));
    // The read timer was never edited, so the stored 0 is saved, not the 100 in use.
    QCOMPARE(saved("ReadTimer"), QStringLiteral("0"));

    // Turning the stop off keeps a count the field cannot show.
    form.MaxReadErrors = 5000;
    form.FillControls();
    QVERIFY(stop->isChecked());
    stop->click();
    control<QPushButton>(form, "OKBtn")->click();
    QVERIFY(!form.UseMaxReadErrors);
    QCOMPARE(form.MaxReadErrors, 5000);
}

void TestSettingsForm::showFillsControlsAndOkApplies()
{
    TSettingsForm form;
    QTimer timer;
    setRecord(form, timer);
    form.FillControls();

    auto* readTimer = control<QSpinBox>(form, "ReadTimerSpinEdit");
    auto* caption = control<QLineEdit>(form, "CaptionEdit");
    auto* baud = control<QComboBox>(form, "BaudComboBox");
    auto* port = control<QLineEdit>(form, "TCPPortEdit");
    QCOMPARE(readTimer->value(), 300);
    QCOMPARE(control<QSpinBox>(form, "MaxReadErrorsSpinEdit")->value(), 9);
    QVERIFY(!control<QCheckBox>(form, "UseMaxReadErrorsCheckBox")->isChecked());
    QCOMPARE(caption->text(), QStringLiteral("Bench 4, left"));
    QVERIFY(control<QCheckBox>(form, "ConnectAtStartupCheckBox")->isChecked());
    QVERIFY(control<QCheckBox>(form, "AutoFindingCheckBox")->isChecked());
    QCOMPARE(baud->currentText(), QStringLiteral("38400"));
    QCOMPARE(form.CurrentBaudList(), QStringList({"57600", "38400", "19200", "9600"}));
    QCOMPARE(control<QSpinBox>(form, "AddrSpinEdit")->value(), 12);
    QCOMPARE(control<QSpinBox>(form, "TimeoutSpinEdit")->value(), 1200);
    QCOMPARE(port->text(), QStringLiteral("10001"));

    // Counts titlesChanged signals: one for this accepted dialog.
    QSignalSpy titles(&form, &TSettingsForm::titlesChanged);
    readTimer->setValue(2500);
    // Blanks at both ends are trimmed on OK, and the edit then shows the trimmed text too.
    caption->setText(QStringLiteral("   Line 2  "));
    // The baud box is editable, so typed text that is not in the list, here 115200, is taken.
    baud->setEditText(QStringLiteral("115200"));
    control<QSpinBox>(form, "AddrSpinEdit")->setValue(31);
    control<QCheckBox>(form, "AutoFindingCheckBox")->setChecked(false);
    port->setText(QStringLiteral("8080"));
    control<QPushButton>(form, "OKBtn")->click();

    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(titles.count(), 1);
    QCOMPARE(timer.interval(), 2500); // at once, not at the next save
    QCOMPARE(form.Header, QStringLiteral("Line 2"));
    QCOMPARE(caption->text(), QStringLiteral("Line 2"));
    QCOMPARE(form.BaudRate, QStringLiteral("115200"));
    QCOMPARE(form.Addr, 31);
    QVERIFY(!form.AutoFinding);
    QCOMPARE(form.TCPPort, 8080);
    // Fields left untouched in the dialog keep their values.
    QCOMPARE(form.MaxReadErrors, 9);
    QCOMPARE(form.Timeout, 1200);
}

// Trimmed decimal text in 0..65535 becomes the port. Any other text gives 0, not the default 502.
void TestSettingsForm::tcpPortText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("port");
    QTest::newRow("number") << "502" << 502;
    QTest::newRow("blanks") << " 8080 " << 8080;
    QTest::newRow("text") << "gw" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("above 65535") << "70000" << 0;
    QTest::newRow("negative") << "-1" << 0;
}

void TestSettingsForm::tcpPortText()
{
    QFETCH(QString, text);
    QFETCH(int, port);
    TSettingsForm form;
    form.FillControls();
    control<QLineEdit>(form, "TCPPortEdit")->setText(text);
    control<QPushButton>(form, "OKBtn")->click();
    QCOMPARE(form.TCPPort, port);
}

void TestSettingsForm::cancelKeepsRecord()
{
    TSettingsForm form;
    QTimer timer;
    setRecord(form, timer);
    form.FillControls();
    QSignalSpy titles(&form, &TSettingsForm::titlesChanged);
    control<QSpinBox>(form, "ReadTimerSpinEdit")->setValue(5000);
    control<QLineEdit>(form, "CaptionEdit")->setText(QStringLiteral("changed"));
    control<QComboBox>(form, "BaudComboBox")->setEditText(QStringLiteral("1200"));
    // Cancel applies nothing: no titlesChanged, the timer keeps 300, and the next FillControls
    // shows the record, not the abandoned edits.
    control<QPushButton>(form, "CancelBtn")->click();

    QCOMPARE(form.result(), int(QDialog::Rejected));
    QCOMPARE(titles.count(), 0);
    QCOMPARE(timer.interval(), 300);
    QCOMPARE(form.Header, QStringLiteral("Bench 4, left"));
    QCOMPARE(form.BaudRate, QStringLiteral("38400"));
    form.FillControls();
    QCOMPARE(control<QLineEdit>(form, "CaptionEdit")->text(), QStringLiteral("Bench 4, left"));
    QCOMPARE(control<QComboBox>(form, "BaudComboBox")->currentText(), QStringLiteral("38400"));
}

// "Stop after" off greys the count and takes it out of use, yet the count is kept and saved.
void TestSettingsForm::stopAfterRule()
{
    TSettingsForm form;
    form.FillControls();
    auto* check = control<QCheckBox>(form, "UseMaxReadErrorsCheckBox");
    auto* count = control<QSpinBox>(form, "MaxReadErrorsSpinEdit");
    QVERIFY(check->isChecked());
    QVERIFY(count->isEnabled());
    QCOMPARE(count->palette().color(QPalette::Base), form.palette().color(QPalette::Base));

    count->setValue(17);
    // A real mouse click at 8 pixels in and half the height goes through the check box's own mouse
    // handling rather than click().
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
    QVERIFY(!check->isChecked());
    QVERIFY(!count->isEnabled());
    // While disabled, the count field's base colour is the form's Button colour, which gives it
    // the greyed look.
    QCOMPARE(count->palette().color(QPalette::Base), form.palette().color(QPalette::Button));
    control<QPushButton>(form, "OKBtn")->click();
    QVERIFY(!form.UseMaxReadErrors);
    QCOMPARE(form.MaxReadErrors, 17);

    IniFile ini(QString{});
    SettingsStore store(false, &ini);
    form.Exchange(store);
    QCOMPARE(ini.value(QStringLiteral("Settings"), QStringLiteral("MaxReadErrors"), QString()), QStringLiteral("17"));
    // The stop flag is saved as "0" or "1", and the count stays 17.
    QCOMPARE(ini.value(QStringLiteral("Settings"), QStringLiteral("UseMaxReadErrors"), QString()), QStringLiteral("0"));

    form.FillControls(); // the rule holds on show too
    QVERIFY(!count->isEnabled());
    check->click();
    QVERIFY(count->isEnabled());
    QCOMPARE(count->palette().color(QPalette::Base), form.palette().color(QPalette::Base));
}

void TestSettingsForm::interfaceChangeKeepsBaudText()
{
    TSettingsForm form;
    form.FillControls();
    auto* iface = control<QComboBox>(form, "InterfaceComboBox");
    auto* baud = control<QComboBox>(form, "BaudComboBox");
    baud->setEditText(QStringLiteral("1234"));
    iface->setCurrentIndex(1);
    QCOMPARE(form.CurrentBaudList(), QStringList({"57600", "38400", "19200", "9600"}));
    QCOMPARE(baud->currentText(), QStringLiteral("1234"));
    iface->setCurrentIndex(0);
    QCOMPARE(form.CurrentBaudList(), QStringList({"19200", "9600", "4800", "1200"}));
    QCOMPARE(baud->currentText(), QStringLiteral("1234"));
    control<QPushButton>(form, "OKBtn")->click();
    QCOMPARE(form.BaudRate, QStringLiteral("1234"));
    QCOMPARE(form.BaudRateValue(), 1234);
}

void TestSettingsForm::lockedPanelDisablesOk()
{
    bool locked = true;
    TSettingsForm form;
    // The lambda holds locked by reference, so changing it changes what the next FillControls
    // sees; OK is enabled or disabled on each fill.
    form.SetLockedQuery([&] { return locked; });
    form.FillControls();
    auto* ok = control<QPushButton>(form, "OKBtn");
    QVERIFY(!ok->isEnabled());

    QSignalSpy titles(&form, &TSettingsForm::titlesChanged);
    control<QLineEdit>(form, "CaptionEdit")->setText(QStringLiteral("sneaky"));
    form.OKBtnClick(); // even a call past the disabled button changes nothing
    QVERIFY(form.Header.isEmpty());
    QCOMPARE(titles.count(), 0);

    locked = false;
    form.FillControls();
    QVERIFY(ok->isEnabled());
}

void TestSettingsForm::titleNamesSettingsFile()
{
    QString file;
    TSettingsForm form;
    // With no file name the title is plain "Settings"; with one, " - " and the full path are
    // added.
    form.SetSettingsFileQuery([&] { return file; });
    form.FillControls();
    QCOMPARE(form.windowTitle(), QStringLiteral("Settings"));
    file = QStringLiteral("/home/op/bench 4.dxp");
    form.FillControls();
    QCOMPARE(form.windowTitle(), QStringLiteral("Settings - /home/op/bench 4.dxp"));
}

// The whole modal path, answered from inside its own event loop; the page last shown stays.
void TestSettingsForm::showSettingsRunsModally()
{
    TSettingsForm form;
    form.ShowPage(0);
    form.Header = QStringLiteral("old");
    bool sawRecord = false;
    // The timer with delay 0 fires once ShowSettings runs its modal event loop. By then the dialog
    // must be visible and filled from the record.
    QTimer::singleShot(0, &form, [&] {
        sawRecord = form.isVisible() && control<QLineEdit>(form, "CaptionEdit")->text() == u"old";
        control<QLineEdit>(form, "CaptionEdit")->setText(QStringLiteral("new"));
        control<QPushButton>(form, "OKBtn")->click();
    });
    QTimer::singleShot(10000, &form, &QDialog::reject); // never hang if the answer went astray
    QCOMPARE(form.ShowSettings(), int(QDialog::Accepted));
    QVERIFY(sawRecord);
    QCOMPARE(form.Header, QStringLiteral("new"));
    // ShowPage(0) was called before the dialog opened; ShowSettings must keep page 0, not go back
    // to page 1.
    QCOMPARE(form.CurrentPage(), 0);

    // Escape rejects the dialog, so this second ShowSettings returns Rejected.
    QTimer::singleShot(0, &form, [&] { QTest::keyClick(&form, Qt::Key_Escape); });
    QTimer::singleShot(10000, &form, &QDialog::reject);
    QCOMPARE(form.ShowSettings(), int(QDialog::Rejected));
}

void TestSettingsForm::mnemonicsReachTheirFields()
{
    TSettingsForm form;
    form.FillControls();
    form.show();
    // Alt shortcuts reach the form only once its window is active.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.ShowPage(1);
    QTest::keyClick(&form, Qt::Key_D, Qt::AltModifier);
    // On page 1, Alt+D puts the focus in the address field and Alt+P in the port field.
    QCOMPARE(QApplication::focusWidget(), control<QSpinBox>(form, "AddrSpinEdit"));
    QTest::keyClick(&form, Qt::Key_P, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(form, "TCPPortEdit"));
    form.ShowPage(0);
    auto* check = control<QCheckBox>(form, "UseMaxReadErrorsCheckBox");
    QVERIFY(check->isChecked());
    QTest::keyClick(&form, Qt::Key_S, Qt::AltModifier); // a button's mnemonic clicks it animated
    // QTRY_VERIFY keeps checking until its timeout, because the animated click changes the check
    // box only after a delay.
    QTRY_VERIFY(!check->isChecked());
    QVERIFY(!control<QSpinBox>(form, "MaxReadErrorsSpinEdit")->isEnabled());
    // Closes the dialog shown by this test.
    form.reject();
}

// The macro sets XDG_CONFIG_HOME to a fresh temporary folder before QApplication and the first
// QSettings exist, then passes that folder to the test object.
KRN_TEMP_CONFIG_MAIN(TestSettingsForm)
#include "form.moc"
