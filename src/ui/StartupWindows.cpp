/*
 * Draws the splash picture and an instrument-dial emblem with QPainter, and builds the About box
 * and the disclaimer dialog from labels, buttons and layouts. drawEmblem is shared: the splash
 * paints it straight into its picture, and the About box gets it through emblemPixmap at the
 * screen's pixel ratio. The splash renders its picture once at construction; a single-shot timer
 * or a click then closes it, and Qt deletes it. The About link and the disclaimer go through
 * OpenWithShell and the active DialogScript, so a scripted test sees them recorded instead of
 * shown. IsPreliminaryBuild reads the release digits at the end of a product identifier.
 */
#include "StartupWindows.h"

#include "Beep.h"
#include "MessageBoxes.h"
#include "ScriptHooks.h"
#include "Shell.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadialGradient>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace ui {

namespace {

const QString kProductName = QStringLiteral("KRN");
const QString kProductSubtitle = QStringLiteral("  Virtual Front Panel");
const QString kSplashTitle = QStringLiteral("KRN DXP");
const QString kSplashSubtitle = QStringLiteral("Virtual Front Panel");
const QString kMaker = QStringLiteral("Halvern Systems, Inc.");
// The maker's product page; the one place to change when the address moves.
const QString kMakerUrl = QStringLiteral("https://www.halvern-systems.example/krn-dxp");
const QString kAboutCaption = QStringLiteral("About KRN DXP");
const QString kAcceptText = QStringLiteral("I accept");
const QString kDeclineText = QStringLiteral("I do not accept");
const QString kOk = QStringLiteral("OK");

// One sentence per line, joined with newlines both for the label and for the text a script
// records, so a test reads exactly what the dialog shows.
const QStringList kDisclaimer = {
    QStringLiteral("THIS SOFTWARE VERSION IS AN UNRELEASED, PRELIMINARY VERSION."),
    QStringLiteral("IT IS PROVIDED FOR EVALUATION AND TESTING ONLY AND MAY CONTAIN ERRORS."),
    QStringLiteral("IT MAY NOT CONTROL OR SHOW THE GENERATOR AS EXPECTED."),
    QStringLiteral("DO NOT USE IT FOR PRODUCTION OR UNATTENDED OPERATION."),
    QStringLiteral("YOU USE IT AT YOUR OWN RISK."),
};

// The two panel colours form the splash background gradient, light at the top and dark at the
// bottom; the accent is the splash trim rule and, darkened, the emblem's wave.
const QColor kPanelDark(22, 30, 44);
const QColor kPanelLight(48, 62, 84);
const QColor kAccent(255, 170, 0);
const QColor kDialFace(236, 240, 244);
const QColor kNeedle(200, 30, 30);

// An instrument dial: steel bezel, light face with a scale, a needle most of the way up and
// an RF wave below the pivot. Used by the splash picture and the About box.
void drawEmblem(QPainter &p, const QRectF &box)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The dial fits the shorter side of box and is centred in it, so a box that is not square
    // leaves equal margins on its long side.
    const qreal r = std::min(box.width(), box.height()) / 2;
    const QPointF c = box.center();

    QLinearGradient bezel(c.x() - r, c.y() - r, c.x() + r, c.y() + r);
    bezel.setColorAt(0, QColor(245, 247, 250));
    bezel.setColorAt(0.5, QColor(140, 148, 160));
    bezel.setColorAt(1, QColor(70, 76, 88));
    p.setPen(Qt::NoPen);
    p.setBrush(bezel);
    p.drawEllipse(c, r, r);

    // The face covers 86% of the radius, leaving the outer 14% visible as the bezel ring.
    const qreal face = r * 0.86;
    QRadialGradient faceFill(c, face);
    faceFill.setColorAt(0, Qt::white);
    faceFill.setColorAt(1, kDialFace.darker(108));
    p.setBrush(faceFill);
    p.drawEllipse(c, face, face);

