// krn-widgets: every instrument control in each of its styles and states, side by side, with
// the configurations the main window uses. `krn-widgets --screenshot FILE` writes a PNG of the
// window and exits.

#include "ChartView.h"
#include "KrnVersion.h"
#include "TzGauge.h"
#include "TzLed.h"
#include "TzPanelMeter.h"
#include "TzScope.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QMetaEnum>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// Wraps a widget with a centred caption below it. The widget is fixed at its size at the time of
// the call, so any resize must come before labelled; otherwise the widget's default size is what
// the gallery shows.
QWidget *labelled(QWidget *w, const QString &text)
{
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(2, 2, 2, 2);
    l->setSpacing(2);
    w->setFixedSize(w->size());
    l->addWidget(w, 0, Qt::AlignHCenter);
    auto *cap = new QLabel(text);
    cap->setAlignment(Qt::AlignHCenter);
    l->addWidget(cap);
    return box;
}

// The two horizontal-edge meters are stacked in one column and the rest stand side by side. A
// trailing stretch keeps them packed to the left.
QGroupBox *meters()
{
    auto *g = new QGroupBox(QStringLiteral("Panel meters"));
    auto *l = new QHBoxLayout(g);

    auto *dial = new TzPanelMeter;
    dial->setValue(40);
    l->addWidget(labelled(dial, QStringLiteral("dial")));

    auto *alert = new TzPanelMeter;
    alert->setCaption(QStringLiteral("Watts"));
    alert->setValue(85);
    alert->resize(140, 120);
    l->addWidget(labelled(alert, QStringLiteral("dial in alert")));

    auto *steel = new TzPanelMeter;
    steel->setSteelLook(true);
    steel->setShowAll(false);
    steel->setCaption(QStringLiteral("kHz"));
    steel->setValue(55);
    l->addWidget(labelled(steel, QStringLiteral("steel, no pivot")));

    auto *fmeter = new TzPanelMeter;
    fmeter->setObjectName(QStringLiteral("FMeter"));
    fmeter->setPanelType(TzPanelMeter::zpEdgeHorz);
    fmeter->setMax(410);
    fmeter->setStepPerTick(50);
    fmeter->setScaleWidth(3);
    fmeter->setUseAlert(false);
    fmeter->setHouseColor(QColor(128, 128, 128));
    fmeter->setHouseStyle(Qt::SolidPattern);
    fmeter->resize(273, 59);
    fmeter->setCaption(QStringLiteral("2 MHz"));
    fmeter->setValue(240); // 2000 kHz
    auto *edges = new QVBoxLayout;
    edges->addWidget(labelled(fmeter, QStringLiteral("FMeter (horizontal edge)")));

    auto *horz = new TzPanelMeter;
    horz->setPanelType(TzPanelMeter::zpEdgeHorz);
    horz->setMin(-50);
    horz->setMax(50);
    horz->setAlert(30);
    horz->setValue(38);
    horz->resize(200, 50);
    edges->addWidget(labelled(horz, QStringLiteral("horizontal edge, -50…50, alert 30")));
    l->addLayout(edges);

    auto *vert = new TzPanelMeter;
    vert->setPanelType(TzPanelMeter::zpEdgeVert);
    vert->setSteelLook(true);
    vert->setValue(60);
    vert->setCaption(QStringLiteral("%"));
    vert->resize(50, 170);
    l->addWidget(labelled(vert, QStringLiteral("vertical edge")));

    auto *flat = new TzPanelMeter;
    // Min and Max are both 50, which shows how the meter draws a range of zero width.
    flat->setMin(50);
    flat->setMax(50);
    flat->setCaption(QStringLiteral("Min = Max"));
    l->addWidget(labelled(flat, QStringLiteral("zero span")));
    l->addStretch();
    return g;
}

