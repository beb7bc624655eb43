// The main window's controls: menus, tool bar, status strip, LEDs, readouts, bars, output
// and mode buttons, set point, and the pages with the scope. Built once; the session's
// announcements and the read cycle set them afterwards.
#include "TMainForm.h"
#include "ChannelComboBox.h"
#include "ReadoutLabel.h"

#include "CDevice.h"
#include "Commands.h"
#include "FileDialogs.h"
#include "MessageBoxes.h"
#include "SettingsStore.h"
#include "TConnectBarFrame.h"
#include "TSettingsForm.h"
#include "TStatusFrame.h"
#include "TzGauge.h"
#include "TzLed.h"
#include "TzPanelMeter.h"
#include "TzScope.h"
#include "InfoPage.h"
#include "LogPage.h"
#include "TuningPage.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstring>


namespace {

// Grey face colour, used in the shown code only as a readout's box colour while the readout is
// disabled.
const QColor kFace = QColor(212, 208, 200);

// Makes a text-only tool button with a fixed minimum size, so short captions such as "Ext" or
// "Lock" keep the same footprint as longer ones. Buttons are checkable unless the caller passes
// false. The one-shot buttons here (Scan, Help, Send) pass false, so clicking them never leaves
// them latched down.
QToolButton* speedButton(const QString& name, const QString& caption, const QString& hint, QWidget* parent,
                         bool checkable = true)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(hint);
    // A checkable button placed in a QButtonGroup becomes one of a set where only one can be down,
    // as the output, regulation and control-mode groups use.
    b->setCheckable(checkable);
    b->setMinimumSize(56, 26);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// Makes a centred status caption in a raised panel, sized to at least 84 by 24 so the strip's
// captions line up.
QLabel* indicator(const QString& name, const QString& caption, QWidget* parent)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Raised);
    // Auto-fill makes the label paint its palette's Window colour over its whole area; without it
    // a QLabel shows its parent's background and a colour set on it would not appear.
    l->setAutoFillBackground(true);
    l->setMinimumWidth(84);
    l->setMinimumHeight(24);
    return l;
}

// Makes a ReadoutLabel but returns it as a QLabel*. The accessibility code later recovers the
// subclass with qobject_cast to set a unit. The digits are right-aligned in a sunken white box,
// bold and two points larger than the default font.
QLabel* readout(const QString& name, const QString& text, QWidget* parent)
{
    auto* l = new ReadoutLabel(text, parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setAutoFillBackground(true);
    // The palette is copied, changed and set back as a whole, because a widget's palette cannot be
    // edited in place.
    QPalette p = l->palette();
    // The active and inactive box colour is white. The Disabled group is set separately below, so
    // a disabled readout does not keep the white box.
    p.setColor(QPalette::Window, Qt::white);
    // The digits' own colour too: a dark desktop's light text on this white box is unreadable.
    p.setColor(QPalette::WindowText, Qt::black);
    // Disabled means no current value (no unit, or reading stopped): grey box, dimmed digits.
    p.setColor(QPalette::Disabled, QPalette::Window, kFace);
    // Dark grey digits over the grey face colour, still legible while showing that the value is
    // not current.
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(96, 96, 96));
    l->setPalette(p);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    l->setFont(f);
    // The minimum width of 88 applies to the set point, tuning, frequency, gamma and VSWR
    // readouts. The power readouts lower it to 64 after creation.
    l->setMinimumWidth(88);
    l->setMargin(3);
    return l;
}

// Makes a square lamp in the given colour at a fixed 18 by 18 pixels, so every lamp column has the
// same width whatever the caption beside it.
TzLed* led(const QString& name, TzLed::LedColorType colour, QWidget* parent)
{
    auto* l = new TzLed(parent);
    l->setObjectName(name);
    l->setLedColor(colour);
    l->setLedStyle(TzLed::lstSquare);
    l->setFixedSize(18, 18);
    return l;
}

