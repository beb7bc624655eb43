// The technician console's five tabs and their controls; what the controls do is in
// TTechKRNForm.cpp.
#include "TTechKRNForm.h"

#include "Buttons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Order matters: the combo box lists these from index 0 upward, so a caption's position here is
// the index SelADC reports for it.
const QStringList kAdcChannels = {
    QStringLiteral("forward power"), QStringLiteral("reflected power"), QStringLiteral("inverter power"),
    QStringLiteral("fast I"), QStringLiteral("PAED"), QStringLiteral("bus sample"), QStringLiteral("10V ref"),
    QStringLiteral("ground"), QStringLiteral("I inverter"), QStringLiteral("V inverter"), QStringLiteral("dissipation"),
    QStringLiteral("+15 V supply"), QStringLiteral("10 V ref or out ph. angle"), QStringLiteral("+30 V supply"),
    QStringLiteral("-15 V supply"), QStringLiteral("user setpoint analog"),
};

// Takes the parent first, like the other helpers here. The button is not auto-default, so Enter in
// this dialog never presses it by itself.
QPushButton* button(QWidget* parent, const QString& name, const QString& caption, const QString& hint = {})
{
    return ui::namedButton(name, caption, hint, parent);
}

// The range is set before the value because setValue clamps to the current range. With the default
// 0..99 range, HBSpinEdit's starting 1000 would become 99.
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

// Output-only fields the handlers fill in; the user can select and copy the text but cannot type
// into it.
QLineEdit* readOnlyEdit(QWidget* parent, const QString& name, const QString& text = {})
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    return e;
}

// No wrapping, plus a fixed-pitch font (the TypeWriter hint picks one when no "Monospace" family
// exists), keeps long lines whole and columns aligned.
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

} // namespace

// PageControl1 must already exist because each build function ends with addTab, and the tabs
// appear in the order these functions are called. The tab page is created without a parent; addTab
// gives it one.
void TTechKRNForm::buildTimeouts()
{
    CommTab = new QWidget;
    CommTab->setObjectName(QStringLiteral("CommTab"));
    auto* host = new QGroupBox(QStringLiteral("QJ Bus time-out (ms)"), CommTab);
    // The host time-out is 20 to 5000 ms in steps of 10 and starts at the minimum.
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
    // Heartbeat time-out runs 0 to 20000 ms in steps of 100 and starts at 1000.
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
    // Read sits beside the first port's row, while Set shares row 3 with the single spin box,
    // which holds the one value to send.
    hb->addWidget(HBReadBtn, 0, 2);
    hb->addWidget(HBSpinEdit, 3, 1);
    hb->addWidget(HBSetBtn, 3, 2);

    auto* column = new QVBoxLayout(CommTab);
    column->addWidget(host);
    column->addWidget(HBGroupBox);
    column->addStretch(1);
    PageControl1->addTab(CommTab, QStringLiteral("Time-outs"));

    // clicked carries a bool; these handlers take no arguments, which Qt accepts, so the same
    // methods can also be called directly.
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
    // Averaging runs 15 to 99 and starts at 15.
    AverSpinEdit = spin(adc, QStringLiteral("AverSpinEdit"), QString(), 15, 99, 1, 15);
    ReadBtn = button(adc, QStringLiteral("ReadBtn"), QStringLiteral("Read"));
    RepeatBtn = button(adc, QStringLiteral("RepeatBtn"), QStringLiteral("Repeat"));
    // Checkable, so the button stays pressed between clicks and shows whether repeating is on.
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
    // The left column keeps its natural width; the stretch factor of 1 gives all spare width to
    // the diagnostic memo on the right.
    auto* row = new QHBoxLayout(GenTab);
    row->addLayout(left);
    row->addLayout(right, 1);
    PageControl1->addTab(GenTab, QStringLiteral("Diagnostics"));

    connect(ReqCS, &QPushButton::clicked, this, &TTechKRNForm::ReqCSClick);
    connect(ReadBtn, &QPushButton::clicked, this, &TTechKRNForm::ReadADC);
    // activated fires only on a user's choice, so the setCurrentIndex above does not start a
    // reading. The lambda drops the index argument, which ReadADC does not take.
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
    // The caption starts as kProtectedCaption, the text shown before the password has been asked
    // for.
    ProtectedPanel = new QGroupBox(kProtectedCaption, QJTab);
    ProtectedPanel->setObjectName(QStringLiteral("ProtectedPanel"));
    ScSP = box(ProtectedPanel, QStringLiteral("ScSP"), QStringLiteral("Scaled set point"));
    ContTuning = box(ProtectedPanel, QStringLiteral("ContTuning"), QStringLiteral("Continuous tuning"));
    LowBusFlt = box(ProtectedPanel, QStringLiteral("LowBusFlt"), QStringLiteral("Low Bus Fault inactive"));
    auto* prot = new QVBoxLayout(ProtectedPanel);
    for (QCheckBox* b : {ScSP, ContTuning, LowBusFlt})
        prot->addWidget(b);
    // Placed outside ProtectedPanel, so whatever is done to that panel leaves this box alone.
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
    // Disabling the group disables every box in it, so the user cannot toggle them. setChecked
    // still works on disabled boxes, so a refresh can show the unit's flags.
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
    // The memo gets all the height; the button keeps its size at the right edge.
    column->addWidget(UpdatefaultsButton, 0, Qt::AlignRight);
    PageControl1->addTab(SWWTab, QStringLiteral("Warnings"));
    connect(UpdatefaultsButton, &QPushButton::clicked, this, &TTechKRNForm::ListWarnings);
}

void TTechKRNForm::buildConsole()
{
    QJBusTab = new QWidget;
    QJBusTab->setObjectName(QStringLiteral("QJBusTab"));
    // The command field starts with the text "128", not empty.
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
    // The error field spans columns 1 to 3, under both the read memo and the byte count.
    grid->addWidget(ErrorText, 3, 1, 1, 3);
    PageControl1->addTab(QJBusTab, QStringLiteral("QJ Bus"));
    // Enter in either field runs the command. Because no button here is auto-default, Enter does
    // not also press ExecuteBtn, so one Enter gives one execution.
    connect(ExecuteBtn, &QPushButton::clicked, this, &TTechKRNForm::ExecuteBtnClick);
    connect(CmdEdit, &QLineEdit::returnPressed, this, &TTechKRNForm::ExecuteBtnClick);
    connect(WriteEdit, &QLineEdit::returnPressed, this, &TTechKRNForm::ExecuteBtnClick);
}