QGroupBox *scopes()
{
    auto *g = new QGroupBox(QStringLiteral("Scopes"));
    auto *l = new QHBoxLayout(g);

    auto *scope = new TzScope;
    scope->setObjectName(QStringLiteral("zScope1"));
    scope->setMax(1000);
    scope->setGridYstep(100);
    scope->setBeam2Color(QColor(0, 255, 255));
    scope->setShowBeam2(true);
    scope->resize(420, 180);
    // Pushes kHistory samples from the highest index down to 0, so the trace fills the whole
    // history. Channel 1 is a slow sine at 600 ±250. Channel 2 is a faster sine at 150 ±60, plus a
    // step of 200 whenever i modulo 97 is below 8.
    for (int i = TzScope::kHistory - 1; i >= 0; --i) {
        const double t = i / 40.0;
        scope->setChannel1(static_cast<int>(600 + 250 * std::sin(t)));
        scope->setChannel2(static_cast<int>(150 + 60 * std::sin(3 * t) + (i % 97 < 8 ? 200 : 0)));
        scope->Push();
    }
    l->addWidget(labelled(scope, QStringLiteral("zScope1: Max 1000, grid 100, second beam aqua")));

    auto *small = new TzScope;
    // A sawtooth rising by 7 modulo 100 (0, 7, … 98, 5, 12 …) over 130 samples, on a scope left at
    // its defaults.
    for (int i = 0; i < 130; ++i) {
        small->setChannel1((i * 7) % 100);
        small->Push();
    }
    l->addWidget(labelled(small, QStringLiteral("default")));

    auto *flat = new TzScope;
    flat->setMax(0); // a write below Min stores Min + 1
    flat->setMin(1); // a write equal to Max is accepted: zero span
    flat->setGridXstep(0);
    l->addWidget(labelled(flat, QStringLiteral("zero span, no x grid")));
    l->addStretch();
    return g;
}

// Rows and columns come from the enums' meta-objects: two rows per LED style (dark, then lit) and
// one column per colour after the label column. The colour names go in row 6 and the extra LEDs in
// row 7.
QGroupBox *leds()
{
    auto *g = new QGroupBox(QStringLiteral("LEDs"));
    auto *grid = new QGridLayout(g);
    grid->setHorizontalSpacing(10);
    const QMetaEnum colors = QMetaEnum::fromType<TzLed::LedColorType>();
    const QMetaEnum styles = QMetaEnum::fromType<TzLed::LedStyleType>();
    for (int s = 0; s < styles.keyCount(); ++s) {
        for (int lit = 0; lit < 2; ++lit) {
            const int row = s * 2 + lit;
            grid->addWidget(new QLabel(QString::fromLatin1(styles.key(s)) + (lit ? QStringLiteral(" lit") : QStringLiteral(" dark"))), row, 0);
            for (int c = 0; c < colors.keyCount(); ++c) {
                auto *led = new TzLed;
                // The enum value at index s is cast, not s itself, so the cast holds even when the
                // enum values are not 0, 1, 2.
                led->setLedStyle(static_cast<TzLed::LedStyleType>(styles.value(s)));
                led->setLedColor(static_cast<TzLed::LedColorType>(colors.value(c)));
                led->setLit(lit);
                grid->addWidget(led, row, c + 1, Qt::AlignCenter);
            }
        }
    }
    for (int c = 0; c < colors.keyCount(); ++c) {
        auto *name = new QLabel(QString::fromLatin1(colors.key(c)));
        grid->addWidget(name, 6, c + 1, Qt::AlignCenter);
    }

    auto *extras = new QHBoxLayout;
    for (int size : {24, 40}) {
        auto *big = new TzLed;
        big->resize(size, size);
        big->setLedColor(TzLed::lctGreen);
        big->setLit(true);
        extras->addWidget(labelled(big, QStringLiteral("%1 px").arg(size)));
    }
    auto *bigSquare = new TzLed;
    bigSquare->resize(40, 40);
    bigSquare->setLedStyle(TzLed::lstSquare);
    bigSquare->setLedColor(TzLed::lctyellow);
    bigSquare->setLit(true);
    extras->addWidget(labelled(bigSquare, QStringLiteral("square 40 px")));
    auto *steel = new TzLed;
    steel->resize(24, 24);
    steel->setSteelLook(true);
    steel->setLedColor(TzLed::lctBlue);
    steel->setLit(true);
    extras->addWidget(labelled(steel, QStringLiteral("steel")));
    auto *user = new TzLed;
    user->resize(24, 24);
    user->setLedColor(TzLed::lctUser);
    // The user colour is supplied through the OnGetOnColor signal, which passes a pointer to the
    // colour to fill in; this handler writes 255, 128, 0.
    QObject::connect(user, &TzLed::OnGetOnColor, user, [](QColor *c) { *c = QColor(255, 128, 0); });
    user->setLit(true);
    extras->addWidget(labelled(user, QStringLiteral("user colour")));
    auto *blink = new TzLed;
    blink->resize(24, 24);
    blink->setLedColor(TzLed::lctRed);
    blink->setBlink(true);
    extras->addWidget(labelled(blink, QStringLiteral("blinking")));
    extras->addStretch();
    // The extras row spans every column: one for the style labels plus one per colour.
    grid->addLayout(extras, 7, 0, 1, colors.keyCount() + 1);
    return g;
}

