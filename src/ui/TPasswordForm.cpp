/*
 * Builds the lock dialog from a label, a masked line edit and OK and Cancel buttons. AskPassword
 * either answers from the active script's password queue or runs a fresh dialog modally, then
 * hands back what was typed.
 */
#include "TPasswordForm.h"

#include "ScriptHooks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kDesignCaption = QStringLiteral("Lock DXP");
const QString kPasswordHint = QStringLiteral("Enter password");
const QString kOk = QStringLiteral("OK");
const QString kCancel = QStringLiteral("Cancel");
}

TPasswordForm::TPasswordForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("PasswordForm"));
    setWindowTitle(kDesignCaption);

    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("Label"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_label->setMinimumWidth(240);

    m_passwordEdit = new QLineEdit(this);
    m_passwordEdit->setObjectName(QStringLiteral("PasswordEdit"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_passwordEdit->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // '*'
    m_passwordEdit->setToolTip(kPasswordHint);
    // The buddy lets the label's mnemonic, if the prompt has one, move focus to the password box.
    m_label->setBuddy(m_passwordEdit);

    m_okBtn = new QPushButton(kOk, this);
    m_okBtn->setObjectName(QStringLiteral("OkBtn"));
    m_okBtn->setDefault(true);
    m_okBtn->setAutoDefault(true);
    connect(m_okBtn, &QPushButton::clicked, this, &QDialog::accept);

    m_cancelBtn = new QPushButton(kCancel, this);
    m_cancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // With Cancel not auto-default, Enter keeps pressing OK even while Cancel has focus.
    m_cancelBtn->setAutoDefault(false);
    connect(m_cancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okBtn);
    buttons->addWidget(m_cancelBtn);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_passwordEdit);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TPasswordForm::setPrompt(const QString &prompt)
{
    m_label->setText(prompt);
}

QString TPasswordForm::password() const
{
    return m_passwordEdit->text();
}

void TPasswordForm::clearPassword()
{
    m_passwordEdit->clear();
}

void TPasswordForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // After the base class handles the show, focus goes to the password box, so typing starts
    // there each time the dialog appears.
    m_passwordEdit->setFocus(Qt::OtherFocusReason);
}

bool AskPassword(QWidget *parent, const QString &caption, const QString &prompt, QString *text)
{
    if (auto *script = ui::detail::ActiveScript()) {
        script->record(QStringLiteral("password"), caption, prompt);
        // An empty queue counts as a dialog ended without OK and with empty text, so *text is
        // still written.
        const auto answer = ui::detail::ScriptState::take(script->passwords).value_or(ui::detail::PasswordAnswer{false, QString()});
        if (text)
            *text = answer.text;
        return answer.ok;
    }
    TPasswordForm form(parent);
    form.setWindowTitle(caption);
    form.setPrompt(prompt);
    form.clearPassword();
    const bool ok = form.exec() == QDialog::Accepted;
    // *text is filled even when the dialog was cancelled; callers must check the returned flag
    // before using it.
    if (text)
        *text = form.password();
    return ok;
}
