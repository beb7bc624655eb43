/*
 * A modal service dialog for the unit, with tabs for the host and heartbeat timeouts, the firmware
 * checksum, self-test diagnostics, averaged readings of one parameter channel with an optional
 * repeat, configuration flags, warnings from the status history and a raw command console. Every
 * exchange goes through the session. read16 turns two-byte replies into values and treats failed
 * or short replies as giving no value. Service-channel commands are preceded by the access code,
 * and protected settings are sent only once technician access is granted. A QPointer is checked
 * after exchanges before any widget is touched.
 */
#include "TTechKRNForm.h"

#include "Beep.h"
#include "CDXP.h"
#include "CDevice.h"
#include "Commands.h"
#include "ConsoleText.h"
#include "LinkStatus.h"
#include "TPsw.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtEndian>

const QString TTechKRNForm::kCaption = QStringLiteral("Technical");
const QString TTechKRNForm::kProtectedCaption = QStringLiteral("Protected settings");

// Fixed width, so the values line up in the memo; the seventh has always been one shorter.
const QStringList TTechKRNForm::kDiagnosticNames = {
    QStringLiteral("forward power  "), QStringLiteral("reflected power"), QStringLiteral("inverter power "),
    QStringLiteral("fast I         "), QStringLiteral("PAED           "), QStringLiteral("bus sample     "),
    QStringLiteral("10V reference "),  QStringLiteral("ground         "), QStringLiteral("I inverter     "),
    QStringLiteral("V inverter     "), QStringLiteral("dissipation    "), QStringLiteral("+15V supply    "),
    QStringLiteral("10V reference  "), QStringLiteral("+30V supply    "), QStringLiteral("-15V supply    "),
    QStringLiteral("user setpoint  "),
};

// Shown when the dialog opens and again by ResetDiagBtnClick.
const QStringList TTechKRNForm::kInstructions = {
    QStringLiteral("To run diagnostic procedure:"),
    QStringLiteral("- turn circuit breaker off"),
    QStringLiteral("- remove RF output cover"),
    QStringLiteral("- remove load cable"),
    QStringLiteral("- reinstall RF output cover 180 degrees rotated"),
    QStringLiteral("- turn circuit breaker on"),
    QStringLiteral("- enable interlock"),
    QStringLiteral("- RF must be off or disabled"),
    QStringLiteral("- press and hold Display Mode button for a minimum"),
    QStringLiteral("     5 seconds to initiate the test"),
    QStringLiteral("- wait for PASS or FAIL message"),
    QStringLiteral("- click 'Diagnostic' button"),
};

namespace {

const QString kNotImplemented = QStringLiteral("Diagnostic command not implemented");
const QString kNotAvailable = QStringLiteral("Diagnostic data not available");
const QString kNoWarnings = QStringLiteral("No warnings");
const QString kProtectedGranted = QStringLiteral("Protected Settings ");
const QString kProtectedDenied = QStringLiteral("Protected Settings disabled");


// A status bit and its text. ListWarnings shows the host's time for each bit that has one.
struct Warning {
    int bit;
    const char* text;
};
constexpr Warning kWarnings[] = {
    {0, "Power failure"},
    {1, "Unassigned interrupt"},
    {8, "Divide error"},
    {9, "Software in single step"},
    {10, "Software breakpoint"},
    {11, "Software overflow"},
    {12, "Software bound exception"},
    {13, "Software Undefined opcode"},
    {14, "Software Escape opcode"},
    {15, "Software FPP exception"},
};

// Configuration flags: bit of the status word's third byte for each box.
constexpr int kFixedBit = 0, kScaledBit = 1, kWideBit = 2, kH2oBit = 3, kDiagBit = 4, kDigitalBit = 6,
              kContinuousBit = 7;

// Two bytes, low byte first; for example, 300 gives 2C 01.
QByteArray le16(int v)
{
    QByteArray b(2, Qt::Uninitialized);
    qToLittleEndian(static_cast<quint16>(v), b.data());
    return b;
}

QByteArray flagByte(bool on) { return QByteArray(1, on ? 1 : 0); }

// Moves the caret to the first character, so that the view of new text starts at its top.
void caretToStart(QPlainTextEdit* m)
{
    QTextCursor c = m->textCursor();
    c.movePosition(QTextCursor::Start);
    m->setTextCursor(c);
}

} // namespace

