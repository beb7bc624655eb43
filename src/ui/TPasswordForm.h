#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The lock dialog: a prompt, a masked password box, OK and Cancel. The caller sets the caption
// and the prompt before each showing.
class TPasswordForm : public QDialog
{
    Q_OBJECT
public:
    explicit TPasswordForm(QWidget *parent = nullptr);

    void setPrompt(const QString &prompt);
    QString password() const;
    void clearPassword();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_label;
    QLineEdit *m_passwordEdit;
    QPushButton *m_okBtn;
    QPushButton *m_cancelBtn;
};

// Sets the caption and prompt, empties the password box and shows the dialog modally. True
// only when it ends with OK; *text receives what was typed (possibly empty). Goes through the
// DialogScript when one is alive.
bool AskPassword(QWidget *parent, const QString &caption, const QString &prompt, QString *text);
