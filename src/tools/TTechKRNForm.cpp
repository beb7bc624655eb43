#include "TTechKRNForm.h"

#include "Buttons.h"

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

// Fixed width, so the values line up in the memo; the seventh has always been one shorter.
const QStringList TTechKRNForm::kDiagnosticNames = {
    QStringLiteral("forward power  "), QStringLiteral("reflected power"), QStringLiteral("inverter power "),
    QStringLiteral("fast I         "), QStringLiteral("PAED           "), QStringLiteral("bus sample     "),
    QStringLiteral("10V reference "),  QStringLiteral("ground         "), QStringLiteral("I inverter     "),
    QStringLiteral("V inverter     "), QStringLiteral("dissipation    "), QStringLiteral("+15V supply    "),
    QStringLiteral("10V reference  "), QStringLiteral("+30V supply    "), QStringLiteral("-15V supply    "),
    QStringLiteral("user setpoint  "),
};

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
const QString kProtected = QStringLiteral("Protected settings");

const QStringList kAdcChannels = {
    QStringLiteral("forward power"), QStringLiteral("reflected power"), QStringLiteral("inverter power"),
    QStringLiteral("fast I"), QStringLiteral("PAED"), QStringLiteral("bus sample"), QStringLiteral("10V ref"),
    QStringLiteral("ground"), QStringLiteral("I inverter"), QStringLiteral("V inverter"), QStringLiteral("dissipation"),
    QStringLiteral("+15 V supply"), QStringLiteral("10 V ref or out ph. angle"), QStringLiteral("+30 V supply"),
    QStringLiteral("-15 V supply"), QStringLiteral("user setpoint analog"),
};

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

QByteArray le16(int v)
{
    QByteArray b(2, Qt::Uninitialized);
    qToLittleEndian(static_cast<quint16>(v), b.data());
    return b;
}

QByteArray flagByte(bool on) { return QByteArray(1, on ? 1 : 0); }

QPushButton* button(QWidget* parent, const QString& name, const QString& caption, const QString& hint = {})
{
    return ui::namedButton(name, caption, hint, parent);
}

QSpinBox* spin(QWidget* parent, const QString& name, const QString& hint, int min, int max, int step, int value)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setToolTip(hint);
    s->setRange(min, max);
    s->setSingleStep(step);
    s->setValue(value);
    return s;
}

QLineEdit* readOnlyEdit(QWidget* parent, const QString& name, const QString& text = {})
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    return e;
}

QPlainTextEdit* memo(QWidget* parent, const QString& name)
{
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    m->setReadOnly(true);
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont fixed(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    m->setFont(fixed);
    return m;
}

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
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (PageControl1->widget(index) == QJTab)
            RefreshFlags();
    });
    // The link's own text of each command as it finishes, for the console's error line.
    connect(&m_session, &CDXP::commandFinished, this, [this](int command, int, const QString& text) {
        m_lastFinished = command;
        m_lastLinkText = text;
    });
    Memo1->setPlainText(kInstructions.join(QLatin1Char('\n')));
    resize(640, 440);
}

TTechKRNForm::~TTechKRNForm() = default;