    // Scale: 270 degrees, clockwise from lower left; the top fifth marked as the red zone.
    const qreal startDeg = 225, spanDeg = 270;
    const qreal arcR = face * 0.78;
    QRectF arcBox(c.x() - arcR, c.y() - arcR, 2 * arcR, 2 * arcR);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(200, 40, 40), std::max<qreal>(2, face * 0.07), Qt::SolidLine, Qt::FlatCap));
    // Qt arcs take 1/16 degree, counterclockwise from three o'clock. The scale runs from 225 down
    // to -45 degrees, so its last fifth spans -45 to 9 degrees: the red band starts at -45 and
    // sweeps 54 degrees counterclockwise.
    p.drawArc(arcBox, int((startDeg - spanDeg) * 16), int(spanDeg * 0.2 * 16));
    // 21 ticks split the 270 degrees into 13.5-degree steps; i = 0, 5, 10, 15 and 20 are major
    // ticks, which reach further in (0.80 of the arc radius instead of 0.88) and are drawn
    // thicker.
    for (int i = 0; i <= 20; ++i) {
        const qreal a = (startDeg - spanDeg * i / 20.0) * std::numbers::pi / 180;
        const bool major = i % 5 == 0;
        const qreal inner = arcR * (major ? 0.80 : 0.88);
        p.setPen(QPen(QColor(30, 34, 40), std::max<qreal>(1, face * (major ? 0.03 : 0.015))));
        // Angles count counterclockwise but screen y grows downward, hence y minus the sine.
        p.drawLine(QPointF(c.x() + inner * std::cos(a), c.y() - inner * std::sin(a)),
                   QPointF(c.x() + arcR * std::cos(a), c.y() - arcR * std::sin(a)));
    }

    // A few periods of a sine below the pivot: radio frequency.
    QPainterPath wave;
    // The wave is 0.7 of the face wide, centred on the pivot horizontally, with its baseline 0.45
    // of the face below the pivot.
    const qreal w = face * 0.7, amp = face * 0.09, y0 = c.y() + face * 0.45;
    for (int i = 0; i <= 60; ++i) {
        const qreal x = c.x() - w / 2 + w * i / 60.0;
        // 61 points over three periods: i = 20 closes the first period and i = 60 the third.
        const qreal y = y0 - amp * std::sin(3 * 2 * std::numbers::pi * i / 60.0);
        if (i == 0)
            wave.moveTo(x, y);
        else
            wave.lineTo(x, y);
    }
    p.setPen(QPen(kAccent.darker(115), std::max<qreal>(1.5, face * 0.035), Qt::SolidLine, Qt::RoundCap));
    p.drawPath(wave);

    // The needle sits at 68% of the scale: 225 - 270 * 0.68 = 41.4 degrees, upper right. Its tip
    // stops at 0.95 of the arc radius, inside the tick marks' outer ends.
    const qreal needleDeg = (startDeg - spanDeg * 0.68) * std::numbers::pi / 180;
    p.setPen(QPen(kNeedle, std::max<qreal>(2, face * 0.045), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c, QPointF(c.x() + arcR * 0.95 * std::cos(needleDeg), c.y() - arcR * 0.95 * std::sin(needleDeg)));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 44, 52));
    // The pivot cap is drawn last so it covers the root of the needle.
    p.drawEllipse(c, face * 0.09, face * 0.09);
    // Restores the caller's pen, brush and render hints; the splash goes on drawing text with the
    // same painter.
    p.restore();
}

QPixmap emblemPixmap(int size, qreal dpr)
{
    // The pixmap holds size * dpr device pixels but is drawn at size logical pixels; for example,
    // size 96 at a ratio of 2 gives a 192 by 192 buffer.
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // Inset by one pixel so the antialiased edge of the bezel is not clipped at the pixmap border.
    drawEmblem(p, QRectF(1, 1, size - 2, size - 2));
    return pm;
}

} // namespace

// --- splash ---

TSplashForm::TSplashForm(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_picture(picture())
{
    setObjectName(QStringLiteral("SplashForm"));
    // Lets ShowSplash drop its pointer: whatever closes the window also frees it.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kWidth, kHeight);
    // The timer is a child of the form, so it is destroyed with it and cannot fire on a deleted
    // window.
    auto *timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("SplashTimer"));
    timer->setSingleShot(true);
    timer->setInterval(kDisplayMs);
    connect(timer, &QTimer::timeout, this, &QWidget::close);
    timer->start();
}

