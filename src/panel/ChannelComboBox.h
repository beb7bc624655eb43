#pragma once
// A scope channel selector that says when its list closes, whether or not a choice was made,
// so the keyboard focus can leave it then (and only then: arrow keys on the closed box must
// keep stepping through the choices).
#include <QComboBox>

class ChannelComboBox : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;

    void hidePopup() override
    {
        QComboBox::hidePopup();
        emit popupClosed();
    }

signals:
    void popupClosed();
};