void TTechKRNForm::buildTimeouts()
{
    CommTab = new QWidget;
    CommTab->setObjectName(QStringLiteral("CommTab"));
    auto* host = new QGroupBox(QStringLiteral("QJ Bus time-out (ms)"), CommTab);
    HostTimeoutSpinEdit = spin(host, QStringLiteral("HostTimeoutSpinEdit"), QStringLiteral("Host port timeout"), 20, 5000, 10, 20);
    ReadHostTimeoutBtn = button(host, QStringLiteral("ReadHostTimeoutBtn"), QStringLiteral("Read"), QStringLiteral("Read host port timeout"));
    SetHostTimeoutBtn = button(host, QStringLiteral("SetHostTimeoutBtn"), QStringLiteral("Set"), QStringLiteral("Set host port timeout"));
    auto* hostRow = new QHBoxLayout(host);
    hostRow->addWidget(HostTimeoutSpinEdit);
    hostRow->addWidget(ReadHostTimeoutBtn);
    hostRow->addWidget(SetHostTimeoutBtn);

    HBGroupBox = new QGroupBox(QStringLiteral("Heartbeat time-out (ms)"), CommTab);
    HBGroupBox->setObjectName(QStringLiteral("HBGroupBox"));
    HB0Edit = readOnlyEdit(HBGroupBox, QStringLiteral("HB0Edit"));
    HB1Edit = readOnlyEdit(HBGroupBox, QStringLiteral("HB1Edit"));
    HB2Edit = readOnlyEdit(HBGroupBox, QStringLiteral("HB2Edit"));
    HBSpinEdit = spin(HBGroupBox, QStringLiteral("HBSpinEdit"), QStringLiteral("Host port heartbeat timeout"), 0, 20000, 100, 1000);
    HBReadBtn = button(HBGroupBox, QStringLiteral("HBReadBtn"), QStringLiteral("Read"), QStringLiteral("Read host port heartbeat timeout"));
    HBSetBtn = button(HBGroupBox, QStringLiteral("HBSetBtn"), QStringLiteral("Set"), QStringLiteral("Set host port heartbeat timeout"));
    auto* hb = new QGridLayout(HBGroupBox);
    hb->addWidget(new QLabel(QStringLiteral("Personality Card"), HBGroupBox), 0, 0);
    hb->addWidget(HB0Edit, 0, 1);
    hb->addWidget(new QLabel(QStringLiteral("DB9 Host port"), HBGroupBox), 1, 0);
    hb->addWidget(HB1Edit, 1, 1);
    hb->addWidget(new QLabel(QStringLiteral("Flash Host port"), HBGroupBox), 2, 0);
    hb->addWidget(HB2Edit, 2, 1);
    hb->addWidget(HBReadBtn, 0, 2);
    hb->addWidget(HBSpinEdit, 3, 1);
    hb->addWidget(HBSetBtn, 3, 2);

    auto* column = new QVBoxLayout(CommTab);
    column->addWidget(host);
    column->addWidget(HBGroupBox);
    column->addStretch(1);
    PageControl1->addTab(CommTab, QStringLiteral("Time-outs"));

    connect(ReadHostTimeoutBtn, &QPushButton::clicked, this, &TTechKRNForm::ReadHostTimeoutBtnClick);
    connect(SetHostTimeoutBtn, &QPushButton::clicked, this, &TTechKRNForm::SetHostTimeoutBtnClick);
    connect(HBReadBtn, &QPushButton::clicked, this, &TTechKRNForm::HBReadBtnClick);
    connect(HBSetBtn, &QPushButton::clicked, this, &TTechKRNForm::HBSetBtnClick);
}