// Static, so the picture can be produced without a window; each form calls it once, in its
// initializer.
QImage TSplashForm::picture()
{
    QImage img(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient bg(0, 0, 0, kHeight);
    bg.setColorAt(0, kPanelLight);
    bg.setColorAt(1, kPanelDark);
    p.fillRect(img.rect(), bg);
    // A frame and an accent rule, like the trim of a rack panel.
    p.setPen(QPen(QColor(120, 132, 150), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(1, 1, kWidth - 2, kHeight - 2));
    // The rule at y 262 lies between the emblem, which ends at 240, and the title band, which
    // starts at 270, with 40-pixel margins on both sides.
    p.fillRect(QRectF(40, 262, kWidth - 80, 3), kAccent);

    // A 210-pixel square centred horizontally: at a width of 512 it spans x 151 to 361.
    drawEmblem(p, QRectF(kWidth / 2.0 - 105, 30, 210, 210));

    QFont title(QStringLiteral("Sans Serif"));
    title.setPixelSize(54);
    title.setBold(true);
    title.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 270, kWidth, 64), Qt::AlignCenter, kSplashTitle);

    QFont sub(QStringLiteral("Sans Serif"));
    sub.setPixelSize(22);
    p.setFont(sub);
    p.setPen(QColor(200, 210, 224));
    p.drawText(QRectF(0, 330, kWidth, 32), Qt::AlignCenter, kSplashSubtitle);

    QFont small(QStringLiteral("Sans Serif"));
    small.setPixelSize(11);
    p.setFont(small);
    p.setPen(QColor(140, 152, 170));
    // Small right-aligned line, 12 pixels from the right edge and 22 from the bottom.
    p.drawText(QRectF(0, kHeight - 22, kWidth - 12, 16), Qt::AlignRight | Qt::AlignVCenter, kMaker);
    return img;
}

void TSplashForm::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The window's size is fixed to the picture's size, so the image is drawn unscaled.
    p.drawImage(0, 0, m_picture);
}

void TSplashForm::mousePressEvent(QMouseEvent *event)
{
    // Any mouse button closes the splash; the event is accepted so it does not propagate to the
    // parent.
    event->accept();
    close();
}

void ShowSplash(QWidget *parent)
{
    // No pointer is kept and show() does not wait, so this returns at once and the splash frees
    // itself on close.
    auto *splash = new TSplashForm(parent);
    splash->show();
    splash->raise();
}

// --- about ---

