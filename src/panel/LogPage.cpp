/*
 * Builds the Internal Log tab. Enable and Disable send SetInternalLog with a one-byte argument of
 * 1 or 0, and Show runs the log viewer through its exec. Each action clears the session error
 * first.
 */
#include "LogPage.h"
#include "SpeedButton.h"

#include "CDXP.h"
#include "Commands.h"
#include "TShowLogForm.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

LogPage::LogPage(CDXP& session, QWidget* parent)
    : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("LogTab"));
    auto* column = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    EnableLogBtn = speedButton(QStringLiteral("EnableLogBtn"), QStringLiteral("Enable"), QStringLiteral("Enable internal log"), this, QSize(72, 26));
    DisableLogBtn = speedButton(QStringLiteral("DisableLogBtn"), QStringLiteral("Disable"), QStringLiteral("Disable internal log"), this, QSize(72, 26));
    ShowLogBtn = speedButton(QStringLiteral("ShowLogBtn"), QStringLiteral("Show..."), QStringLiteral("Show internal log"), this, QSize(72, 26));
    row->addWidget(EnableLogBtn);
    row->addWidget(DisableLogBtn);
    row->addWidget(ShowLogBtn);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);

    // Made once, hidden, and kept for the program's life like every other window.
    m_viewer = new TShowLogForm(session, this);

    connect(EnableLogBtn, &QToolButton::clicked, this, [this] { setLog(true); });
    connect(DisableLogBtn, &QToolButton::clicked, this, [this] { setLog(false); });
    connect(ShowLogBtn, &QToolButton::clicked, this, [this] {
        m_session.ClearError();
        m_viewer->exec();
    });
}

void LogPage::setLog(bool on)
{
    m_session.ClearError();
    // The command's returned status is not examined here.
    m_session.Command(Cmd::SetInternalLog, QByteArray(1, on ? '\x01' : '\x00'));
}

void LogPage::UpdateControlStates(bool locked)
{
    // The lock state alone decides, so unlocking enables all three buttons again.
    for (QToolButton* b : {EnableLogBtn, DisableLogBtn, ShowLogBtn})
        b->setEnabled(!locked);
}
