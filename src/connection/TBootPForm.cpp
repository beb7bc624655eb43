/*
 * Builds the BootP window and, while it listens, answers the unit through a BootpResponder that is
 * fed one readable datagram at a time by a socket notifier. Listen checks all four fields, builds
 * the responder on the ports from SetPorts and opens it; only a responder that opened is kept, and
 * while one is held the window counts as listening. Each readable signal runs one responder step,
 * and a step that returns false ends listening just as Stop does. While listening the fields,
 * Listen and Close are disabled and Esc and closing the window are refused, so the configuration
 * cannot change under a running responder.
 */
#include "TBootPForm.h"

#include "Buttons.h"

#include "SettingsStore.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QVBoxLayout>

const QString TBootPForm::kTitle = QStringLiteral("BootP configuration");

namespace {
const QString kListening = QStringLiteral("Listening...");
const QString kStopped = QStringLiteral("...Stop");
// Example values for a first run: a unit address and its gateway in one private network.
const QString kDefaultIp = QStringLiteral("192.168.1.100");
const QString kDefaultMask = QStringLiteral("255.255.0.0");
const QString kDefaultGate = QStringLiteral("192.168.1.1");
const QString kDefaultMac = QStringLiteral("02:00:5E:0A:7C:6D");

// Makes a line edit with its object name, starting text and tooltip, owned by the dialog.
QLineEdit* edit(const QString& name, const QString& text, const QString& hint, QWidget* parent)
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    e->setToolTip(hint);
    return e;
}

QPushButton* button(const QString& name, const QString& caption, const QString& hint, QWidget* parent)
{
    return ui::namedButton(name, caption, hint, parent);
}
} // namespace

TBootPForm::TBootPForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("BootPForm"));
    setWindowTitle(kTitle);
    // No close box: the window is left with its Close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    // The fields start with example values; reading settings through Exchange may replace them.
    MACEdit = edit(QStringLiteral("MACEdit"), kDefaultMac, QStringLiteral("The unit's MAC address, six hexadecimal fields, e.g. 02:00:5E:0A:7C:6D"), this);
    IPEdit = edit(QStringLiteral("IPEdit"), kDefaultIp, QStringLiteral("The IP address the unit is to take"), this);
    MaskEdit = edit(QStringLiteral("MaskEdit"), kDefaultMask, QStringLiteral("The unit's subnet mask"), this);
    GateEdit = edit(QStringLiteral("GateEdit"), kDefaultGate, QStringLiteral("The unit's default gateway (router)"), this);
    ListenBtn = button(QStringLiteral("ListenBtn"), QStringLiteral("&Listen"), QStringLiteral("Answer the unit's BOOTP requests"), this);
    StopBtn = button(QStringLiteral("StopBtn"), QStringLiteral("&Stop"), QStringLiteral("Stop answering"), this);
    ClearBtn = button(QStringLiteral("ClearBtn"), QStringLiteral("&Clear"), QStringLiteral("Clear the log"), this);
    CloseBtn = button(QStringLiteral("CloseBtn"), QStringLiteral("Close"), QStringLiteral("Close this window"), this);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setMinimumSize(420, 220);

    // The MAC field sits in its own form above the IP group; each label's & letter gives an Alt
    // shortcut that moves the focus to its buddy field.
    auto* macForm = new QFormLayout;
    auto* macLabel = new QLabel(QStringLiteral("Unit M&AC address"), this);
    macLabel->setBuddy(MACEdit);
    macForm->addRow(macLabel, MACEdit);
    auto* group = new QGroupBox(QStringLiteral("Unit IP configuration"), this);
    group->setObjectName(QStringLiteral("IPGroupBox"));
    auto* ipForm = new QFormLayout(group);
    for (auto [text, field] : {std::pair{QStringLiteral("&IP address"), IPEdit},
                               std::pair{QStringLiteral("Subnet &mask"), MaskEdit},
                               std::pair{QStringLiteral("Default &gateway"), GateEdit}}) {
        auto* label = new QLabel(text, group);
        label->setBuddy(field);
        ipForm->addRow(label, field);
    }
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {ListenBtn, StopBtn, ClearBtn})
        buttons->addWidget(b);
    // The stretch pushes Close to the right, away from Listen, Stop and Clear.
    buttons->addStretch(1);
    buttons->addWidget(CloseBtn);
    auto* column = new QVBoxLayout(this);
    column->addLayout(macForm);
    column->addWidget(group);
    column->addLayout(buttons);
    // Stretch factor 1 gives the log all of the spare height.
    column->addWidget(Memo, 1);

    connect(ListenBtn, &QPushButton::clicked, this, &TBootPForm::ListenBtnClick);
    connect(StopBtn, &QPushButton::clicked, this, &TBootPForm::StopBtnClick);
    connect(ClearBtn, &QPushButton::clicked, this, &TBootPForm::ClearBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
    // The window starts idle: Stop is disabled and the other controls are enabled.
    setListeningState(false);
}

TBootPForm::~TBootPForm() = default;