// Gauges on a grid of three columns; column 3 is empty and takes the stretch, so the gauges stay
// at the left.
QGroupBox *gauges()
{
    auto *g = new QGroupBox(QStringLiteral("Gauges"));
    auto *grid = new QGridLayout(g);

    auto *plain = new TzGauge;
    plain->setCaption(QStringLiteral("%d%%"));
    plain->setValue(60);
    grid->addWidget(labelled(plain, QStringLiteral("default, \"%d%%\"")), 0, 0);

    auto *segments = new TzGauge;
    segments->resize(200, 24);
    segments->setNumberOfLed(20);
    segments->setBarColor(QColor(0, 200, 0));
    segments->setColor(QColor(0, 48, 0));
    segments->setValue(65);
    grid->addWidget(labelled(segments, QStringLiteral("20 segments")), 0, 1);

    auto *power = new TzGauge;
    power->setObjectName(QStringLiteral("FPWRBar"));
    power->resize(200, 24);
    power->setBarColor(Qt::blue);
    power->setColor(Qt::white);
    power->setMax(8000);
    power->setBevelOuter(TzGauge::bvLowered);
    power->setCaptionStyle(TzGauge::gaTotPct);
    power->setCaption(QStringLiteral("%d W  (%d%%)"));
    power->setValue(3150);
    grid->addWidget(labelled(power, QStringLiteral("lowered, gaTotPct")), 0, 2);

    auto *framed = new TzGauge;
    framed->resize(200, 30);
    framed->setBevelInner(TzGauge::bvLowered);
    framed->setBevelWidth(2);
    framed->setFrameWidth(2);
    framed->setMargin(2);
    framed->setNumberOfLed(10);
    framed->setSpaceBetweenLed(3);
    framed->setCaptionStyle(TzGauge::gaPctTot);
    framed->setCaption(QStringLiteral("%d%% of %d"));
    framed->setMax(50);
    framed->setValue(33);
    grid->addWidget(labelled(framed, QStringLiteral("bevels, frame, 10 segments")), 1, 0);

    // An 8×8 pixmap in two shades, with the darker shade in the top-left and bottom-right 4×4
    // squares. The painter lives in its own block, so painting has ended before setGlyph receives
    // the pixmap.
    QPixmap glyph(8, 8);
    glyph.fill(QColor(255, 160, 0));
    {
        QPainter p(&glyph);
        p.fillRect(0, 0, 4, 4, QColor(200, 60, 0));
        p.fillRect(4, 4, 4, 4, QColor(200, 60, 0));
    }
    auto *tiled = new TzGauge;
    tiled->resize(200, 24);
    tiled->setGlyph(glyph);
    tiled->setColor(Qt::white);
    tiled->setBarColor(Qt::black);
    tiled->setCaption(QStringLiteral("glyph %d%%"));
    tiled->setValue(45);
    grid->addWidget(labelled(tiled, QStringLiteral("tiled glyph")), 1, 1);

    auto *dense = new TzGauge;
    dense->resize(60, 16);
    dense->setNumberOfLed(200);
    dense->setValue(70);
    grid->addWidget(labelled(dense, QStringLiteral("200 segments in 56 px")), 1, 2);
    grid->setColumnStretch(3, 1);
    return g;
}

