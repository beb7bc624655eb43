/*
 * Builds the two-page settings dialog and moves the settings record between three places: the
 * public members, the controls and a SettingsStore. FillControls copies the record into the
 * controls and notes in m_shown what each number field and the stop box showed. OKBtnClick copies
 * a number field back only when it differs from that note, so opening the dialog and pressing OK
 * leaves stored numbers alone. Exchange loads or saves the record key by key, keeping stored
 * numbers the panel cannot run with in KeptNumber members while a usable value is in force. The
 * read interval lives on the handed-over QTimer when there is one, and the offered baud rates
 * follow the interface index through BaudLists.
 */
#include "TSettingsForm.h"

#include "CommaText.h"
#include "SettingsStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Texts of the dialog.
const char* const kTitle = "Settings";
// Put between the title and the settings file path in FillControls, so a file "bench.ini" gives
// the title "Settings - bench.ini".
const char* const kTitleFileSeparator = " - ";
const char* const kGeneralPage = "General";
const char* const kConnectionPage = "Connection";
const char* const kReadCycleGroup = "Read cycle";
const char* const kTitlesGroup = "Window titles";
const char* const kSerialGroup = "Serial port";
const char* const kGatewayGroup = "Network gateway";
// The '&' marks the mnemonic letter; buddyLabel links each label to its field, so Alt plus that
// letter moves focus to the field.
const char* const kUpdateIntervalLabel = "&Update interval:";
const char* const kStopAfter = "&Stop after";
const char* const kReadErrorsLabel = "failed read cycles";
const char* const kCaptionLabel = "&Caption:";
const char* const kConnectAtStartup = "Connect at start-up";
const char* const kInterfaceLabel = "&Interface:";
const char* const kBaudRateLabel = "&Baud rate:";
const char* const kAddrLabel = "A&ddress:";
const char* const kTimeoutLabel = "&Timeout:";
const char* const kTCPPortLabel = "TCP &port:";
const char* const kAutoFinding = "&Auto finding";
const char* const kMsSuffix = " ms";
const char* const kRS232 = "RS232";
const char* const kRS485 = "RS485";
const char* const kOK = "OK";
const char* const kCancel = "Cancel";

// Shown as tooltips. The ranges in these texts repeat kMinReadTimer, kMaxAddr and the other
// limits, so changing a limit means changing its hint too.
const char* const kReadTimerHint = "How often the panel reads the unit (100 to 10000 ms)";
const char* const kUseMaxReadErrorsHint = "Stop the read timer when read cycles fail this many times in a row";
const char* const kMaxReadErrorsHint = "Consecutive failed read cycles that stop the read timer (1 to 1000)";
const char* const kCaptionHint = "Text put in front of the window titles";
const char* const kInterfaceHint = "Offers the baud rates of an RS232 or an RS485 line";
const char* const kBaudRateHint = "Baud rate used at the next connect; pick one or type it";
const char* const kAddrHint = "QJ Bus address of the unit (1 to 31)";
const char* const kTimeoutHint = "How long the link waits for a reply (100 to 10000 ms)";
const char* const kTCPPortHint = "TCP port of the network gateway";
const char* const kAutoFindingHint = "When a serial connect finds no unit, search the ports and baud rates";

// Setting keys, in the order of exchange.
const char* const kSection = "Settings";
// These names are the keys in the files. Renaming one makes a load miss the stored value, and the
// exchange then returns the value held before loading.
const char* const kReadTimerKey = "ReadTimer";
const char* const kMaxReadErrorsKey = "MaxReadErrors";
const char* const kUseMaxReadErrorsKey = "UseMaxReadErrors";
const char* const kInterfaceKey = "Interface";
const char* const kBaudRateKey = "BaudRate";
const char* const kAddrKey = "Addr";
const char* const kTimeoutKey = "Timeout";
const char* const kTCPPortKey = "TCPPort";
const char* const kAutoFindingKey = "AutoFinding";
const char* const kConnectAtStartupKey = "ConnectAtStartup";
const char* const kHeaderKey = "Header";

// Turns a UTF-8 literal into a QString; no translation lookup takes place.
QString tr8(const char* text)
{
    return QString::fromUtf8(text);
}