TTechKRNForm::TTechKRNForm(CDXP& session, ToolsHost host, QWidget* parent)
    : QDialog(parent), m_session(session), m_host(std::move(host))
{
    setObjectName(QStringLiteral("TechKRNForm"));
    setWindowTitle(kCaption);
    setModal(true);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    buildTimeouts();
    buildDiagnostics();
    buildConfiguration();
    buildWarnings();
    buildConsole();
    auto* column = new QVBoxLayout(this);
    column->addWidget(PageControl1);

    RepeatTimer = new QTimer(this);
    RepeatTimer->setObjectName(QStringLiteral("RepeatTimer"));
    connect(RepeatTimer, &QTimer::timeout, this, [this] {
        // A tick while the previous reading still waits on the link is dropped.
        if (!m_reading)
            ReadADC();
    });
    // The configuration flags are read from the unit each time their tab becomes current.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (PageControl1->widget(index) == QJTab)
            RefreshFlags();
    });
    // The link's own text of each command as it finishes, for the console's error line.
    connect(&m_session, &CDXP::commandFinished, this, [this](int command, int, const QString& text) {
        // ExecuteBtnClick sets m_lastFinished to -1 before its command, so only that command's own
        // text can be shown.
        m_lastFinished = command;
        m_lastLinkText = text;
    });
    Memo1->setPlainText(kInstructions.join(QLatin1Char('\n')));
    resize(640, 440);
}

TTechKRNForm::~TTechKRNForm() = default;

void TTechKRNForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a show made by the program runs FormShow and its exchanges with the unit; a spontaneous
    // one from the window system does not.
    if (!event->spontaneous())
        FormShow();
}

void TTechKRNForm::hideEvent(QHideEvent* event)
{
    // The repeat is stopped when the dialog hides, so the timer does not go on reading behind it.
    stopRepeat();
    QDialog::hideEvent(event);
}

void TTechKRNForm::stopRepeat()
{
    RepeatBtn->setChecked(false);
    RepeatTimer->stop();
}

// Resets the dialog on every show: the instructions, the first tab, the heartbeat group (only when
// the host has output control), the repeat off and the protected-settings title. It then reads the
// host timeout and one parameter reading, and lists the warnings when that tab is visible.
void TTechKRNForm::FormShow()
{
    QPointer<TTechKRNForm> self(this);
    Memo1->setPlainText(kInstructions.join(QLatin1Char('\n')));
    PageControl1->setCurrentWidget(GenTab);
    HBGroupBox->setVisible(m_host.hasOutputControl());
    stopRepeat();
    showProtectedAccess();
    ReadHostTimeoutBtnClick();
    if (!self)
        return;
    ReadADC();
    if (!self)
        return;
    if (PageControl1->isTabVisible(PageControl1->indexOf(SWWTab)))
        ListWarnings();
}

// Returns the first two reply bytes, low byte first, as a signed or an unsigned value; for
// example, bytes 34 12 give 4660. A failed status or a reply of under two bytes gives no value,
// and outside demo mode a short reply is reported to the session as a read failure.
std::optional<int> TTechKRNForm::read16(int command, const QByteArray& request, bool isSigned)
{
    const CommandReply r = m_session.Command(command, request);
    if (r.status != 0)
        return std::nullopt;
    if (r.size() < 2) {
        if (m_session.Demo)
            return std::nullopt; // nothing is sent in demo mode: nothing new to show
        // Shown and counted like a failed exchange, not taken as a value of 0.
        m_session.ReportFailure(command, LinkStatus::ReadFailed, QStringLiteral("Short reply: %1 of 2 bytes").arg(r.size()));
        return std::nullopt;
    }
    const int raw = r.at(0) | (r.at(1) << 8);
    return isSigned ? static_cast<qint16>(raw) : raw;
}

void TTechKRNForm::ReadHostTimeoutBtnClick()
{
    m_host.clearError();
    // The box shows ten times the unit's value; a reply of 25 shows 250.
    if (const auto v = read16(Cmd::ReadHostTimeout, {}, true))
        HostTimeoutSpinEdit->setValue(*v * 10);
}

void TTechKRNForm::SetHostTimeoutBtnClick()
{
    m_host.clearError();
    // Integer division: 255 sends 25, which reads back as 250.
    m_session.Command(Cmd::SetHostTimeout, le16(HostTimeoutSpinEdit->value() / 10));
}

void TTechKRNForm::HBReadBtnClick()
{
    m_host.clearError();
    QPointer<TTechKRNForm> self(this);
    // The three ports are read in turn, and the loop stops if the dialog is gone. A port whose
    // read fails keeps its old text.
    QLineEdit* edits[3] = {HB0Edit, HB1Edit, HB2Edit};
    for (int port = 0; port < 3 && self; ++port)
        if (const auto v = read16(Cmd::ReadHeartbeatTimeout, QByteArray(1, static_cast<char>(port)), true); v && self)
            edits[port]->setText(QString::number(*v));
}

void TTechKRNForm::HBSetBtnClick()
{
    m_host.clearError();
    m_session.Command(Cmd::SetHeartbeatTimeout, le16(HBSpinEdit->value()));
}