QGroupBox *chart()
{
    auto *g = new QGroupBox(QStringLiteral("Chart view (drag to zoom, reverse drag restores, right button pans)"));
    auto *l = new QVBoxLayout(g);
    auto *view = new ChartView;
    view->setTitle(QStringLiteral("Example sweep"));
    view->setBottomAxis(1765, 2165, 10, QStringLiteral("Frequency"), QStringLiteral("%.0f"));
    view->setLeftAxis(-30, 2600, 100, QString(), QStringLiteral("%.0f"));
    auto *up = view->addLineSeries(QStringLiteral("Up"), Qt::blue);
    auto *down = view->addLineSeries(QStringLiteral("Down"), QColor(0, 255, 0));
    // Samples every 5 from 1765 to 2165, 81 points per series. Up dips to 100 at 1960 and Down to
    // 200 at 1975; away from the dips they rise toward 2400 and 2450. For example Up at 1990 (d =
    // 1) is 2400 − 1150 = 1250. The left axis, −30 to 2600, covers that whole range.
    for (int f = 1765; f <= 2165; f += 5) {
        const double d = (f - 1960) / 30.0;
        up->append(f, 2400 - 2300 / (1 + d * d));
        const double e = (f - 1975) / 34.0;
        down->append(f, 2450 - 2250 / (1 + e * e));
    }
    view->setMinimumSize(560, 300);
    l->addWidget(view);
    return g;
}

// Shared by describe and main; help shows FILE as the value this option takes.
const QCommandLineOption kShot(QStringLiteral("screenshot"), QStringLiteral("Write a PNG of the window to FILE and exit."),
                               QStringLiteral("FILE"));

// The name and version are set before parsing, since the version option prints the application
// version.
void describe(QCommandLineParser &parser)
{
    QCoreApplication::setApplicationName(QStringLiteral("krn-widgets"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(krn::kVersion));
    parser.setApplicationDescription(QStringLiteral("Gallery of the KRN DXP instrument widgets"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(kShot);
}

// Help and version need no window: they are answered by a plain core application, so they
// work where no display can be opened.
bool asksOnlyForText(int argc, char *argv[])
{
    // Only exact matches count, at any position among the arguments; no other option is looked at.
    for (int i = 1; i < argc; ++i)
        for (const char *o : {"-h", "-?", "--help", "--help-all", "-v", "--version"})
            if (std::strcmp(argv[i], o) == 0)
                return true;
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    if (asksOnlyForText(argc, argv)) {
        QCoreApplication core(argc, argv);
        QCommandLineParser parser;
        describe(parser);
        parser.process(core); // prints and exits
        return 0;
    }
    QApplication app(argc, argv);
    QCommandLineParser parser;
    describe(parser);
    // Unknown options, or --screenshot without a FILE, make process print an error and exit before
    // any window is built.
    parser.process(app);
    const QCommandLineOption &shot = kShot;

    // The window lives on main's stack; every group box built below becomes its child through the
    // layouts.
    QWidget window;
    window.setWindowTitle(QStringLiteral("KRN DXP widgets"));
    auto *top = new QVBoxLayout(&window);
    top->addWidget(meters());
    auto *middle = new QHBoxLayout;
    middle->addWidget(scopes(), 1);
    top->addLayout(middle);
    auto *bottom = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(leds());
    left->addWidget(gauges());
    bottom->addLayout(left);
    // The chart takes the extra width of the bottom row, as the scopes do in the middle row.
    bottom->addWidget(chart(), 1);
    top->addLayout(bottom);

    window.show();

    // Without --screenshot the gallery just runs until the window is closed.
    if (parser.isSet(shot)) {
        const QString file = parser.value(shot);
        // Let the layouts settle and the chart lay out its axes before grabbing.
        QTimer::singleShot(200, &window, [&window, file] {
            // The window is captured by reference and lives until main returns after exec. A
            // failed save ends the run with exit code 1 instead of 0.
            const bool ok = window.grab().save(file, "PNG");
            QCoreApplication::exit(ok ? 0 : 1);
        });
    }
    return app.exec();
}
