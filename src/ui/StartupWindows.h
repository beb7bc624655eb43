#pragma once

#include <QDialog>
#include <QImage>
#include <QWidget>

class QLabel;
class QRadioButton;
class QPushButton;

namespace ui {

// The splash window: our own picture, borderless and on top; a click or the end of its
// display time closes it, and it frees itself. Never blocks.
void ShowSplash(QWidget *parent = nullptr);

class TSplashForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 512;
    static constexpr int kHeight = 389;
    static constexpr int kDisplayMs = 2000;

    explicit TSplashForm(QWidget *parent = nullptr);

    // The picture the window shows, drawn once.
    static QImage picture();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QImage m_picture;
};

// "KRN" + "  Virtual Front Panel", the product identifier and a link to the maker's site.
class TAboutForm : public QDialog
{
    Q_OBJECT
public:
    TAboutForm(const QString &productId, QWidget *parent = nullptr);

    QString linkUrl() const;

private:
    void LinkLabelLinkClick(const QString &link);
};

// The disclaimer of a preliminary build. OK is enabled once a choice is made; the dialog is
// accepted only with "I accept" chosen, every other ending (including OK with "I do not
// accept") rejects it.
class TAcceptForm : public QDialog
{
    Q_OBJECT
public:
    explicit TAcceptForm(QWidget *parent = nullptr);

    static QStringList disclaimerLines();

private:
    void OKBtnClick();
    void updateOk();

    QRadioButton *m_accept;
    QRadioButton *m_decline;
    QPushButton *m_okBtn;
};

// Beeps and shows the disclaimer modally with the program caption; true only for "I accept".
// Goes through the DialogScript when one is alive (kind "accept").
bool RunAcceptForm(QWidget *parent);

// A product identifier such as "3815062B.00": the two digits after the point are the release
// digits, "00" marks a released build and anything else a preliminary one.
bool IsPreliminaryBuild(const QString &productId);

} // namespace ui