void TTechKRNForm::ReqCSClick()
{
    m_host.clearError();
    // Read unsigned and shown as four upper-case hex digits; 4660 shows 0x1234.
    if (const auto v = read16(Cmd::ReadFirmwareChecksum, {}, false))
        CSum->setText(QStringLiteral("0x") + QStringLiteral("%1").arg(*v, 4, 16, QLatin1Char('0')).toUpper());
}

void TTechKRNForm::DiagBtnClick()
{
    m_host.clearError();
    Memo1->clear();
    const CommandReply r = m_session.Command(Cmd::ReadDiagnostics);
    QStringList lines;
    // The reply holds 16 groups of three bytes: a fail flag, then the value, low byte first; group
    // 2 uses bytes 6, 7 and 8. A reply of fewer than 48 bytes is treated as not implemented, and
    // all-zero values are shown as not available.
    if (r.size() < 48) {
        lines << kNotImplemented;
        ui::Beep();
    } else {
        bool anyValue = false;
        for (int i = 0; i < 16; ++i)
            anyValue = anyValue || r.at(3 * i + 1) != 0 || r.at(3 * i + 2) != 0;
        if (!anyValue) {
            lines << kNotAvailable;
        } else {
            for (int i = 0; i < 16; ++i) {
                const int value = r.at(3 * i + 1) | (r.at(3 * i + 2) << 8);
                lines << kDiagnosticNames[i] + QLatin1Char('\t') + QString::number(value) + QLatin1Char('\t')
                        + (r.at(3 * i) != 0 ? QStringLiteral("Fail") : QStringLiteral("Pass"));
            }
        }
    }
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    caretToStart(Memo1);
}

void TTechKRNForm::ResetDiagBtnClick()
{
    Memo1->setPlainText(kInstructions.join(QLatin1Char('\n')));
}

void TTechKRNForm::sendAccessCode()
{
    m_host.clearError();
    // Sends the four bytes of the service access code, and nothing else.
    m_session.Command(Cmd::ServiceAccess, QByteArray(Cmd::kServiceAccessCode, 4));
}

// Averages n readings of the selected channel, truncating toward zero. Positions above 7 skip two
// channel numbers: position 8 reads channel 10. m_reading makes timer ticks that arrive during the
// reading do nothing.
void TTechKRNForm::ReadADC()
{
    const int position = SelADC->currentIndex();
    if (position < 0)
        return;
    // The averaging count is held to 1..99, and the box is corrected when it lies outside. 99
    // signed 16-bit values sum well within 32 bits.
    const int n = std::clamp(AverSpinEdit->value(), 1, 99);
    if (AverSpinEdit->value() != n)
        AverSpinEdit->setValue(n);
    const int channel = position + (position > 7 ? 2 : 0);
    QPointer<TTechKRNForm> self(this);
    m_reading = true;
    qint32 sum = 0;
    bool failed = false;
    // For example, 25 readings send the code before readings 0, 10 and 20.
    for (int i = 0; i < n; ++i) {
        // The unit closes its service channel again after a while: the code goes before
        // every tenth reading.
        if (i % 10 == 0)
            sendAccessCode();
        const auto v = read16(Cmd::ReadParameter, QByteArray(1, static_cast<char>(channel)), true);
        if (!self)
            return;
        if (!v)
            failed = true;
        else
            sum += *v;
    }
    m_reading = false;
    // A failed reading leaves the last good average standing rather than one made partly of
    // readings that never came.
    if (!failed)
        ADCVal->setText(QString::number(sum / n));
}

// Unchecking stops the timer. Checking takes one reading at once, then starts the timer at the
// host's read interval.
void TTechKRNForm::RepeatBtnClick()
{
    if (!RepeatBtn->isChecked()) {
        RepeatTimer->stop();
        return;
    }
    QPointer<TTechKRNForm> self(this);
    ReadADC();
    // If the dialog is gone, or the button was released while the reading ran, no timer is
    // started.
    if (!self || !RepeatBtn->isChecked())
        return;
    RepeatTimer->setInterval(m_host.readInterval());
    RepeatTimer->start();
}

// The flags are the third byte of the status reply, and each box shows one bit; for example, 0x41
// ticks the Fixed and Digital boxes (bits 0 and 6). A failed or short read keeps m_flags as it
// was. Outside demo mode, a short reply is reported to the session.
void TTechKRNForm::RefreshFlags()
{
    const CommandReply r = m_session.Command(Cmd::ReadStatus);
    if (r.status == 0 && r.size() >= 3)
        m_flags = r.at(2);
    else if (r.status == 0 && !m_session.Demo)
        m_session.ReportFailure(Cmd::ReadStatus, LinkStatus::ReadFailed,
                                QStringLiteral("Short reply: %1 of 4 bytes").arg(r.size()));
    // On a failed read the boxes go back to what was last read, so a click that was not
    // carried out does not stay ticked.
    const std::pair<QCheckBox*, int> boxes[] = {{FFreq, kFixedBit}, {ScSP, kScaledBit}, {Wide, kWideBit},
                                                {H2O, kH2oBit}, {Diag, kDiagBit}, {DigitalFreq, kDigitalBit},
                                                {ContTuning, kContinuousBit}};
    for (const auto& [box, bit] : boxes)
        box->setChecked((m_flags >> bit) & 1);
}