// The spin box has no parent until a layout puts it into a widget, which then owns it. With ms
// set, " ms" is shown after the number.
QSpinBox* makeSpin(const char* name, int min, int max, int step, const char* hint, bool ms)
{
    auto* spin = new QSpinBox;
    spin->setObjectName(QString::fromLatin1(name));
    spin->setRange(min, max);
    spin->setSingleStep(step);
    // Text that is out of range or unfinished when focus leaves snaps into the range.
    spin->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    // Holding an arrow speeds up stepping, which helps on 100..10000 in steps of 100.
    spin->setAccelerated(true);
    spin->setToolTip(tr8(hint));
    if (ms)
        spin->setSuffix(tr8(kMsSuffix));
    spin->setMinimumWidth(110);
    return spin;
}

QLabel* buddyLabel(const char* text, QWidget* buddy)
{
    auto* label = new QLabel(tr8(text));
    label->setBuddy(buddy);
    return label;
}

} // namespace

TSettingsForm::TSettingsForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SettingsForm"));
    setWindowTitle(tr8(kTitle));
    setModal(true);

    // General page
    ReadTimerSpinEdit = makeSpin("ReadTimerSpinEdit", kMinReadTimer, kMaxReadTimer, 100, kReadTimerHint, true);
    MaxReadErrorsSpinEdit = makeSpin("MaxReadErrorsSpinEdit", kMinMaxReadErrors, kMaxMaxReadErrors, 1,
                                     kMaxReadErrorsHint, false);
    UseMaxReadErrorsCheckBox = new QCheckBox(tr8(kStopAfter));
    UseMaxReadErrorsCheckBox->setObjectName(QStringLiteral("UseMaxReadErrorsCheckBox"));
    UseMaxReadErrorsCheckBox->setToolTip(tr8(kUseMaxReadErrorsHint));
    CaptionEdit = new QLineEdit;
    CaptionEdit->setObjectName(QStringLiteral("CaptionEdit"));
    CaptionEdit->setToolTip(tr8(kCaptionHint));
    CaptionEdit->setMinimumWidth(240);
    ConnectAtStartupCheckBox = new QCheckBox(tr8(kConnectAtStartup));
    ConnectAtStartupCheckBox->setObjectName(QStringLiteral("ConnectAtStartupCheckBox"));
    ConnectAtStartupCheckBox->setVisible(false); // kept in the record, nothing acts on it

    auto* readCycle = new QGroupBox(tr8(kReadCycleGroup));
    auto* readForm = new QFormLayout(readCycle);
    // Fields keep their own width instead of stretching to the group's width.
    readForm->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    readForm->addRow(buddyLabel(kUpdateIntervalLabel, ReadTimerSpinEdit), ReadTimerSpinEdit);
    auto* stopRow = new QHBoxLayout;
    stopRow->addWidget(MaxReadErrorsSpinEdit);
    stopRow->addWidget(new QLabel(tr8(kReadErrorsLabel)));
    stopRow->addStretch();
    // The check box is the row's label, so the row reads as "Stop after [5] failed read cycles".
    readForm->addRow(UseMaxReadErrorsCheckBox, stopRow);

    auto* titles = new QGroupBox(tr8(kTitlesGroup));
    auto* titleForm = new QFormLayout(titles);
    titleForm->addRow(buddyLabel(kCaptionLabel, CaptionEdit), CaptionEdit);

    auto* general = new QWidget;
    auto* generalLayout = new QVBoxLayout(general);
    generalLayout->addWidget(readCycle);
    generalLayout->addWidget(titles);
    generalLayout->addWidget(ConnectAtStartupCheckBox);
    generalLayout->addStretch();

    // Connection page
    InterfaceComboBox = new QComboBox;
    InterfaceComboBox->setObjectName(QStringLiteral("InterfaceComboBox"));
    // Item order is the interface index: 0 RS232, 1 RS485. BaudLists must keep the same order.
    InterfaceComboBox->addItems({tr8(kRS232), tr8(kRS485)});
    InterfaceComboBox->setToolTip(tr8(kInterfaceHint));
    BaudComboBox = new QComboBox;
    BaudComboBox->setObjectName(QStringLiteral("BaudComboBox"));
    // Editable so that any rate can be typed; BaudRateValue later turns the text into a number.
    BaudComboBox->setEditable(true);
    BaudComboBox->setInsertPolicy(QComboBox::NoInsert); // a typed rate is used, not added to the list
    BaudComboBox->setToolTip(tr8(kBaudRateHint));
    BaudComboBox->setMinimumWidth(110);
    InterfaceComboBox->setMinimumWidth(110);
    AddrSpinEdit = makeSpin("AddrSpinEdit", kMinAddr, kMaxAddr, 1, kAddrHint, false);
    TimeoutSpinEdit = makeSpin("TimeoutSpinEdit", kMinTimeout, kMaxTimeout, 100, kTimeoutHint, true);
    TCPPortEdit = new QLineEdit;
    TCPPortEdit->setObjectName(QStringLiteral("TCPPortEdit"));
    TCPPortEdit->setToolTip(tr8(kTCPPortHint));
    TCPPortEdit->setFixedWidth(110);
    AutoFindingCheckBox = new QCheckBox(tr8(kAutoFinding));
    AutoFindingCheckBox->setObjectName(QStringLiteral("AutoFindingCheckBox"));
    AutoFindingCheckBox->setToolTip(tr8(kAutoFindingHint));

    auto* serial = new QGroupBox(tr8(kSerialGroup));
    auto* serialForm = new QFormLayout(serial);
    serialForm->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    serialForm->addRow(buddyLabel(kInterfaceLabel, InterfaceComboBox), InterfaceComboBox);
    serialForm->addRow(buddyLabel(kBaudRateLabel, BaudComboBox), BaudComboBox);
    serialForm->addRow(buddyLabel(kAddrLabel, AddrSpinEdit), AddrSpinEdit);
    serialForm->addRow(buddyLabel(kTimeoutLabel, TimeoutSpinEdit), TimeoutSpinEdit);
    serialForm->addRow(AutoFindingCheckBox);

    auto* gateway = new QGroupBox(tr8(kGatewayGroup));
    auto* gatewayForm = new QFormLayout(gateway);
    gatewayForm->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    gatewayForm->addRow(buddyLabel(kTCPPortLabel, TCPPortEdit), TCPPortEdit);

    auto* connection = new QWidget;
    auto* connectionLayout = new QVBoxLayout(connection);
    connectionLayout->addWidget(serial);
    connectionLayout->addWidget(gateway);
    // Not part of Exchange: this choice is saved in its own section by ExchangeReconnect.
    AutoReconnectCheckBox = new QCheckBox(QStringLiteral("&Reconnect automatically when the link is lost"));
    AutoReconnectCheckBox->setObjectName(QStringLiteral("AutoReconnectCheckBox"));
    AutoReconnectCheckBox->setToolTip(QStringLiteral("Try the same port or gateway every 2 s and resume reading when the unit answers"));
    connectionLayout->addWidget(AutoReconnectCheckBox);
    connectionLayout->addStretch();

    m_pages = new QTabWidget;
    m_pages->setObjectName(QStringLiteral("PageControl"));
    m_pages->addTab(general, tr8(kGeneralPage));
    m_pages->addTab(connection, tr8(kConnectionPage));
    m_pages->setCurrentIndex(1); // the Connection page until another one is shown

    OKBtn = new QPushButton(tr8(kOK));
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(tr8(kCancel));
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(OKBtn, QDialogButtonBox::AcceptRole);
    buttons->addButton(CancelBtn, QDialogButtonBox::RejectRole);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addWidget(buttons);
    // The dialog takes its layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The button box's own accepted() would close the dialog without applying; OK goes
    // through OKBtnClick only.
    connect(OKBtn, &QPushButton::clicked, this, &TSettingsForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(UseMaxReadErrorsCheckBox, &QCheckBox::clicked, this, &TSettingsForm::UseMaxReadErrorsCheckBoxClick);
    // A new interface swaps the offered baud rates through setBaudList.
    connect(InterfaceComboBox, &QComboBox::currentIndexChanged, this, &TSettingsForm::InterfaceComboBoxChange);

    setBaudList(0);
    FillControls();
}