// Appends one row to the grid: the lamp in column 0 and a text caption in column 1. Taking the row
// from rowCount() means lamps appear in call order without the caller counting rows. The optional
// out-parameter hands back the caption so the caller can keep it, as the Internal log row does
// with LoggingLabel.
void addLed(QGridLayout* grid, TzLed* l, const QString& text, QLabel** label = nullptr)
{
    const int row = grid->rowCount();
    grid->addWidget(l, row, 0);
    // Created without a parent; addWidget reparents it to the widget that owns the grid.
    auto* caption = new QLabel(text);
    grid->addWidget(caption, row, 1);
    if (label)
        *label = caption;
}

} // namespace

// Builds the DXP, Tools and Help menus and stores each action in its member, so the other files
// can connect to them. Object names match the member names.
void TMainForm::buildMenus()
{
    // When no hint is given, the tooltip is the caption with its padding and mnemonic removed. For
    // example, "  L&oad Settings..." becomes "Load Settings...". The status tip is always the
    // hint, so it is empty for actions created without one.
    auto action = [this](const QString& name, const QString& caption, const QString& hint = {}) {
        auto* a = new QAction(caption, this);
        a->setObjectName(name);
        a->setToolTip(hint.isEmpty() ? caption.trimmed().remove(QLatin1Char('&')) : hint);
        a->setStatusTip(hint);
        return a;
    };
    QMenu* dxp = menuBar()->addMenu(QStringLiteral("&DXP"));
    // The leading spaces in several captions are part of the menu text. The tooltip fallback trims
    // them.
    ConnectionMenuItem = action(QStringLiteral("ConnectionMenuItem"), QStringLiteral("  &Connection..."), QStringLiteral("Connection"));
    SettingsMenuItem = action(QStringLiteral("SettingsMenuItem"), QStringLiteral("&Settings..."), QStringLiteral("Edit settings"));
    LoadSettingsMenuItem = action(QStringLiteral("LoadSettingsMenuItem"), QStringLiteral("  L&oad Settings..."));
    SaveSettingsMenuItem = action(QStringLiteral("SaveSettingsMenuItem"), QStringLiteral("  Sa&ve Settings"));
    SaveSettingsAsMenuItem = action(QStringLiteral("SaveSettingsAsMenuItem"), QStringLiteral("  Save Settings &As..."));
    // Read Timer and Lock are checkable menu items, so their check mark can mirror the state of
    // the matching Read and Lock toolbar buttons.
    ReadTimerMenuItem = action(QStringLiteral("ReadTimerMenuItem"), QStringLiteral("&Read Timer"));
    ReadTimerMenuItem->setCheckable(true);
    LockMenuItem = action(QStringLiteral("LockMenuItem"), QStringLiteral("&Lock DXP..."));
    LockMenuItem->setCheckable(true);
    PrintMenuItem = action(QStringLiteral("PrintMenuItem"), QStringLiteral("  &Print Image..."), QStringLiteral("Print current file"));
    CopyToClipboardMenuItem = action(QStringLiteral("CopyToClipboardMenuItem"), QStringLiteral("  Copy &Image to Clipboard"));
    ExitMenuItem = action(QStringLiteral("ExitMenuItem"), QStringLiteral("  E&xit"), QStringLiteral("Exit this application"));
    dxp->addAction(ConnectionMenuItem);
    dxp->addSeparator();
    for (QAction* a : {SettingsMenuItem, LoadSettingsMenuItem, SaveSettingsMenuItem, SaveSettingsAsMenuItem})
        dxp->addAction(a);
    dxp->addSeparator();
    dxp->addAction(ReadTimerMenuItem);
    dxp->addAction(LockMenuItem);
    dxp->addSeparator();
    for (QAction* a : {PrintMenuItem, CopyToClipboardMenuItem, ExitMenuItem})
        dxp->addAction(a);

    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    LoggingMenuItem = action(QStringLiteral("LoggingMenuItem"), QStringLiteral("&Logging"), QStringLiteral("Data logging"));
    LoggingMenuItem->setCheckable(true);
    // Scan and Technical take kNotAvailable as their hint and are disabled in the loop below, so
    // the hint is what a user sees when hovering.
    ScanMenuItem = action(QStringLiteral("ScanMenuItem"), QStringLiteral("&Scanning"), kNotAvailable);
    TechMenuItem = action(QStringLiteral("TechMenuItem"), QStringLiteral("  &Technical..."), kNotAvailable);
    BootPMenuItem = action(QStringLiteral("BootPMenuItem"), QStringLiteral("  &BootP configuration"),
                           QStringLiteral("Give a network gateway its IP address, mask and router"));
    for (QAction* a : {LoggingMenuItem, ScanMenuItem, TechMenuItem, BootPMenuItem}) {
        tools->addAction(a);
        // Of the four Tools actions, only BootP configuration and Logging are left enabled.
        a->setEnabled(a == BootPMenuItem || a == LoggingMenuItem); // the other windows come later
    }

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    HelpMenuItem = action(QStringLiteral("HelpMenuItem"), QStringLiteral("&Help"));
    // F1 is bound to the Help action itself, so the key works whenever the main window has the
    // shortcut context, even with the menu closed.
    HelpMenuItem->setShortcut(Qt::Key_F1);
    AboutMenuItem = action(QStringLiteral("AboutMenuItem"), QStringLiteral("  &About..."), QStringLiteral("About"));
    DemoMenuItem = action(QStringLiteral("DemoMenuItem"), QStringLiteral("  &Demo"), QStringLiteral("Demo mode"));
    DemoMenuItem->setCheckable(true);
    for (QAction* a : {HelpMenuItem, AboutMenuItem, DemoMenuItem})
        help->addAction(a);
    // QMenu hides action tooltips by default. Without this call, the hints set above would show
    // only in the status bar.
    for (QMenu* m : {dxp, tools, help})
        m->setToolTipsVisible(true);
}