// Access 1 enables the panel under the granted title, and 0 disables it. Any other value enables
// it under the plain caption.
void TTechKRNForm::showProtectedAccess()
{
    const int access = TechnicianAccess();
    ProtectedPanel->setEnabled(access != 0);
    ProtectedPanel->setTitle(access == 1 ? kProtectedGranted : access == 0 ? kProtectedDenied : kProtectedCaption);
}

// When access is undecided (-1), the technician is asked. With access 1, the code is sent, then
// the box's command with its new state: ScSP, ContTuning, or otherwise the low-bus-fault command;
// a change to ScSP also makes the host reconfigure from the unit. Without access, LowBusFlt is
// flipped back here. ScSP and ContTuning are set from the re-read flags in either case.
void TTechKRNForm::ProtectedClick(QCheckBox* box)
{
    QPointer<TTechKRNForm> self(this);
    int access = TechnicianAccess();
    if (access == -1)
        access = AskTechnicianAccess(this);
    if (!self)
        return;
    showProtectedAccess();
    if (access == 1) {
        sendAccessCode();
        const int command = box == ScSP ? Cmd::SetScaledSetpoint
                          : box == ContTuning ? Cmd::SetContinuousTuning : Cmd::SetLowBusFaultInactive;
        m_session.Command(command, flagByte(box->isChecked()));
        if (!self)
            return;
        if (box == ScSP)
            m_host.configureFromUnit();
    } else if (box == LowBusFlt) {
        // Not read back from the unit: a change that was not sent is taken back here.
        box->setChecked(!box->isChecked());
    }
    if (self && (box == ScSP || box == ContTuning))
        RefreshFlags();
}

// Sent after the access code, with no access check. The flags are then re-read, so the box shows
// the unit's state.
void TTechKRNForm::DigitalFreqClick()
{
    QPointer<TTechKRNForm> self(this);
    sendAccessCode();
    m_session.Command(Cmd::SetDigitalFrequencyDisplay, flagByte(DigitalFreq->isChecked()));
    if (self)
        RefreshFlags();
}

// Only bits with a valid time are listed, each in the local short format. If none has one, the tab
// shows "No warnings".
void TTechKRNForm::ListWarnings()
{
    QStringList lines;
    const QLocale locale = QLocale::system();
    for (const Warning& w : kWarnings) {
        const QDateTime seen = m_host.statusBitTime(w.bit);
        if (seen.isValid())
            lines << QLatin1String(w.text) + QStringLiteral(": ") + locale.toString(seen.toLocalTime(), QLocale::ShortFormat);
    }
    MemoInfo->setPlainText(lines.isEmpty() ? kNoWarnings : lines.join(QLatin1Char('\n')));
    caretToStart(MemoInfo);
}

// Parses the command number and the request bytes; on a parse error, the error is shown and
// nothing is sent. The write count is updated only when there are bytes to send. A negative status
// shows the link's own text when it belongs to this command, and otherwise the LinkStatus text.
// Zero shows OK, and a positive status shows the device's text for it.
void TTechKRNForm::ExecuteBtnClick()
{
    m_host.clearError();
    const auto command = console::commandNumber(CmdEdit->text());
    if (!command) {
        ErrorText->setText(console::notACommandText(CmdEdit->text()));
        return;
    }
    const console::Request request = console::requestBytes(WriteEdit->text());
    if (!request.error.isEmpty()) {
        ErrorText->setText(request.error);
        return;
    }
    if (!request.bytes.isEmpty())
        WrBytesText->setText(QString::number(request.bytes.size()));
    QPointer<TTechKRNForm> self(this);
    m_lastFinished = -1;
    const CommandReply r = m_session.Command(*command, request.bytes);
    if (!self)
        return;
    ReadMemo->clear();
    RdBytesText->setText(QString::number(r.size()));
    ReadMemo->setPlainText(console::replyText(r.data));
    if (r.status < 0)
        ErrorText->setText(m_lastFinished == *command && !m_lastLinkText.isEmpty() ? m_lastLinkText
                                                                                   : LinkStatus::text(r.status));
    else if (r.status == 0)
        ErrorText->setText(QStringLiteral("OK"));
    else
        ErrorText->setText(CDevice::CsrText(r.status));
}