int TSettingsForm::InterfaceIndex() const
{
    // currentIndex() is -1 when the combo has no current item; clamping to 0 keeps the result a
    // valid index into BaudLists.
    return std::max(0, InterfaceComboBox->currentIndex());
}

void TSettingsForm::SetInterfaceIndex(int index)
{
    // A changed index emits currentIndexChanged, which reloads the baud list through
    // InterfaceComboBoxChange.
    if (index >= 0 && index < InterfaceComboBox->count())
        InterfaceComboBox->setCurrentIndex(index);
}

int TSettingsForm::BaudRateValue() const
{
    bool ok = false;
    // " 9600 " gives 9600; "9600 bd" fails toInt and gives 0; "-1" also gives 0.
    const int rate = BaudRate.trimmed().toInt(&ok);
    return ok && rate > 0 ? rate : 0;
}

void TSettingsForm::SetReadTimer(QTimer* timer)
{
    m_readTimer = timer;
}

int TSettingsForm::ReadInterval() const
{
    // Once a timer is handed over, its interval is the value in force and m_readInterval is no
    // longer read.
    return m_readTimer != nullptr ? m_readTimer->interval() : m_readInterval;
}

void TSettingsForm::SetReadInterval(int ms)
{
    if (m_readTimer != nullptr)
        m_readTimer->setInterval(ms);
    else
        m_readInterval = ms;
}

