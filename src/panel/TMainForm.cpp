#include "TMainForm.h"
#include "ChannelComboBox.h"

#include "CDevice.h"
#include "Commands.h"
#include "FileDialogs.h"
#include "MessageBoxes.h"
#include "SettingsStore.h"
#include "TConnectBarFrame.h"
#include "TBootPForm.h"
#include "TLoggingForm.h"
#include "TSettingsForm.h"
#include "TStatusFrame.h"
#include "TScan.h"
#include "TTechKRNForm.h"
#include "TzGauge.h"
#include "TzLed.h"
#include "TzPanelMeter.h"
#include "TzScope.h"
#include "InfoPage.h"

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
#include <QWindow>
#include <cstring>

const QString TMainForm::kNotSupported = QStringLiteral("Generator model does not support functionality");
const QString TMainForm::kNotAvailable = QStringLiteral("Not available in this version");


TMainForm::TMainForm(const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent), m_arguments(arguments)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral(" KRN Virtual Front Panel"));
    setWindowIcon(ProgramIcon());
    ReadTimer = new QTimer(this);
    ReadTimer->setObjectName(QStringLiteral("ReadTimer"));
    ReadTimer->setInterval(1000);
    // The session first, then the generator object; they go in the same order.
    m_session = std::make_unique<CDXP>(this, *this, ReadTimer);
    m_device = std::make_unique<CDevice>();
    m_device->SetSession(m_session.get());
    m_session->AttachDevice(m_device.get());
    Settings = new TSettingsForm(this);
    m_session->AttachSettings(Settings);
    BootP = new TBootPForm(this);
    Logging = new TLoggingForm(*m_session, this);
    // The technician tools know the unit through the session; what only this window keeps
    // about it they ask for here.
    ToolsHost tools;
    tools.ratedPower = [this] { return m_device->RatedPower; };
    tools.hasOutputControl = [this] { return m_device->HasOutputControl; };
    tools.statusBitTime = [this](int bit) { return bit >= 0 && bit < 32 ? StatusBitTime[bit] : QDateTime(); };
    tools.readInterval = [this] { return ReadTimer->interval(); };
    tools.clearError = [this] { ClearError(); };
    tools.configureFromUnit = [this] { ConfigureFromUnit(); };
    Scan = new TScan(*m_session, tools, this);
    TechKRN = new TTechKRNForm(*m_session, tools, this);
    Settings->SetReadTimer(ReadTimer);
    Settings->SetLockedQuery([this] { return m_session->Locked; });
    Settings->SetSettingsFileQuery([this] { return m_session->SettingsFile; });

    buildMenus();
    buildToolBar();

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(4, 4, 4, 0);
    column->setSpacing(4);
    column->addWidget(buildStatusStrip());
    auto* body = new QHBoxLayout;
    body->addWidget(buildLeftPanel());
    body->addWidget(buildCentre(), 0);
    body->addWidget(buildPages(), 1);
    column->addLayout(body, 1);
    Status = new TStatusFrame(central);
    auto* statusPanel = new QFrame(central);
    statusPanel->setObjectName(QStringLiteral("StatusPanel"));
    auto* statusRow = new QHBoxLayout(statusPanel);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->addWidget(Status);
    column->addWidget(statusPanel);
    setCentralWidget(central);
    QSize size(1200, 760);
    if (const QScreen* screen = QApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize());
    resize(size);

    wireSession();
    wireConnectionWindows();
    nameForAccessibility();
}

TMainForm::~TMainForm()
{
    // The session goes first, then the generator object (which closes the port).
    ReadTimer->stop();
    m_session.reset();
    m_device->SetSession(nullptr);
    m_device.reset();
}
int TMainForm::SendCommand(int command, int requestLength, int* replyLength, bool quiet)
{
    const int length = std::clamp(requestLength, 0, int(DataBuf.size()));
    const CommandReply reply = m_session->Command(
        command, QByteArray(reinterpret_cast<const char*>(DataBuf.data()), length), quiet);
    const int n = std::min(reply.size(), int(DataBuf.size()));
    if (n > 0)
        std::memcpy(DataBuf.data(), reply.bytes(), static_cast<std::size_t>(n));
    if (replyLength)
        *replyLength = n;
    return reply.status;
}

QString TMainForm::PortText() const
{
    return ConnectBar->PortText();
}

QString TMainForm::HostText() const
{
    return ConnectBar->HostText();
}

void TMainForm::ShowSettings()
{
    SettingsBtn->setChecked(true);
    Settings->ShowSettings();
    SettingsBtn->setChecked(false);
}
void TMainForm::ClearError()
{
    Status->ClearError();
}

void TMainForm::SetCaptionText(const QString& title)
{
    // Only the window title: a display name set on the application would be appended to it.
    setWindowTitle(title);
}