// One call both saves and loads: each field's text goes to ExchangeString, and the returned
// strings are written back to the fields only when the store is reading.
void TBootPForm::Exchange(SettingsStore& store)
{
    store.SetSection(QStringLiteral("BootP"));
    const QString ip = store.ExchangeString(QStringLiteral("IP"), IPEdit->text());
    const QString mask = store.ExchangeString(QStringLiteral("Mask"), MaskEdit->text());
    const QString gate = store.ExchangeString(QStringLiteral("Gate"), GateEdit->text());
    const QString mac = store.ExchangeString(QStringLiteral("MAC"), MACEdit->text());
    if (store.Reading()) {
        IPEdit->setText(ip);
        MaskEdit->setText(mask);
        GateEdit->setText(gate);
        MACEdit->setText(mac);
    }
}

QStringList TBootPForm::LogLines() const
{
    const QString text = Memo->toPlainText();
    // An empty log yields an empty list, because splitting an empty QString would yield one empty
    // line.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void TBootPForm::log(const QStringList& lines)
{
    for (const QString& line : lines)
        Memo->appendPlainText(line);
    // Keeps the newest line in view after each append.
    Memo->verticalScrollBar()->setValue(Memo->verticalScrollBar()->maximum());
}

void TBootPForm::setListeningState(bool listening)
{
    // Stop is usable only while listening; Listen, Close and the four fields only while not.
    StopBtn->setEnabled(listening);
    for (QWidget* w : std::initializer_list<QWidget*>{ListenBtn, CloseBtn, MACEdit, IPEdit, MaskEdit, GateEdit})
        w->setEnabled(!listening);
}

void TBootPForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The button state is brought up to date on every showing, and the host identity lines are
    // appended each time.
    setListeningState(IsListening());
    log(hostIdentityLines());
}

void TBootPForm::ListenBtnClick()
{
    // A second Listen while a responder runs does nothing.
    if (IsListening())
        return;
    Memo->clear();
    // A unit must never be handed an address the user did not type: a text that is not an
    // address stops here, naming the field.
    const auto mac = bootp::macFromText(MACEdit->text());
    const auto ip = bootp::addressFromText(IPEdit->text());
    const auto mask = bootp::addressFromText(MaskEdit->text());
    const auto gate = bootp::addressFromText(GateEdit->text());
    // Every bad field is collected before anything is reported, so one attempt names all of them,
    // and nothing is opened while any field is wrong.
    QStringList wrong;
    if (!mac)
        wrong << QStringLiteral("MAC address '%1' is not six hexadecimal fields (like 02:00:5E:0A:7C:6D)").arg(MACEdit->text());
    for (auto [name, text, value] : {std::tuple{QStringLiteral("IP address"), IPEdit->text(), ip.has_value()},
                                     std::tuple{QStringLiteral("Subnet mask"), MaskEdit->text(), mask.has_value()},
                                     std::tuple{QStringLiteral("Default gateway"), GateEdit->text(), gate.has_value()}}) {
        if (!value)
            wrong << QStringLiteral("%1 '%2' is not four decimal fields 0..255 (like 192.168.1.100)").arg(name, text);
    }
    if (!wrong.isEmpty()) {
        log(wrong);
        log(QStringLiteral("Not listening: correct the field above"));
        return;
    }

    // The responder stays local until open succeeds, so a failed open leaves IsListening false and
    // nothing to clean up.
    auto responder = std::make_unique<BootpResponder>(m_ports);
    responder->setConfiguration(*mac, {*ip, *mask, *gate}, IPEdit->text(), MaskEdit->text(), GateEdit->text());
    // The controls are locked before open runs and unlocked again if it fails.
    setListeningState(true);
    log(kListening);
    QStringList lines;
    if (!responder->open(&lines)) {
        log(lines);
        log(kStopped);
        setListeningState(false);
        return;
    }
    log(lines);
    m_responder = std::move(responder);
    // The notifier watches the responder's socket and calls onReadable whenever a datagram can be
    // read.
    m_notifier = new QSocketNotifier(m_responder->socket(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TBootPForm::onReadable);
}

void TBootPForm::onReadable()
{
    // Guards against a notifier signal arriving after listening has stopped.
    if (!m_responder)
        return;
    QStringList lines;
    // Handles one step and logs its lines; a false return ends listening.
    const bool goOn = m_responder->step(0, &lines);
    log(lines);
    if (!goOn)
        stopListening();
}

void TBootPForm::StopBtnClick()
{
    stopListening();
}

void TBootPForm::stopListening()
{
    // Does nothing when not listening, so Stop and a step that ends listening can both call it.
    if (!m_responder)
        return;
    delete m_notifier; // before the socket it watches goes
    m_notifier = nullptr;
    m_responder.reset();
    log(kStopped);
    setListeningState(false);
}

void TBootPForm::ClearBtnClick()
{
    // While listening, the Listening line is put back so the cleared log still shows the state.
    Memo->clear();
    if (IsListening())
        log(kListening);
}

void TBootPForm::reject()
{
    // While listening, Esc and the window manager's close are ignored; only Stop ends it.
    if (!IsListening())
        QDialog::reject();
}

void TBootPForm::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open while the responder runs.
    if (IsListening())
        event->ignore();
    else
        QDialog::closeEvent(event);
}