void TSettingsForm::SetLockedQuery(std::function<bool()> locked)
{
    m_locked = std::move(locked);
}

void TSettingsForm::SetSettingsFileQuery(std::function<QString()> path)
{
    m_settingsFile = std::move(path);
}

void TSettingsForm::SetAutoFindingUnavailable(const QString& why)
{
    AutoFindingCheckBox->setEnabled(false);
    AutoFindingCheckBox->setToolTip(why);
}

bool TSettingsForm::locked() const
{
    // With no query set, the empty std::function tests false, so the dialog is never locked.
    return m_locked && m_locked();
}

void TSettingsForm::Exchange(SettingsStore& store)
{
    const bool loading = store.Reading();
    // Files are edited by hand and carried between benches, so a stored number is the user's
    // and is saved back as it stood. Only where the panel cannot run with it (a read timer of
    // 0 ms would poll the unit without pause, a negative or huge time-out breaks the link's
    // waits, an address above 31 does not fit the bus header and would reach another unit)
    // does the panel use the nearest value it can, without rewriting the stored one.
    auto kept = [&](const char* key, KeptNumber& stored, int inUse, auto usable) {
        // When saving, forSave decides what is written. When loading, the same value is the
        // fallback a missing key returns.
        const int v = store.ExchangeInteger(QString::fromLatin1(key), stored.forSave(inUse));
        // A save returns the value in use, so saving never changes the record.
        if (!loading)
            return inUse;
        // When loading, the usable value is the one put in force, and loaded keeps the stored
        // value beside it.
        const int used = usable(v, inUse);
        stored.loaded(v, used);
        return used;
    };
    // within pulls a stored value into the range: an address of 40 is used as 31, an address of 0
    // as 1.
    auto within = [](int min, int max) { return [=](int v, int) { return std::clamp(v, min, max); }; };
    // orInForce rejects an out-of-range value and keeps the current one: interface 5 keeps the
    // current index, and port 70000 keeps 502 on a first load.
    auto orInForce = [](int min, int max) { return [=](int v, int inForce) { return v >= min && v <= max ? v : inForce; }; };
    auto flag = [&](const char* key, bool value) { return store.ExchangeBool(QString::fromLatin1(key), value); };

    store.SetSection(QString::fromLatin1(kSection));
    // ReadInterval() is the fallback, so a missing key leaves the timer's interval (or 1000 ms) as
    // it is.
    const int interval = kept(kReadTimerKey, m_storedReadTimer, ReadInterval(), within(kMinReadTimer, kMaxReadTimer));
    if (loading)
        SetReadInterval(interval); // a save leaves a running timer alone
    // Any count is safe: 0 or less means the reads never stop.
    MaxReadErrors = store.ExchangeInteger(QString::fromLatin1(kMaxReadErrorsKey), MaxReadErrors);
    UseMaxReadErrors = flag(kUseMaxReadErrorsKey, UseMaxReadErrors);
    // The range comes from the combo: two items give 0..1.
    const int interface = kept(kInterfaceKey, m_storedInterface, InterfaceIndex(), orInForce(0, InterfaceComboBox->count() - 1));
    if (loading)
        SetInterfaceIndex(interface);
    // Kept as text exactly as stored, with no check here; BaudRateValue yields 0 for text that is
    // not a positive number.
    BaudRate = store.ExchangeString(QString::fromLatin1(kBaudRateKey), BaudRate);
    Addr = kept(kAddrKey, m_storedAddr, Addr, within(kMinAddr, kMaxAddr));
    Timeout = kept(kTimeoutKey, m_storedTimeout, Timeout, within(kMinTimeout, kMaxTimeout));
    TCPPort = kept(kTCPPortKey, m_storedTCPPort, TCPPort, orInForce(0, kMaxTCPPort));
    AutoFinding = flag(kAutoFindingKey, AutoFinding);
    ConnectAtStartup = flag(kConnectAtStartupKey, ConnectAtStartup);
    // The caption belongs to a settings file (one file per bench, say), never to the user's
    // own settings.
    if (store.HasIniFile())
        Header = store.ExchangeString(QString::fromLatin1(kHeaderKey), Header);
}

