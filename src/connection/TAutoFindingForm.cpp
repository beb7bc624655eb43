#include "TAutoFindingForm.h"

#include "LinkStatus.h"
#include "StopOverlay.h"
#include "TzGauge.h"

#include <QCoreApplication>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace {
const QString kStopHint = QStringLiteral("Stop auto finding");
const QString kStop = QStringLiteral("Stop");
constexpr int kStartDelayMs = 100; // the window is up and painted before the first attempt
} // namespace

TAutoFindingForm::TAutoFindingForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AutoFindingForm"));
    stopoverlay::Prepare(this);
    StopBtn = new QToolButton(this);
    StopBtn->setObjectName(QStringLiteral("StopBtn"));
    StopBtn->setToolTip(kStopHint);
    StopBtn->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
    StopBtn->setCheckable(true);
    Stop1Btn = new QToolButton(this);
    Stop1Btn->setObjectName(QStringLiteral("Stop1Btn"));
    Stop1Btn->setText(kStop);
    Stop1Btn->setCheckable(true);
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(kStartDelayMs);
    Timer->setSingleShot(true);
    connect(Timer, &QTimer::timeout, this, &TAutoFindingForm::TimerTimer);
    connect(StopBtn, &QToolButton::clicked, this, &TAutoFindingForm::StopBtnClick);
    connect(Stop1Btn, &QToolButton::clicked, this, &TAutoFindingForm::StopBtnClick);
}

void TAutoFindingForm::SetAnchors(QWidget* connectBarButton, QWidget* dialogButton)
{
    m_barAnchor = connectBarButton;
    m_dialogAnchor = dialogButton;
}

int TAutoFindingForm::Search(const UnitSearch::Plan& plan, bool fromConnectBar)
{
    m_plan = plan;
    m_plan.skipCurrentPort = SkipCurrentPort;
    FromConnectBar = fromConnectBar;
    m_found = {};
    return exec();
}

void TAutoFindingForm::showEvent(QShowEvent* event)
{
    if (FromConnectBar)
        stopoverlay::LayOver(this, m_barAnchor, StopBtn, Stop1Btn);
    else
        stopoverlay::LayOver(this, m_dialogAnchor, Stop1Btn, StopBtn);
    if (m_gauge) {
        m_gauge->setCaption(QString());
        m_gauge->setValue(0);
        m_gauge->show();
        m_gauge->raise();
    }
    Timer->start();
    QDialog::showEvent(event);
}

bool TAutoFindingForm::stopDown() const
{
    return StopBtn->isChecked() || Stop1Btn->isChecked();
}

void TAutoFindingForm::StopBtnClick()
{
    if (!m_searching)
        return;
    StopBtn->setChecked(StopBtn->isEnabled() || StopBtn->isChecked());
    Stop1Btn->setChecked(Stop1Btn->isEnabled() || Stop1Btn->isChecked());
    // A port without a unit holds an attempt for two time-outs; the user need not wait them out.
    if (m_attemptRunning && m_door.interrupt) {
        m_door.interrupt();
        m_interrupted = true;
    }
}

void TAutoFindingForm::reject()
{
    if (m_searching)
        StopBtnClick(); // the search ends and closes the window with Cancel
    else
        QDialog::reject();
}

void TAutoFindingForm::TimerTimer()
{
    Timer->stop();
    if (m_searching)
        return;
    m_searching = true;
    m_interrupted = false;
    UnitSearch search(m_plan);
    const UnitSearch::Plan plan = m_plan;
    if (m_gauge)
        m_gauge->setMax(std::max(1, search.Total()));
    int result = ModalResult::Abort;
    for (;;) {
        // The Stop buttons (and nothing else the modal window lets through) are served here,
        // and during each attempt's wait on the link.
        QCoreApplication::processEvents();
        if (stopDown()) {
            result = ModalResult::Cancel;
            break;
        }
        const std::optional<UnitSearch::Attempt> attempt = search.Next();
        if (!attempt)
            break;
        if (m_gauge) {
            m_gauge->setValue(attempt->progress);
            m_gauge->setCaption(attempt->port);
        }
        emit attemptStarting(attempt->port, attempt->baud);
        m_attemptRunning = true;
        const int outcome = m_door.run([&](CDevice& device) {
            return int(UnitSearch::Try(device, *attempt, plan.timeoutMs, plan.address));
        });
        m_attemptRunning = false;
        if (outcome == LinkStatus::Disconnected) { // the session closed under us
            result = ModalResult::Cancel;
            break;
        }
        search.Record(static_cast<UnitSearch::Outcome>(outcome));
        if (stopDown() && outcome != UnitSearch::Found) {
            result = ModalResult::Cancel;
            break;
        }
        if (search.IsFound()) {
            m_found = search.Last();
            result = ModalResult::OK;
            break;
        }
    }
    // A stop that came as an attempt was ending must not stay raised for the next job on the
    // link: an empty job ends it.
    if (m_interrupted)
        m_door.run([](CDevice&) { return 0; });
    if (m_gauge)
        m_gauge->hide();
    m_searching = false;
    done(result);
}
