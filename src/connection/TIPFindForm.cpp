/*
 * Resolves a host name in the background while a modal dialog shows only Stop buttons. Lookup
 * stores the host, clears the old address and runs the dialog. showEvent lays the stop buttons
 * over the caller's anchor, creates the CGetHostByName lookup and starts the poll timer. The timer
 * ends the dialog with OK and the address once the status reads 1, and with Abort for any other
 * nonzero status; Stop and Escape end it with Cancel and no address.
 */
#include "TIPFindForm.h"

#include "StopOverlay.h"

#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace {
const QString kStop = QStringLiteral("Stop");
constexpr int kPollMs = 100; // how often the lookup's status is looked at
} // namespace

TIPFindForm::TIPFindForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("IPFindForm"));
    stopoverlay::Prepare(this);
    const QIcon stop = style()->standardIcon(QStyle::SP_BrowserStop);
    StopBtn = new QToolButton(this);
    StopBtn->setObjectName(QStringLiteral("StopBtn"));
    StopBtn->setIcon(stop);
    StopBtn->setToolTip(kStop);
    Stop1Btn = new QToolButton(this);
    Stop1Btn->setObjectName(QStringLiteral("Stop1Btn"));
    Stop1Btn->setText(kStop);
    Stop1Btn->setIcon(stop);
    Stop1Btn->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    IPFindTimer = new QTimer(this);
    IPFindTimer->setObjectName(QStringLiteral("IPFindTimer"));
    IPFindTimer->setInterval(kPollMs);
    connect(IPFindTimer, &QTimer::timeout, this, &TIPFindForm::IPFindTimerTimer);
    connect(StopBtn, &QToolButton::clicked, this, &TIPFindForm::StopBtnClick);
    connect(Stop1Btn, &QToolButton::clicked, this, &TIPFindForm::StopBtnClick);
}

TIPFindForm::~TIPFindForm() = default; // a lookup still running is detached, never waited for

void TIPFindForm::SetAnchors(QWidget* connectBarButton, QWidget* dialogButton)
{
    m_barAnchor = connectBarButton;
    m_dialogAnchor = dialogButton;
}

int TIPFindForm::Lookup(const QString& host, bool fromConnectBar)
{
    m_host = host;
    // Cleared so that an address from an earlier lookup can't be read after this one fails.
    m_address.clear();
    FromConnectBar = fromConnectBar;
    return exec();
}

void TIPFindForm::showEvent(QShowEvent* event)
{
    // The two stop buttons are passed in swapped order depending on which anchor the lookup was
    // started from.
    if (FromConnectBar)
        stopoverlay::LayOver(this, m_barAnchor, StopBtn, Stop1Btn);
    else
        stopoverlay::LayOver(this, m_dialogAnchor, Stop1Btn, StopBtn);
    m_lookup = std::make_unique<CGetHostByName>(m_host, m_resolver);
    IPFindTimer->start();
    QDialog::showEvent(event);
}

void TIPFindForm::IPFindTimerTimer()
{
    // A status of 0 means the lookup is still running.
    if (!m_lookup || m_lookup->Status() == 0)
        return;
    IPFindTimer->stop();
    const int status = m_lookup->Status();
    if (status == 1)
        m_address = m_lookup->Address();
    m_lookup.reset();
    done(status == 1 ? ModalResult::OK : ModalResult::Abort);
}

void TIPFindForm::StopBtnClick()
{
    IPFindTimer->stop();
    // Dropping the lookup detaches it: an answer that comes now is thrown away by the thread.
    m_lookup.reset();
    m_address.clear();
    if (isVisible())
        done(ModalResult::Cancel);
}

// Escape and closing the window take the same cancel path, so the lookup is dropped and the
// address cleared.
void TIPFindForm::reject()
{
    StopBtnClick();
}