void TTechKRNForm::buildDiagnostics()
{
    GenTab = new QWidget;
    GenTab->setObjectName(QStringLiteral("GenTab"));
    auto* checksum = new QGroupBox(QStringLiteral("SW checksum"), GenTab);
    ReqCS = button(checksum, QStringLiteral("ReqCS"), QStringLiteral("Request"), QStringLiteral("Request s/w checksum"));
    CSum = new QLabel(QStringLiteral("n/a"), checksum);
    CSum->setObjectName(QStringLiteral("CSum"));
    auto* csRow = new QHBoxLayout(checksum);
    csRow->addWidget(ReqCS);
    csRow->addWidget(CSum, 1);

    auto* adc = new QGroupBox(QStringLiteral("Raw ADC reading"), GenTab);
    SelADC = new QComboBox(adc);
    SelADC->setObjectName(QStringLiteral("SelADC"));
    SelADC->addItems(kAdcChannels);
    SelADC->setCurrentIndex(0);
    AverSpinEdit = spin(adc, QStringLiteral("AverSpinEdit"), QString(), 15, 99, 1, 15);
    ReadBtn = button(adc, QStringLiteral("ReadBtn"), QStringLiteral("Read"));
    RepeatBtn = button(adc, QStringLiteral("RepeatBtn"), QStringLiteral("Repeat"));
    RepeatBtn->setCheckable(true);
    ADCVal = readOnlyEdit(adc, QStringLiteral("ADCVal"));
    auto* adcGrid = new QGridLayout(adc);
    adcGrid->addWidget(SelADC, 0, 0, 1, 2);
    adcGrid->addWidget(new QLabel(QStringLiteral("Averaging"), adc), 1, 0);
    adcGrid->addWidget(AverSpinEdit, 1, 1);
    adcGrid->addWidget(ReadBtn, 2, 0);
    adcGrid->addWidget(RepeatBtn, 2, 1);
    adcGrid->addWidget(ADCVal, 3, 0, 1, 2);

    DiagBtn = button(GenTab, QStringLiteral("DiagBtn"), QStringLiteral("Diagnostic"), QStringLiteral("Read diagnostic"));
    ResetDiagBtn = button(GenTab, QStringLiteral("ResetDiagBtn"), QStringLiteral("Reset"), QStringLiteral("Reset Diagnostic window"));
    Memo1 = memo(GenTab, QStringLiteral("Memo1"));

    auto* left = new QVBoxLayout;
    left->addWidget(checksum);
    left->addWidget(adc);
    left->addStretch(1);
    auto* diagButtons = new QHBoxLayout;
    diagButtons->addWidget(DiagBtn);
    diagButtons->addWidget(ResetDiagBtn);
    auto* right = new QVBoxLayout;
    right->addLayout(diagButtons);
    right->addWidget(Memo1, 1);
    auto* row = new QHBoxLayout(GenTab);
    row->addLayout(left);
    row->addLayout(right, 1);
    PageControl1->addTab(GenTab, QStringLiteral("Diagnostics"));

    connect(ReqCS, &QPushButton::clicked, this, &TTechKRNForm::ReqCSClick);
    connect(ReadBtn, &QPushButton::clicked, this, &TTechKRNForm::ReadADC);
    connect(SelADC, &QComboBox::activated, this, [this] { ReadADC(); });
    connect(RepeatBtn, &QPushButton::clicked, this, &TTechKRNForm::RepeatBtnClick);
    connect(DiagBtn, &QPushButton::clicked, this, &TTechKRNForm::DiagBtnClick);
    connect(ResetDiagBtn, &QPushButton::clicked, this, &TTechKRNForm::ResetDiagBtnClick);
}

