/*
 * Builds a read-only, non-wrapping memo with a centred Close button, and refills it from the
 * gateway each time the window is shown. ShowInfo calls FillInfo before exec, so every opening
 * asks again. FillInfo sends a one-byte command through the door's command function and turns the
 * reply into text with InfoText. Without a door, or when the reply status is non-zero, it shows
 * the fixed error line instead.
 */
#include "TServerInfoForm.h"

#include "GatewayFrame.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

const QString TServerInfoForm::kReadError = QStringLiteral("Error reading gateway info");

TServerInfoForm::TServerInfoForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ServerInfoForm"));
    setWindowTitle(QStringLiteral("Server Info"));
    setMinimumSize(220, 130);
    resize(360, 220);
    auto* column = new QVBoxLayout(this);
    RemoteMemo = new QPlainTextEdit(this);
    RemoteMemo->setObjectName(QStringLiteral("RemoteMemo"));
    RemoteMemo->setReadOnly(true);
    RemoteMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    RemoteMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    CloseBtn = new QPushButton(QStringLiteral("&Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    CloseBtn->setToolTip(QStringLiteral("Close window"));
    column->addWidget(RemoteMemo, 1);
    column->addWidget(CloseBtn, 0, Qt::AlignHCenter);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
}

QString TServerInfoForm::InfoText(const QByteArray& reply)
{
    QByteArray text = reply;
    // Only the bytes before the first zero count: a reply "ABC\0junk" gives "ABC". With no zero
    // byte the whole reply is kept.
    const qsizetype zero = text.indexOf('\0');
    if (zero >= 0)
        text.truncate(zero);
    QString out = QString::fromLatin1(text);
    // CR LF pairs are replaced first, so each becomes a single new line; lone CRs follow. For
    // example "a\r\nb\rc" gives "a\nb\nc".
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

void TServerInfoForm::FillInfo()
{
    RemoteMemo->clear();
    if (!m_door.command) {
        RemoteMemo->setPlainText(kReadError);
        return;
    }
    const CommandReply reply = m_door.command(0, QByteArray(1, char(gw::Control::Information)));
    RemoteMemo->setPlainText(reply.status == 0 ? InfoText(reply.data) : kReadError);
}

int TServerInfoForm::ShowInfo()
{
    FillInfo();
    return exec();
}
