/*
 * Builds the Info tab and fills its read-only memo when the operator asks. Each of the three
 * button handlers calls begin to clear the session error and the memo and to set the title. It
 * then reads the unit one command at a time through UnitReads, appends one line per value and
 * leaves through end, which scrolls back to the top and passes a negative status on. A failed read
 * stops the handler at that step and keeps the lines already written. replyText turns the
 * fixed-width reply fields into text.
 */
#include "InfoPage.h"
#include "SpeedButton.h"

#include "CDXP.h"
#include "CDevice.h"
#include "Commands.h"
#include "Numbers.h"
#include "ReplyLayout.h"
#include "UnitReads.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// count reply bytes from offset as characters; a zero byte ends the text.
QString replyText(const CommandReply& reply, int offset, int count)
{
    // mid stops at the reply's end, so a short reply gives fewer characters. A negative count,
    // which mid would take as "to the end", is raised to 0 and gives an empty string.
    QByteArray bytes = reply.data.mid(offset, std::max(0, count));
    const qsizetype zero = bytes.indexOf('\0');
    // Text stops at the first zero: bytes "AB\0CD" with count 5 give "AB".
    if (zero >= 0)
        bytes.truncate(zero);
    // Latin-1 maps each byte to one character, so no byte fails to decode.
    return QString::fromLatin1(bytes);
}

} // namespace

InfoPage::InfoPage(CDXP& session, QWidget* parent)
    : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("InfoTab"));
    auto* column = new QVBoxLayout(this);
    InfoLabel = new QLabel(QStringLiteral("None"), this);
    InfoLabel->setObjectName(QStringLiteral("InfoLabel"));
    QFont bold = InfoLabel->font();
    bold.setBold(true);
    InfoLabel->setFont(bold);
    column->addWidget(InfoLabel);
    MemoInfo = new QPlainTextEdit(this);
    MemoInfo->setObjectName(QStringLiteral("MemoInfo"));
    MemoInfo->setReadOnly(true);
    MemoInfo->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoInfo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Stretch 1 gives the memo all spare height of the tab.
    column->addWidget(MemoInfo, 1);
    auto* buttons = new QHBoxLayout;
    ShowPINBtn = speedButton(QStringLiteral("ShowPINBtn"), QStringLiteral("Configuration"), QStringLiteral("Shows configuration information"), this, QSize(80, 26));
    ShowTotalsBtn = speedButton(QStringLiteral("ShowTotalsBtn"), QStringLiteral("Statistics"), QStringLiteral("Shows KRN life time statistics"), this, QSize(80, 26));
    FaultReadButton = speedButton(QStringLiteral("FaultReadButton"), QStringLiteral("Faults"), QStringLiteral("Read fault status of KRN"), this, QSize(80, 26));
    InfoHelpLabel = new QLabel(QStringLiteral("Click the button to update"), this);
    InfoHelpLabel->setObjectName(QStringLiteral("InfoHelpLabel"));
    buttons->addWidget(ShowPINBtn);
    buttons->addWidget(ShowTotalsBtn);
    buttons->addWidget(FaultReadButton);
    // The help label takes what is left of the button row's width.
    buttons->addWidget(InfoHelpLabel, 1);
    column->addLayout(buttons);

    // Each click re-runs its read from the start; the returned status is dropped by the
    // connection.
    connect(ShowPINBtn, &QToolButton::clicked, this, &InfoPage::ShowConfiguration);
    connect(ShowTotalsBtn, &QToolButton::clicked, this, &InfoPage::ShowStatistics);
    connect(FaultReadButton, &QToolButton::clicked, this, &InfoPage::ShowFaults);
}

// Maps a fault-history byte to its caption. ShowFaults never passes 0, and any code outside 1 to 4
// reads "Undefined fault".
QString InfoPage::FaultText(int code)
{
    switch (code) {
    case 1: return QStringLiteral("Over temperature");
    case 2: return QStringLiteral("Line fault");
    case 3: return QStringLiteral("RF enable w/o interlock");
    case 4: return QStringLiteral("Device Net time-out");
    default: return QStringLiteral("Undefined fault");
    }
}

void InfoPage::begin(const QString& title)
{
    m_session.ClearError();
    MemoInfo->clear();
    InfoLabel->setText(title);
    // repaint draws the title at once, before the reads that follow hold this thread.
    InfoLabel->repaint();
}

