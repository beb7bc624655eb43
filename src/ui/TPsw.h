#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The technician access dialog: a user name and a password (pre-filled, so only the user
// name has to be typed) that open the protected settings of the technician console. It is
// asked once per program run; nothing about it is stored.
class TPsw : public QDialog
{
    Q_OBJECT
public:
    explicit TPsw(QWidget *parent = nullptr);

    // OK: grants access when both texts match exactly, denies it otherwise, and closes.
    void OKBtnClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *m_user;
    QLineEdit *m_passwd;
    QPushButton *m_okBtn;
};

// Program-wide technician access: -1 not asked yet, 0 denied, 1 granted.
int TechnicianAccess();
void SetTechnicianAccess(int value);
// Shows TPsw modally while the access is still -1 and returns the access afterwards. A dialog
// that ends without OK leaves it at -1, so it is asked again next time. Goes through the
// DialogScript when one is alive.
int AskTechnicianAccess(QWidget *parent);
// True for the exact user name and password of technician access (case-sensitive).
bool TechnicianCredentialsMatch(const QString &user, const QString &password);