void TSettingsForm::ExchangeReconnect(SettingsStore& store)
{
    // Each exchange sets its own section first, so it does not matter in which order Exchange and
    // ExchangeReconnect run on one store.
    store.SetSection(QStringLiteral("Reconnect"));
    AutoReconnect = store.ExchangeBool(QStringLiteral("AutoReconnect"), AutoReconnect);
}

void TSettingsForm::ShowPage(int page)
{
    if (page >= 0 && page < m_pages->count())
        m_pages->setCurrentIndex(page);
}

int TSettingsForm::CurrentPage() const
{
    return m_pages->currentIndex();
}

void TSettingsForm::FillControls()
{
    const QString file = m_settingsFile ? m_settingsFile() : QString();
    setWindowTitle(file.isEmpty() ? tr8(kTitle) : tr8(kTitle) + tr8(kTitleFileSeparator) + file);
    // The lock is read only when the controls are filled; OKBtnClick checks it again at click
    // time.
    OKBtn->setEnabled(!locked());

    // setValue bounds the number to the field's range, so a stored interval of 50 shows as 100.
    ReadTimerSpinEdit->setValue(ReadInterval());
    MaxReadErrorsSpinEdit->setValue(MaxReadErrors);
    // A count of 0 or less never stops the reads, which the field (1 and up) cannot show: the
    // stop shows as off, which is what the panel does.
    UseMaxReadErrorsCheckBox->setChecked(UseMaxReadErrors && MaxReadErrors > 0);
    // setChecked does not emit clicked, so the rule that disables the count field must be applied
    // here by hand.
    applyStopAfterRule();
    CaptionEdit->setText(Header);
    ConnectAtStartupCheckBox->setChecked(ConnectAtStartup);
    AutoFindingCheckBox->setChecked(AutoFinding);
    AutoReconnectCheckBox->setChecked(AutoReconnect);
    // The edit text is set before the list is refilled; setBaudList keeps it.
    BaudComboBox->setEditText(BaudRate);
    TimeoutSpinEdit->setValue(Timeout);
    AddrSpinEdit->setValue(Addr);
    setBaudList(InterfaceIndex());
    TCPPortEdit->setText(QString::number(TCPPort));

    // Taken after setValue, so these hold the bounded values the fields show; OKBtnClick compares
    // the fields against them.
    m_shown.readTimer = ReadTimerSpinEdit->value();
    m_shown.maxReadErrors = MaxReadErrorsSpinEdit->value();
    m_shown.stop = UseMaxReadErrorsCheckBox->isChecked();
    m_shown.addr = AddrSpinEdit->value();
    m_shown.timeout = TimeoutSpinEdit->value();
}

int TSettingsForm::ShowSettings()
{
    FillControls();
    // Blocks until OK or Cancel and returns QDialog::Accepted or QDialog::Rejected.
    return exec();
}

QStringList TSettingsForm::CurrentBaudList() const
{
    QStringList items;
    for (int i = 0; i < BaudComboBox->count(); ++i)
        items += BaudComboBox->itemText(i);
    return items;
}