int InfoPage::end(int status)
{
    QTextCursor c = MemoInfo->textCursor();
    c.movePosition(QTextCursor::Start);
    MemoInfo->setTextCursor(c);
    // Moving the cursor to the start shows the first lines. Only a negative status is passed on,
    // so a positive status from a read counts as success.
    return status < 0 ? status : 0;
}

void InfoPage::line(const QString& text)
{
    MemoInfo->appendPlainText(text);
}

int InfoPage::ShowConfiguration()
{
    begin(QStringLiteral("Configuration"));
    CommandReply r;
    int status = UnitReads::Checked(m_session, Cmd::ReadUnitName, 0, &r);
    if (status < 0)
        return end(status);
    // The whole reply is taken as text, up to its first zero byte.
    line(QStringLiteral("Unit Type=") + replyText(r, 0, r.size()));
    if ((status = UnitReads::Checked(m_session, Cmd::ReadUnitSize, 0, &r)) < 0)
        return end(status);
    line(QStringLiteral("Unit Size=") + replyText(r, 0, r.size()));
    if ((status = UnitReads::Checked(m_session, Cmd::ReadSerialNumber, 0, &r)) < 0)
        return end(status);
    // Any other length than 4, or 0: the unit has no serial number to tell.
    if (r.size() == 4 && UnitReads::Value(r, 0, 4, false) != 0)
        line(QStringLiteral("Serial Number=") + QString::number(UnitReads::Value(r, 0, 4, false)));
    if ((status = UnitReads::Checked(m_session, Cmd::ReadSoftwarePartNumber, 0, &r)) < 0)
        return end(status);
    // The software fields have fixed widths: seven bytes for the part number, three for the
    // revision and 32 for the ID.
    line(QStringLiteral("SW Part Number=") + replyText(r, 0, 7));
    if ((status = UnitReads::Checked(m_session, Cmd::ReadSoftwareRevision, 0, &r)) < 0)
        return end(status);
    line(QStringLiteral("SW Revision Level=") + replyText(r, 0, 3));
    if ((status = UnitReads::Checked(m_session, Cmd::ReadSoftwareId, 0, &r)) < 0)
        return end(status);
    line(QStringLiteral("SW ID=") + replyText(r, 0, 32));
    // The MAC ID decides whether the DeviceNet lines follow, so it must have arrived.
    if ((status = UnitReads::Checked(m_session, Cmd::ReadDnMacId, 1, &r)) < 0)
        return end(status);
    const int mac = r.at(0);
    // The MAC ID line appears only for a one-byte reply. 255 prints "none" and also skips the
    // DeviceNet lines below, while 99 prints "n/a".
    if (r.size() == 1)
        line(mac == 255 ? QStringLiteral("DN MAC ID=none")
             : mac == 99 ? QStringLiteral("DN MAC ID=n/a")
                         : QStringLiteral("DN MAC ID=") + QString::number(mac));
    if (mac != 255) {
        if ((status = UnitReads::Checked(m_session, Cmd::ReadDnBaudRate, 1, &r)) < 0)
            return end(status);
        static const char* const rates[] = {" 125 kBd ", " 250 kBd ", " 500 kBd "};
        // Bytes 0, 1 and 2 pick 125, 250 and 500 kBd; 3 or more print the caption with no rate.
        line(QStringLiteral("DN baud rate=") + (r.at(0) < 3 ? QString::fromLatin1(rates[r.at(0)]) : QString()));
        if ((status = UnitReads::Checked(m_session, Cmd::ReadDnSoftwareVersion, 0, &r)) < 0)
            return end(status);
        // The DeviceNet software version is shown only when exactly three bytes arrive.
        if (r.size() == 3)
            line(QStringLiteral("DN sw ver=") + replyText(r, 0, 3));
    }
    if ((status = UnitReads::Checked(m_session, Cmd::ReadStatus, StatusWord::kLength, &r)) < 0)
        return end(status);
    const auto word = static_cast<std::uint32_t>(UnitReads::Value(r, 0, 4, false));
    line(QStringLiteral("Configuration & status:"));
    using namespace StatusWord;
    // Each set bit adds its line in table order; bits not listed here print nothing.
    const std::pair<std::uint32_t, const char*> bits[] = {
        {OutputOn, "Output ON"},
        {LoadRegulation, "Load power regulation"},
        {FixedFrequency, "Fixed frequency"},
        {SetpointScaled, "Setpoint scaled"},
        {WideBusVoltage, "Wide bus voltage"},
        {H2oValveOff, "H2O valve off"},
        {DiagnosticMode, "Unit in diagnostic mode"},
        {RfRequest, "RF request"},
        {DigitalFrequencyDisplay, "Digital frequency display"},
        {ContinuousTuning, "Continuous load pwr tuning"},
        {AtSetpoint, "At setpoint"},
        {InternalLogging, "Data logging enabled"},
        {HeartbeatTimeoutOff, "Heartbeat Timeout off"},
    };
    for (const auto& [bit, text] : bits)
        if (word & bit)
            line(QString::fromLatin1(text));
    return end(0);
}