void TTechKRNForm::buildConfiguration()
{
    QJTab = new QWidget;
    QJTab->setObjectName(QStringLiteral("QJTab"));
    auto box = [](QWidget* parent, const QString& name, const QString& caption) {
        auto* b = new QCheckBox(caption, parent);
        b->setObjectName(name);
        return b;
    };
    ProtectedPanel = new QGroupBox(kProtected, QJTab);
    ProtectedPanel->setObjectName(QStringLiteral("ProtectedPanel"));
    ScSP = box(ProtectedPanel, QStringLiteral("ScSP"), QStringLiteral("Scaled set point"));
    ContTuning = box(ProtectedPanel, QStringLiteral("ContTuning"), QStringLiteral("Continuous tuning"));
    LowBusFlt = box(ProtectedPanel, QStringLiteral("LowBusFlt"), QStringLiteral("Low Bus Fault inactive"));
    auto* prot = new QVBoxLayout(ProtectedPanel);
    for (QCheckBox* b : {ScSP, ContTuning, LowBusFlt})
        prot->addWidget(b);
    DigitalFreq = box(QJTab, QStringLiteral("DigitalFreq"), QStringLiteral("Digital freq. display"));
    ReadOnlyGroup = new QGroupBox(QStringLiteral("Read only"), QJTab);
    ReadOnlyGroup->setObjectName(QStringLiteral("ReadOnlyGroup"));
    ReadOnlyGroup->setToolTip(QStringLiteral("Read-only values "));
    FFreq = box(ReadOnlyGroup, QStringLiteral("FFreq"), QStringLiteral("Fixed frequency"));
    Wide = box(ReadOnlyGroup, QStringLiteral("Wide"), QStringLiteral("Wide bus voltage"));
    H2O = box(ReadOnlyGroup, QStringLiteral("H2O"), QStringLiteral("H2O valve off"));
    Diag = box(ReadOnlyGroup, QStringLiteral("Diag"), QStringLiteral("Diagnostic mode"));
    auto* ro = new QVBoxLayout(ReadOnlyGroup);
    for (QCheckBox* b : {FFreq, Wide, H2O, Diag})
        ro->addWidget(b);
    ReadOnlyGroup->setEnabled(false);
    auto* column = new QVBoxLayout(QJTab);
    column->addWidget(ProtectedPanel);
    column->addWidget(DigitalFreq);
    column->addWidget(ReadOnlyGroup);
    column->addStretch(1);
    PageControl1->addTab(QJTab, QStringLiteral("QJ Configuration"));

    // Clicks only: a refresh sets the boxes with setChecked, which emits no click, so a
    // refresh never sends a set command.
    for (QCheckBox* b : {ScSP, ContTuning, LowBusFlt})
        connect(b, &QCheckBox::clicked, this, [this, b] { ProtectedClick(b); });
    connect(DigitalFreq, &QCheckBox::clicked, this, &TTechKRNForm::DigitalFreqClick);
}

void TTechKRNForm::buildWarnings()
{
    SWWTab = new QWidget;
    SWWTab->setObjectName(QStringLiteral("SWWTab"));
    MemoInfo = memo(SWWTab, QStringLiteral("MemoInfo"));
    UpdatefaultsButton = button(SWWTab, QStringLiteral("UpdatefaultsButton"), QStringLiteral("Update"), QStringLiteral("Read fault status of KRN"));
    auto* column = new QVBoxLayout(SWWTab);
    column->addWidget(MemoInfo, 1);
    column->addWidget(UpdatefaultsButton, 0, Qt::AlignRight);
    PageControl1->addTab(SWWTab, QStringLiteral("Warnings"));
    connect(UpdatefaultsButton, &QPushButton::clicked, this, &TTechKRNForm::ListWarnings);
}