void TMainForm::Exchange(SettingsStore& store)
{
    store.SetSection(QStringLiteral("Main"));
    // The position of the frame, title bar included, both ways: a window placed by its inner
    // area but saved by its frame (or the other way round) walks by the title bar's height
    // on every start.
    // While the restored place is still being settled with the window manager, the place
    // asked for is the one to keep.
    const QPoint frame = m_frameChecks > 0 ? m_wantedFrame : frameGeometry().topLeft();
    int top = store.ExchangeInteger(QStringLiteral("Top"), frame.y());
    int left = store.ExchangeInteger(QStringLiteral("Left"), frame.x());
    if (store.Reading()) {
        // A position from a larger screen must not leave the window out of reach.
        if (const QScreen* screen = QApplication::primaryScreen()) {
            const QRect area = screen->geometry();
            top = std::min(top, area.height() - 100);
            left = std::min(left, area.width() - 100);
        }
        move(left, top);
        // Once the window exists (the settings are loaded when it is first shown) the
        // window manager may not have put its frame round it yet, and the move above takes
        // the inner area for the frame. Asking for the frame's place once the window is up
        // leaves the arithmetic to the window manager, which knows the frame.
        if (windowHandle()) {
            const QPoint wanted(left, top);
            // Asked every time: before the frame is on, the window cannot tell whether the
            // move above put the frame or the inner area at the wanted place. Window managers
            // differ in how they take a place asked for before they framed the window, so
            // the place is checked again, for a short while, once the frame is known.
            m_wantedFrame = wanted;
            m_frameChecks = 30;
            QTimer::singleShot(0, this, [this, wanted] {
                if (QWindow* handle = windowHandle())
                    handle->setFramePosition(wanted);
                checkFramePlace();
            });
        }
    }
    const int ch1 = store.ExchangeInteger(QStringLiteral("SelCh1"), SelCh1->currentIndex());
    const int ch2 = store.ExchangeInteger(QStringLiteral("SelCh2"), SelCh2->currentIndex());
    if (store.Reading()) {
        SelCh1->setCurrentIndex(std::clamp(ch1, -1, SelCh1->count() - 1));
        SelCh2->setCurrentIndex(std::clamp(ch2, -1, SelCh2->count() - 1));
    }
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    m_session->OutputOnText = QStringLiteral("RF is On");
    if (!m_session->Start(m_arguments)) {
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    PageControl1->setCurrentWidget(ScopeTab);
    SelCh1->setCurrentIndex(0);
    SelCh2->setCurrentIndex(1);
}

void TMainForm::CloseWithoutQuestions()
{
    if (m_closedWithoutQuestions)
        return;
    m_closedWithoutQuestions = true;
    m_session->CloseWithoutQuestions();
    close();
    // Every event loop ends, those of open dialogs and message boxes too (they return as
    // cancelled), so the program ends even with a question on the screen.
    QCoreApplication::exit(0);
}

void TMainForm::checkFramePlace()
{
    QWindow* handle = windowHandle();
    if (m_frameChecks <= 0 || !handle)
        return;
    --m_frameChecks;
    if (!handle->frameMargins().isNull()) {
        if (frameGeometry().topLeft() == m_wantedFrame) {
            // Where it belongs; one more look a little later, in case the frame came after.
            m_frameChecks = std::min(m_frameChecks, 2);
        } else {
            handle->setFramePosition(m_wantedFrame);
        }
    }
    QTimer::singleShot(100, this, &TMainForm::checkFramePlace);
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    if (m_closedWithoutQuestions || m_session->CanClose())
        event->accept();
    else
        event->ignore();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // Filters see key events even for a disabled control; a disabled (locked) control sends nothing.
    if (event->type() == QEvent::KeyPress && static_cast<QWidget*>(watched)->isEnabled()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == SetpointEdit && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            ClearError();
            SendSetpoint();
            return true;
        }
        if (watched == SetpointScrollBar)
            return setpointKey(key);
    }
    if (watched == PAlarm && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The alarm line leads to what the alarm is: the fault report.
        PageControl1->setCurrentWidget(InfoTab);
        Info->ShowFaults();
        return true;
    }
    if (watched == SetpointScrollBar) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                m_leftButtonOnSetpoint = true;
            break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                m_leftButtonOnSetpoint = false;
            break;
        case QEvent::Wheel:
            return true; // swallowed: a wheel notch must not change a running generator
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::PrintImage()
{
    QPrinter printer;
    if (!ui::ChoosePrinter(this, &printer))
        return;
    const QPixmap image = clientImage();
    QPainter painter(&printer);
    const QRect page = painter.viewport();
    QSize size = image.size();
    size.scale(page.size(), Qt::KeepAspectRatio);
    painter.drawPixmap(QRect(page.topLeft(), size), image);
}

void TMainForm::CopyImage()
{
    QApplication::clipboard()->setPixmap(clientImage());
}

// Everything below the menu bar: the tool bar with the connect bar, the panel, the status bar.
QPixmap TMainForm::clientImage()
{
    const int top = menuBar()->isVisible() ? menuBar()->geometry().bottom() + 1 : 0;
    return grab(QRect(0, top, width(), height() - top));
}