// Lays out the single fixed toolbar: the connect bar on the left, then an expanding spacer, then
// the speed buttons.
void TMainForm::buildToolBar()
{
    QToolBar* bar = addToolBar(QStringLiteral("Tools"));
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setMovable(false);
    ConnectBar = new TConnectBarFrame(bar);
    bar->addWidget(ConnectBar);
    auto* spacer = new QWidget(bar);
    // The expanding spacer takes all spare width, pushing the speed buttons to the right edge of
    // the toolbar.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
    SettingsBtn = speedButton(QStringLiteral("SettingsBtn"), QStringLiteral("Settings"), QStringLiteral("Settings"), bar);
    ReadTimerBtn = speedButton(QStringLiteral("ReadTimerBtn"), QStringLiteral("Read"), QStringLiteral("Read timer"), bar);
    LockBtn = speedButton(QStringLiteral("LockBtn"), QStringLiteral("Lock"), QStringLiteral("Lock DXP"), bar);
    LoggingBtn = speedButton(QStringLiteral("LoggingBtn"), QStringLiteral("Logging"), QStringLiteral("Logging"), bar);
    // Scan is created disabled and not checkable, matching the disabled Scanning menu item.
    ScanBtn = speedButton(QStringLiteral("ScanBtn"), QStringLiteral("Scan"), kNotAvailable, bar, false);
    HelpBtn = speedButton(QStringLiteral("HelpBtn"), QStringLiteral("Help"), QStringLiteral("Help"), bar, false);
    ScanBtn->setEnabled(false);
    for (QToolButton* b : {SettingsBtn, ReadTimerBtn, LockBtn, LoggingBtn, ScanBtn, HelpBtn})
        bar->addWidget(b);
}