int InfoPage::ShowStatistics()
{
    begin(QStringLiteral("Statistics"));
    // Units with counters read ten life counters, selecting each by a one-byte index 0 to 9. Other
    // units read three separate commands and leave counters 3 to 9 at zero.
    const bool counters = m_session.Device().HasCounters;
    std::int64_t counter[10] = {};
    if (counters) {
        for (int i = 0; i < 10; ++i) {
            const int status = UnitReads::Read(m_session, Cmd::ReadLifeCounter, 4, false, &counter[i],
                                               QByteArray(1, static_cast<char>(i)));
            if (status < 0)
                return end(status);
        }
    } else {
        const int commands[] = {Cmd::ReadAcOnTime, Cmd::ReadRfOnTime, Cmd::ReadDeliveredEnergy};
        for (int i = 0; i < 3; ++i) {
            const int status = UnitReads::Read(m_session, commands[i], 4, false, &counter[i]);
            if (status < 0)
                return end(status);
        }
    }
    // The first three raw counts are in quarters, so a raw 10 gives 2.5.
    line(QStringLiteral("AC On hours = ") + ui::RealToText(counter[0] * 0.25, 2));
    line(QStringLiteral("RF On Total hours = ") + ui::RealToText(counter[1] * 0.25, 2));
    line(QStringLiteral("Delivered kWh = ") + ui::RealToText(counter[2] * 0.25, 2));
    if (counters) {
        // names[i - 3] pairs counter 3 with "Joules = " through counter 9 with "Overtemp faults =
        // ".
        const char* const names[] = {"Joules = ", "Powerup events = ", "RF On events = ", "Device Net faults = ",
                                     "RF Enabled w/o interlock faults = ", "Line faults = ", "Overtemp faults = "};
        for (int i = 3; i < 10; ++i)
            line(QString::fromLatin1(names[i - 3]) + QString::number(counter[i]));
    }
    return end(0);
}

int InfoPage::ShowFaults()
{
    begin(QStringLiteral("Faults"));
    CommandReply r;
    int status = UnitReads::Checked(m_session, Cmd::ReadStatus, StatusWord::kLength, &r);
    if (status < 0)
        return end(status);
    const auto word = static_cast<std::uint32_t>(UnitReads::Value(r, 0, 4, false));
    // Only bits inside AlarmMask count. Each set alarm gets its own line, so two alarms give two
    // lines.
    if (word & StatusWord::AlarmMask) {
        using namespace StatusWord;
        const std::pair<std::uint32_t, const char*> alarms[] = {
            {Overtemperature, "Over temperature"},
            {LineFault, "Line fault"},
            {RfWithoutInterlock, "RF enable w/o interlock"},
            {DeviceNetTimeout, "Device Net time-out"},
        };
        for (const auto& [bit, text] : alarms)
            if (word & bit)
                line(QString::fromLatin1(text));
    } else {
        line(QStringLiteral("There are no faults"));
    }
    if (m_session.Device().HasCounters) {
        // Ten history bytes are read, and a zero byte is an empty slot.
        constexpr int kHistory = 10;
        if ((status = UnitReads::Checked(m_session, Cmd::ReadFaultHistory, kHistory, &r)) < 0)
            return end(status);
        bool any = false;
        for (int i = 0; i < kHistory; ++i)
            any |= r.at(i) != 0;
        // The blank line and heading appear only if at least one slot is filled. Filled slots
        // print in reply order, skipping zeros.
        if (any) {
            line(QString());
            line(QStringLiteral("Most recent faults:"));
            for (int i = 0; i < kHistory; ++i)
                if (r.at(i) != 0)
                    line(FaultText(r.at(i)));
        }
    }
    return end(0);
}
