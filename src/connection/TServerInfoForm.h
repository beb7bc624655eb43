#pragma once
// The gateway's information text, read from the connected gateway each time the window opens.
#include "LinkDoor.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class TServerInfoForm : public QDialog {
    Q_OBJECT
public:
    explicit TServerInfoForm(QWidget* parent = nullptr);
    void SetDoor(LinkDoor door) { m_door = std::move(door); }

    // Asks the gateway and fills the memo; then shows the window modally.
    int ShowInfo();
    void FillInfo();
    // The reply data as text: up to its first zero byte, line breaks as new lines.
    static QString InfoText(const QByteArray& reply);

    QPlainTextEdit* RemoteMemo;
    QPushButton* CloseBtn;

    static const QString kReadError;

private:
    LinkDoor m_door;
};