// Builds the row of status captions shown above the panels. The strip is returned without a
// parent, so the caller must place it in a layout.
QWidget* TMainForm::buildStatusStrip()
{
    auto* strip = new QFrame;
    strip->setObjectName(QStringLiteral("Panel1"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    PRFON = indicator(QStringLiteral("PRFON"), QStringLiteral("RF OFF"), strip);
    RFReq = indicator(QStringLiteral("RFReq"), QStringLiteral("RF Request"), strip);
    AtSP = indicator(QStringLiteral("AtSP"), QStringLiteral("At Setpoint"), strip);
    PInterlock = indicator(QStringLiteral("PInterlock"), QStringLiteral("Interlock Open"), strip);
    PInterlock->setToolTip(QStringLiteral("User Port Interlock is Open"));
    PAlarm = indicator(QStringLiteral("PAlarm"), QStringLiteral("No Alarms"), strip);
    // The hand cursor marks the alarm caption as clickable. No click handling is set up in this
    // function.
    PAlarm->setCursor(Qt::PointingHandCursor);
    MutePanel = new QFrame(strip);
    MutePanel->setObjectName(QStringLiteral("MutePanel"));
    auto* muteRow = new QHBoxLayout(MutePanel);
    muteRow->setContentsMargins(0, 0, 0, 0);
    MuteBtn = speedButton(QStringLiteral("MuteBtn"), QStringLiteral("Mute"), QStringLiteral("Mute audible alarm"), MutePanel);
    muteRow->addWidget(MuteBtn);
    // The mute button's panel starts hidden and is added to the row hidden, so it takes no space
    // until shown.
    MutePanel->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{PRFON, RFReq, AtSP, PInterlock})
        row->addWidget(w);
    // A stretch factor of 1 gives the alarm caption all leftover width, so long alarm text has
    // room while the other captions stay at their minimum size.
    row->addWidget(PAlarm, 1);
    row->addWidget(MutePanel);
    return strip;
}

// Builds the left column: the output ON/OFF pair, then three lamp groups (regulation mode, faults
// and status), then a stretch that keeps them at the top.
QWidget* TMainForm::buildLeftPanel()
{
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("Panel4"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* col = new QVBoxLayout(panel);
    auto* outputBox = new QGroupBox(QStringLiteral("Output"), panel);
    auto* outRow = new QHBoxLayout(outputBox);
    DCOnBtn = speedButton(QStringLiteral("DCOnBtn"), QStringLiteral(" ON"), QStringLiteral("Turn output On"), outputBox);
    DCOffBtn = speedButton(QStringLiteral("DCOffBtn"), QStringLiteral("&OFF"), QStringLiteral("Turn output Off"), outputBox);
    // QButtonGroup is exclusive by default, so checking ON unchecks OFF and the reverse. OFF
    // starts checked.
    auto* outputGroup = new QButtonGroup(this);
    outputGroup->addButton(DCOnBtn);
    outputGroup->addButton(DCOffBtn);
    DCOffBtn->setChecked(true);
    outRow->addWidget(DCOnBtn);
    outRow->addWidget(DCOffBtn);
    col->addWidget(outputBox);

    // Each call adds a titled group box to the column and returns its grid. Column 1 stretches, so
    // captions take the width and lamps stay tight against the left edge.
    auto group = [&](const QString& title) {
        auto* box = new QGroupBox(title, panel);
        auto* grid = new QGridLayout(box);
        grid->setColumnStretch(1, 1);
        col->addWidget(box);
        return grid;
    };
    QGridLayout* reg = group(QStringLiteral("Regulation Mode"));
    addLed(reg, FMLed = led(QStringLiteral("FMLed"), TzLed::lctGreen, panel), QStringLiteral("Forward"));
    addLed(reg, LMLed = led(QStringLiteral("LMLed"), TzLed::lctGreen, panel), QStringLiteral("Load"));
    QGridLayout* faults = group(QStringLiteral("Fault Status"));
    // The fault lamps are yellow, the regulation lamps green and the status lamps white, matching
    // the groups they sit in.
    addLed(faults, LinefaultLed = led(QStringLiteral("LinefaultLed"), TzLed::lctyellow, panel), QStringLiteral("Line fault"));
    addLed(faults, OvertempLed = led(QStringLiteral("OvertempLed"), TzLed::lctyellow, panel), QStringLiteral("Overtemp"));
    addLed(faults, RFLed = led(QStringLiteral("RFLed"), TzLed::lctyellow, panel), QStringLiteral("RF w/o Interlock"));
    addLed(faults, DeviceNetLed = led(QStringLiteral("DeviceNetLed"), TzLed::lctyellow, panel), QStringLiteral("DeviceNet"));
    QGridLayout* status = group(QStringLiteral("Status"));
    addLed(status, FixedLed = led(QStringLiteral("FixedLed"), TzLed::lctWhite, panel), QStringLiteral("Center tune"));
    addLed(status, FixedFreqzLed = led(QStringLiteral("FixedFreqzLed"), TzLed::lctWhite, panel), QStringLiteral("Auto tune"));
    addLed(status, H20Led = led(QStringLiteral("H20Led"), TzLed::lctWhite, panel), QStringLiteral("H20 valve off"));
    addLed(status, ContinuousLed = led(QStringLiteral("ContinuousLed"), TzLed::lctWhite, panel), QStringLiteral("Load tuning"));
    // Only this row hands back its caption, stored in LoggingLabel.
    addLed(status, LoggingLed = led(QStringLiteral("LoggingLed"), TzLed::lctWhite, panel), QStringLiteral("Internal log"), &LoggingLabel);
    col->addStretch(1);
    return panel;
}

// Builds the centre column: a readout grid with the frequency meter, three power rows, the
// regulation and control-mode button groups, and the set point box.
QWidget* TMainForm::buildCentre()
{
    auto* centre = new QWidget;
    auto* col = new QVBoxLayout(centre);
    col->setContentsMargins(0, 0, 0, 0);

    auto* readouts = new QGridLayout;
    // Headings sit in rows 0 and 2 and their readouts directly below, in rows 1 and 3. Frequency
    // has no heading in row 2, because the meter fills column 2 there.
    auto heading = [&](const QString& text, int r, int c) {
        auto* l = new QLabel(text, centre);
        readouts->addWidget(l, r, c);
    };
    heading(QStringLiteral("Set point"), 0, 0);
    heading(QStringLiteral("Tuning par."), 0, 1);
    heading(QStringLiteral("Frequency"), 0, 2);
    readouts->addWidget(Goal = readout(QStringLiteral("Goal"), QString(), centre), 1, 0);
    // The tuning readout starts showing "0". Set point, frequency, gamma and VSWR start empty.
    readouts->addWidget(TuningP = readout(QStringLiteral("TuningP"), QStringLiteral("0"), centre), 1, 1);
    readouts->addWidget(FreqLabel = readout(QStringLiteral("FreqLabel"), QString(), centre), 1, 2);
    heading(QStringLiteral("Gamma"), 2, 0);
    heading(QStringLiteral("VSWR"), 2, 1);
    readouts->addWidget(GAMMA = readout(QStringLiteral("GAMMA"), QString(), centre), 3, 0);
    readouts->addWidget(VSWR = readout(QStringLiteral("VSWR"), QString(), centre), 3, 1);
    FMeter = new TzPanelMeter(centre);
    FMeter->setObjectName(QStringLiteral("FMeter"));
    FMeter->setPanelType(TzPanelMeter::zpEdgeHorz);
    // Scale from 0 to 410 with a tick every 50. The tooltip reads the scale as kHz above 1760 kHz.
    FMeter->setMax(410);
    FMeter->setStepPerTick(50);
    FMeter->setScaleWidth(3);
    FMeter->setUseAlert(false);
    FMeter->setHouseColor(QColor(128, 128, 128));
    FMeter->setHouseStyle(Qt::SolidPattern);
    FMeter->setCaption(QStringLiteral("2 MHz"));
    FMeter->setFixedSize(273, 59);
    FMeter->setToolTip(QStringLiteral("Frequency, kHz above 1760 kHz"));
    // The meter spans rows 2 and 3 of column 2, beside the Gamma and VSWR readouts.
    readouts->addWidget(FMeter, 2, 2, 2, 1);
    col->addLayout(readouts);

    // Builds one power row: a gauge from 0 to 8000, a readout and a fixed "Watts" label. The gauge
    // and readout are written through the pointer arguments into the members named by the caller.
    auto power = [&](const QString& title, const QString& barName, const QString& digName, TzGauge** bar, QLabel** dig) {
        auto* box = new QGroupBox(title, centre);
        auto* row = new QHBoxLayout(box);
        *bar = new TzGauge(box);
        (*bar)->setObjectName(barName);
        (*bar)->setBarColor(QColor(0, 0, 255));
        (*bar)->setMin(0);
        (*bar)->setMax(8000);
        (*bar)->setCaption(QString());
        (*bar)->setMinimumSize(150, 24);
        *dig = readout(digName, QStringLiteral("0"), box);
        (*dig)->setMinimumWidth(64);
        // The gauge gets stretch 1, so it takes the row's spare width while the digits and unit
        // stay narrow.
        row->addWidget(*bar, 1);
        row->addWidget(*dig);
        row->addWidget(new QLabel(QStringLiteral("Watts"), box));
        col->addWidget(box);
    };
    power(QStringLiteral("Forward Power"), QStringLiteral("FPWRBar"), QStringLiteral("FPWRDig"), &FPWRBar, &FPWRDig);
    power(QStringLiteral("Reflected Power"), QStringLiteral("ReflectedBar"), QStringLiteral("ReflectedDig"), &ReflectedBar, &ReflectedDig);
    power(QStringLiteral("Load Power"), QStringLiteral("LoadBar"), QStringLiteral("LoadDig"), &LoadBar, &LoadDig);

    auto* modes = new QHBoxLayout;
    // Forward, Load and Ext form one exclusive group, with Forward checked at start.
    RegulationMode = new QGroupBox(QStringLiteral(" Regulation mode"), centre);
    RegulationMode->setObjectName(QStringLiteral("RegulationMode"));
    auto* regRow = new QHBoxLayout(RegulationMode);
    ForwBtn = speedButton(QStringLiteral("ForwBtn"), QStringLiteral("Forward"), QStringLiteral("Forward power regulation"), RegulationMode);
    LoadBtn = speedButton(QStringLiteral("LoadBtn"), QStringLiteral("Load"), QStringLiteral("Load power regulation"), RegulationMode);
    ExtBtn = speedButton(QStringLiteral("ExtBtn"), QStringLiteral("Ext"), QStringLiteral("Rear panel switch on the KRN unit"), RegulationMode);
    auto* regGroup = new QButtonGroup(this);
    for (QToolButton* b : {ForwBtn, LoadBtn, ExtBtn}) {
        regGroup->addButton(b);
        regRow->addWidget(b);
    }
    ForwBtn->setChecked(true);
    // DXP and User form a second exclusive group, with DXP checked at start.
    ControlModeGroupBox = new QGroupBox(QStringLiteral("Control mode"), centre);
    ControlModeGroupBox->setObjectName(QStringLiteral("ControlModeGroupBox"));
    auto* ctlRow = new QHBoxLayout(ControlModeGroupBox);
    DXPControlBtn = speedButton(QStringLiteral("DXPControlBtn"), QStringLiteral("DXP"), QStringLiteral("DXP control mode"), ControlModeGroupBox);
    UnitControlBtn = speedButton(QStringLiteral("UnitControlBtn"), QStringLiteral("User"), QStringLiteral("User control mode"), ControlModeGroupBox);
    auto* ctlGroup = new QButtonGroup(this);
    for (QToolButton* b : {DXPControlBtn, UnitControlBtn}) {
        ctlGroup->addButton(b);
        ctlRow->addWidget(b);
    }
    DXPControlBtn->setChecked(true);
    modes->addWidget(RegulationMode);
    modes->addWidget(ControlModeGroupBox);
    col->addLayout(modes);

    SetPointGroupBox = new QGroupBox(QStringLiteral("Set point"), centre);
    SetPointGroupBox->setObjectName(QStringLiteral("SetPointGroupBox"));
    auto* sp = new QGridLayout(SetPointGroupBox);
    SetpointScrollBar = new QScrollBar(Qt::Horizontal, SetPointGroupBox);
    SetpointScrollBar->setObjectName(QStringLiteral("SetpointScrollBar"));
    // The slider runs from 0 to 100. The edit box beside it starts at "0.00".
    SetpointScrollBar->setRange(0, 100);
    // StrongFocus lets the slider take keyboard focus by Tab or click, which the arrow, page and
    // Home/End keys named in its tooltip need.
    SetpointScrollBar->setFocusPolicy(Qt::StrongFocus);
    SetpointScrollBar->setToolTip(QStringLiteral("Set point; arrows, Page Up/Down, Home/End; Enter sends"));
    SetpointEdit = new QLineEdit(QStringLiteral("0.00"), SetPointGroupBox);
    SetpointEdit->setObjectName(QStringLiteral("SetpointEdit"));
    SetpointEdit->setToolTip(QStringLiteral("Setpoint value"));
    SetpointEdit->setMaximumWidth(90);
    SetpointBtn = speedButton(QStringLiteral("SetpointBtn"), QStringLiteral("Send"), QStringLiteral("Send requested setpoint value"), SetPointGroupBox, false);
    QFont sendFont = SetpointBtn->font(); // the unmarked caption, as after a send
    sendFont.setPointSize(8);
    SetpointBtn->setFont(sendFont);
    // Checked at start, so sending on slider change is on until the user turns it off.
    SetpointCheckBox = new QCheckBox(QStringLiteral("Send on slider change"), SetPointGroupBox);
    SetpointCheckBox->setObjectName(QStringLiteral("SetpointCheckBox"));
    SetpointCheckBox->setToolTip(QStringLiteral("Send on slider change"));
    SetpointCheckBox->setChecked(true);
    // The slider spans all three columns above the edit box, the Send button and the check box.
    sp->addWidget(SetpointScrollBar, 0, 0, 1, 3);
    sp->addWidget(SetpointEdit, 1, 0);
    sp->addWidget(SetpointBtn, 1, 1);
    sp->addWidget(SetpointCheckBox, 1, 2);
    col->addWidget(SetPointGroupBox);
    col->addStretch(1);
    return centre;
}

// Builds the tab widget: the Scope tab is assembled here, and the Info, Tuning and Internal Log
// pages are created on the session and appended after it.
QWidget* TMainForm::buildPages()
{
    PageControl1 = new QTabWidget;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    ScopeTab = new QWidget;
    ScopeTab->setObjectName(QStringLiteral("ScopeTab"));
    auto* col = new QVBoxLayout(ScopeTab);
    zScope1 = new TzScope(ScopeTab);
    zScope1->setObjectName(QStringLiteral("zScope1"));
    // Vertical range 0 to 1000 with a grid line every 100, giving ten divisions.
    zScope1->setMax(1000);
    zScope1->setGridYstep(100);
    // Beam 2 is aqua (0, 255, 255), the same colour as Ch2LabelUp and the second channel selector.
    // Beam 1 pairs with lime (0, 255, 0) in the same way.
    zScope1->setBeam2Color(QColor(0, 255, 255));
    zScope1->setShowBeam2(true);
    zScope1->setMinimumSize(220, 200);
    zScope1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The value labels sit over the scope's top left corner, on its black face, in the
    // colours of their traces, so each number reads as belonging to its beam.
    auto* labels = new QHBoxLayout(zScope1);
    labels->setContentsMargins(6, 4, 6, 4);
    labels->setSpacing(16);
    // "---" is shown until a value is written into the label.
    Ch1LabelUp = new QLabel(QStringLiteral("---"), zScope1);
    Ch1LabelUp->setObjectName(QStringLiteral("Ch1LabelUp"));
    QFont bold = Ch1LabelUp->font();
    bold.setBold(true);
    Ch1LabelUp->setFont(bold);
    QPalette p1 = Ch1LabelUp->palette();
    p1.setColor(QPalette::WindowText, QColor(0, 255, 0));
    Ch1LabelUp->setPalette(p1);
    Ch2LabelUp = new QLabel(QStringLiteral("---"), zScope1);
    Ch2LabelUp->setObjectName(QStringLiteral("Ch2LabelUp"));
    Ch2LabelUp->setFont(bold);
    QPalette p2 = Ch2LabelUp->palette();
    p2.setColor(QPalette::WindowText, QColor(0, 255, 255));
    Ch2LabelUp->setPalette(p2);
    // Mouse events pass through these overlay labels to the scope underneath, so the labels do not
    // block clicks on the trace area.
    for (QLabel* l : {Ch1LabelUp, Ch2LabelUp})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    labels->addWidget(Ch1LabelUp, 0, Qt::AlignTop);
    labels->addWidget(Ch2LabelUp, 0, Qt::AlignTop);
    // The stretch keeps the two value labels at the left. NoDataMark, added after it, sits at the
    // far right of the same top row.
    labels->addStretch(1);
    NoDataMark = new QLabel(QStringLiteral("no data"), zScope1);
    NoDataMark->setObjectName(QStringLiteral("NoDataMark"));
    NoDataMark->setFont(bold);
    QPalette pm = NoDataMark->palette();
    pm.setColor(QPalette::WindowText, QColor(255, 255, 255));
    NoDataMark->setPalette(pm);
    NoDataMark->setAttribute(Qt::WA_TransparentForMouseEvents);
    NoDataMark->hide(); // shown while the values are stale
    NoDataMark->setToolTip(QStringLiteral("The trace stands still: no unit is being read"));
    labels->addWidget(NoDataMark, 0, Qt::AlignTop);
    col->addWidget(zScope1, 1);
    // Both selectors get the same six sources in the same order, so an index means the same source
    // in either combo.
    const QStringList sources{QStringLiteral("Forward Power"), QStringLiteral("Reflected Power"),
                              QStringLiteral("Load Power"), QStringLiteral("Tuning Parameter"),
                              QStringLiteral("Scan Delta Freq. (kHz)"), QStringLiteral("Setpoint")};
    auto* selectors = new QHBoxLayout;
    auto* ch1 = new ChannelComboBox(ScopeTab);
    auto* ch2 = new ChannelComboBox(ScopeTab);
    // When either combo's popup closes, keyboard focus moves to the tab widget instead of staying
    // on the combo.
    for (ChannelComboBox* c : {ch1, ch2})
        connect(c, &ChannelComboBox::popupClosed, this, [this] { PageControl1->setFocus(); });
    SelCh1 = ch1;
    SelCh1->setObjectName(QStringLiteral("SelCh1"));
    SelCh2 = ch2;
    SelCh2->setObjectName(QStringLiteral("SelCh2"));
    for (QComboBox* c : {SelCh1, SelCh2})
        c->addItems(sources);
    // Colour through the palette, not a style sheet: a style sheet gives every paint a fresh
    // palette, so the style's pixmap cache would never hit.
    for (auto [box, colour] : {std::pair{SelCh1, QColor(0, 255, 0)}, std::pair{SelCh2, QColor(0, 255, 255)}}) {
        // Button and Base are both set, so the closed box and its edit area take the channel
        // colour whichever role the style paints with.
        QPalette p = box->palette();
        p.setColor(QPalette::Button, colour);
        p.setColor(QPalette::Base, colour);
        p.setColor(QPalette::ButtonText, Qt::black); // readable on lime and aqua on any desktop
        p.setColor(QPalette::Text, Qt::black);
        box->setPalette(p);
    }
    SelCh1->setToolTip(QStringLiteral("First scope channel"));
    SelCh2->setToolTip(QStringLiteral("Second scope channel"));
    selectors->addWidget(SelCh1);
    selectors->addWidget(SelCh2);
    col->addLayout(selectors);
    PageControl1->addTab(ScopeTab, QStringLiteral("Scope"));

    // Each page is built on the session and is unparented until addTab reparents it to the tab
    // widget.
    Info = new InfoPage(*m_session);
    InfoTab = Info;
    // InfoLabel points at the info page's own label rather than at a copy, so text set through
    // either reaches the same widget.
    InfoLabel = Info->InfoLabel;
    Tuning = new TuningPage(*m_session);
    TuningTab = Tuning;
    InternalLog = new LogPage(*m_session);
    LogTab = InternalLog;
    PageControl1->addTab(InfoTab, QStringLiteral("Info"));
    PageControl1->addTab(TuningTab, QStringLiteral("Tuning"));
    PageControl1->addTab(LogTab, QStringLiteral("Internal Log"));
    return PageControl1;
}