int TSettingsForm::PortFromText(const QString& text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    // "502" gives 502, while "70000" and "abc" give 0; 0 therefore also stands for text that is
    // not a port.
    return ok && port >= 0 && port <= kMaxTCPPort ? port : 0;
}

void TSettingsForm::OKBtnClick()
{
    if (locked())
        return; // the button is disabled then; a click that slips through changes nothing

    // Text typed into a spin box but not yet taken (focus still inside) counts too.
    for (QSpinBox* spin : {ReadTimerSpinEdit, MaxReadErrorsSpinEdit, AddrSpinEdit, TimeoutSpinEdit})
        spin->interpretText();

    // A field the user left alone may show a stored value pulled into its range; taking it
    // would change the stored value behind the user's back.
    auto changed = [](const QSpinBox* spin, int shown) { return spin->value() != shown; };
    // A stored interval of 0 runs as 100 and shows as 100; if the user leaves the field at 100,
    // the interval in force stays and the stored 0 is kept.
    if (changed(ReadTimerSpinEdit, m_shown.readTimer))
        SetReadInterval(ReadTimerSpinEdit->value());
    const bool stop = UseMaxReadErrorsCheckBox->isChecked();
    const bool stopChanged = stop != m_shown.stop;
    if (stopChanged)
        UseMaxReadErrors = stop;
    // Turning the stop on over a count that never stops takes the count the field shows.
    if (changed(MaxReadErrorsSpinEdit, m_shown.maxReadErrors) || (stopChanged && stop && MaxReadErrors <= 0))
        MaxReadErrors = MaxReadErrorsSpinEdit->value();
    const QString caption = CaptionEdit->text().trimmed();
    // The trimmed caption is written back to the field, so the field and Header hold the same
    // text.
    CaptionEdit->setText(caption);
    Header = caption;
    ConnectAtStartup = ConnectAtStartupCheckBox->isChecked();
    AutoFinding = AutoFindingCheckBox->isChecked();
    AutoReconnect = AutoReconnectCheckBox->isChecked();
    // On an editable combo this is the edit text, taken as typed, including text that is not a
    // number.
    BaudRate = BaudComboBox->currentText();
    if (changed(AddrSpinEdit, m_shown.addr))
        Addr = AddrSpinEdit->value();
    if (changed(TimeoutSpinEdit, m_shown.timeout))
        Timeout = TimeoutSpinEdit->value();
    // Unlike the spin fields, the port is always taken from its edit, and text that is not a port
    // becomes 0.
    TCPPort = PortFromText(TCPPortEdit->text());
    // Emitted before accept(), so receivers already see the new Header.
    emit titlesChanged();
    accept();
}

void TSettingsForm::UseMaxReadErrorsCheckBoxClick()
{
    applyStopAfterRule();
}

// The error count only means something while the stop is on: off, the field is disabled and
// takes the button face colour, so it reads as part of the background.
void TSettingsForm::applyStopAfterRule()
{
    const bool on = UseMaxReadErrorsCheckBox->isChecked();
    MaxReadErrorsSpinEdit->setEnabled(on);
    QPalette pal = MaxReadErrorsSpinEdit->palette();
    // The colour comes from the dialog's palette, so the field follows the dialog's style when it
    // turns on or off.
    pal.setColor(QPalette::Base, palette().color(on ? QPalette::Base : QPalette::Button));
    MaxReadErrorsSpinEdit->setPalette(pal);
}

void TSettingsForm::InterfaceComboBoxChange(int index)
{
    setBaudList(index);
}

// Replaces the offered rates; the rate in the edit stays whatever it was.
void TSettingsForm::setBaudList(int interfaceIndex)
{
    // Ignores -1, which the combo reports when it has no current item, and any index past the end
    // of BaudLists.
    if (interfaceIndex < 0 || interfaceIndex >= BaudLists.size())
        return;
    const QString text = BaudComboBox->currentText();
    // Stops clear() and addItems() from emitting index and text changes while the list is rebuilt;
    // the blocker releases the signals when the function returns.
    const QSignalBlocker block(BaudComboBox);
    BaudComboBox->clear();
    BaudComboBox->addItems(FromCommaText(BaudLists.at(interfaceIndex)));
    // clear() also empties the edit, so the rate noted before the rebuild is put back.
    BaudComboBox->setEditText(text);
}