void TTechKRNForm::buildConsole()
{
    QJBusTab = new QWidget;
    QJBusTab->setObjectName(QStringLiteral("QJBusTab"));
    CmdEdit = new QLineEdit(QStringLiteral("128"), QJBusTab);
    CmdEdit->setObjectName(QStringLiteral("CmdEdit"));
    WriteEdit = new QLineEdit(QJBusTab);
    WriteEdit->setObjectName(QStringLiteral("WriteEdit"));
    ExecuteBtn = button(QJBusTab, QStringLiteral("ExecuteBtn"), QStringLiteral("Execute"), QStringLiteral("Execute QJbus command"));
    ReadMemo = memo(QJBusTab, QStringLiteral("ReadMemo"));
    WrBytesText = readOnlyEdit(QJBusTab, QStringLiteral("WrBytesText"), QStringLiteral("0"));
    RdBytesText = readOnlyEdit(QJBusTab, QStringLiteral("RdBytesText"), QStringLiteral("0"));
    ErrorText = readOnlyEdit(QJBusTab, QStringLiteral("ErrorText"));
    auto* grid = new QGridLayout(QJBusTab);
    grid->addWidget(new QLabel(QStringLiteral("Cmd:"), QJBusTab), 0, 0);
    grid->addWidget(CmdEdit, 0, 1);
    grid->addWidget(ExecuteBtn, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Write:"), QJBusTab), 1, 0);
    grid->addWidget(WriteEdit, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Bytes"), QJBusTab), 1, 2);
    grid->addWidget(WrBytesText, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Read:"), QJBusTab), 2, 0, Qt::AlignTop);
    grid->addWidget(ReadMemo, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Bytes"), QJBusTab), 2, 2, Qt::AlignTop);
    grid->addWidget(RdBytesText, 2, 3, Qt::AlignTop);
    grid->addWidget(new QLabel(QStringLiteral("Error:"), QJBusTab), 3, 0);
    grid->addWidget(ErrorText, 3, 1, 1, 3);
    PageControl1->addTab(QJBusTab, QStringLiteral("QJ Bus"));
    connect(ExecuteBtn, &QPushButton::clicked, this, &TTechKRNForm::ExecuteBtnClick);
    connect(CmdEdit, &QLineEdit::returnPressed, this, &TTechKRNForm::ExecuteBtnClick);
    connect(WriteEdit, &QLineEdit::returnPressed, this, &TTechKRNForm::ExecuteBtnClick);
}

void TTechKRNForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TTechKRNForm::hideEvent(QHideEvent* event)
{
    stopRepeat();
    QDialog::hideEvent(event);
}

void TTechKRNForm::stopRepeat()
{
    RepeatBtn->setChecked(false);
    RepeatTimer->stop();
}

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
    if (const auto v = read16(Cmd::ReadHostTimeout, {}, true))
        HostTimeoutSpinEdit->setValue(*v * 10);
}

void TTechKRNForm::SetHostTimeoutBtnClick()
{
    m_host.clearError();
    m_session.Command(Cmd::SetHostTimeout, le16(HostTimeoutSpinEdit->value() / 10));
}

void TTechKRNForm::HBReadBtnClick()
{
    m_host.clearError();
    QPointer<TTechKRNForm> self(this);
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
    if (const auto v = read16(Cmd::ReadFirmwareChecksum, {}, false))
        CSum->setText(QStringLiteral("0x") + QStringLiteral("%1").arg(*v, 4, 16, QLatin1Char('0')).toUpper());
}

void TTechKRNForm::DiagBtnClick()
{
    m_host.clearError();
    Memo1->clear();
    const CommandReply r = m_session.Command(Cmd::ReadDiagnostics);
    QStringList lines;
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
    m_session.Command(Cmd::ServiceAccess, QByteArray(Cmd::kServiceAccessCode, 4));
}

void TTechKRNForm::ReadADC()
{
    const int position = SelADC->currentIndex();
    if (position < 0)
        return;
    const int n = std::clamp(AverSpinEdit->value(), 1, 99);
    if (AverSpinEdit->value() != n)
        AverSpinEdit->setValue(n);
    const int channel = position + (position > 7 ? 2 : 0);
    QPointer<TTechKRNForm> self(this);
    m_reading = true;
    qint32 sum = 0;
    bool failed = false;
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

void TTechKRNForm::RepeatBtnClick()
{
    if (!RepeatBtn->isChecked()) {
        RepeatTimer->stop();
        return;
    }
    QPointer<TTechKRNForm> self(this);
    ReadADC();
    if (!self || !RepeatBtn->isChecked())
        return;
    RepeatTimer->setInterval(m_host.readInterval());
    RepeatTimer->start();
}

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

void TTechKRNForm::showProtectedAccess()
{
    const int access = TechnicianAccess();
    ProtectedPanel->setEnabled(access != 0);
    ProtectedPanel->setTitle(access == 1 ? kProtectedGranted : access == 0 ? kProtectedDenied : kProtected);
}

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

void TTechKRNForm::DigitalFreqClick()
{
    QPointer<TTechKRNForm> self(this);
    sendAccessCode();
    m_session.Command(Cmd::SetDigitalFrequencyDisplay, flagByte(DigitalFreq->isChecked()));
    if (self)
        RefreshFlags();
}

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