TAboutForm::TAboutForm(const QString &productId, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(kAboutCaption);

    auto *emblem = new QLabel(this);
    emblem->setObjectName(QStringLiteral("Emblem"));
    // A 96-pixel emblem at this widget's pixel ratio, inside a 100-pixel label, leaving a 2-pixel
    // margin on each side.
    emblem->setPixmap(emblemPixmap(96, devicePixelRatioF()));
    emblem->setFixedSize(100, 100);
    emblem->setAlignment(Qt::AlignCenter);

    auto *name = new QLabel(kProductName + kProductSubtitle, this);
    name->setObjectName(QStringLiteral("ProductName"));
    QFont nameFont = name->font();
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.6);
    nameFont.setBold(true);
    name->setFont(nameFont);

    auto *id = new QLabel(productId, this);
    id->setObjectName(QStringLiteral("ProductId"));
    id->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *maker = new QLabel(QStringLiteral("\u00A9 ") + kMaker, this);
    maker->setObjectName(QStringLiteral("Copyright"));

    auto *link = new QLabel(this);
    link->setObjectName(QStringLiteral("LinkLabel"));
    // The label shows only the host part while href carries the full address; both are
    // HTML-escaped because the label uses rich text.
    link->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(kMakerUrl.toHtmlEscaped(), QUrl(kMakerUrl).host().toHtmlEscaped()));
    link->setTextFormat(Qt::RichText);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Opened by us rather than by the label, so every shell open goes through one helper.
    link->setOpenExternalLinks(false);
    // linkActivated delivers the href, which is the full address.
    connect(link, &QLabel::linkActivated, this, &TAboutForm::LinkLabelLinkClick);

    auto *ok = new QPushButton(kOk, this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *texts = new QVBoxLayout;
    texts->addWidget(name);
    texts->addWidget(id);
    texts->addSpacing(8);
    texts->addWidget(maker);
    texts->addWidget(link);
    texts->addStretch();

    auto *top = new QHBoxLayout;
    top->addWidget(emblem, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(texts);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(ok, 0, Qt::AlignRight);
    // The dialog takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString TAboutForm::linkUrl() const
{
    // The same constant the link's href is built from.
    return kMakerUrl;
}

void TAboutForm::LinkLabelLinkClick(const QString &link)
{
    // The result of OpenWithShell is ignored; nothing happens in the dialog if the desktop cannot
    // open the address.
    OpenWithShell(QUrl(link));
}

// --- disclaimer ---

TAcceptForm::TAcceptForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("AcceptForm"));
    setWindowTitle(kProgramCaption);

    // The same newline join that RunAcceptForm records under a script.
    auto *text = new QLabel(kDisclaimer.join(QLatin1Char('\n')), this);
    text->setObjectName(QStringLiteral("DisclaimerText"));
    QFont bold = text->font();
    bold.setBold(true);
    text->setFont(bold);
    text->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    text->setMargin(10);

    m_accept = new QRadioButton(kAcceptText, this);
    m_accept->setObjectName(QStringLiteral("AcceptBtn"));
    m_decline = new QRadioButton(kDeclineText, this);
    m_decline->setObjectName(QStringLiteral("DeclineBtn"));
    // The group is exclusive and neither button starts checked; buttonToggled fires on both
    // checking and unchecking, and each time updateOk rechecks the state.
    auto *group = new QButtonGroup(this);
    group->addButton(m_accept);
    group->addButton(m_decline);
    connect(group, &QButtonGroup::buttonToggled, this, &TAcceptForm::updateOk);

    m_okBtn = new QPushButton(kOk, this);
    m_okBtn->setObjectName(QStringLiteral("OKBtn"));
    m_okBtn->setDefault(true);
    connect(m_okBtn, &QPushButton::clicked, this, &TAcceptForm::OKBtnClick);

    auto *choice = new QVBoxLayout;
    choice->addWidget(m_accept);
    choice->addWidget(m_decline);
    auto *bottom = new QHBoxLayout;
    bottom->addLayout(choice);
    bottom->addStretch();
    bottom->addWidget(m_okBtn, 0, Qt::AlignBottom);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(bottom);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // No choice is made yet, so this call starts OK disabled.
    updateOk();
}

QStringList TAcceptForm::disclaimerLines()
{
    return kDisclaimer;
}

void TAcceptForm::updateOk()
{
    // Once either button is checked, the exclusive group always keeps one checked, so OK stays
    // enabled from then on.
    m_okBtn->setEnabled(m_accept->isChecked() || m_decline->isChecked());
}

void TAcceptForm::OKBtnClick()
{
    // With neither button checked the click does nothing; updateOk keeps OK disabled in that
    // state.
    if (m_accept->isChecked())
        accept();
    else if (m_decline->isChecked())
        reject();
}

bool RunAcceptForm(QWidget *parent)
{
    // The beep sounds in both paths, scripted or not.
    Beep();
    if (auto *script = detail::ActiveScript()) {
        script->record(QStringLiteral("accept"), kProgramCaption, kDisclaimer.join(QLatin1Char('\n')));
        // An empty accept queue means the disclaimer is not accepted.
        return detail::ScriptState::take(script->accepts).value_or(false);
    }
    TAcceptForm form(parent);
    // Closing the window or pressing Escape gives Rejected, so the result is false.
    return form.exec() == QDialog::Accepted;
}

bool IsPreliminaryBuild(const QString &productId)
{
    // Matches a point followed by exactly two digits at the end of the trimmed text: "3815062B.00"
    // captures "00" and is a release, "3815062B.01" is preliminary, and "3815062B" or "X.100" do
    // not match and so count as preliminary.
    static const QRegularExpression release(QStringLiteral("\\.(\\d\\d)$"));
    const auto m = release.match(productId.trimmed());
    // Without readable release digits the build cannot claim to be a release.
    return !m.hasMatch() || m.captured(1) != QLatin1String("00");
}

} // namespace ui
