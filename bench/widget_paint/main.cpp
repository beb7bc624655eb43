// Paint cost of the instrument widgets against the floor of the same work: filling the same
// areas with one colour. Each widget goes through its real paint path (off-screen buffer, then
// one copy) into an image; the floor opens a painter on the same image and fills the same
// rectangles. Prints per-widget times and, last, the ratio of the sums.

#include "TzGauge.h"
#include "TzPanelMeter.h"
#include "TzScope.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRounds = 7;
constexpr int kPerRound = 200;

// Median over rounds of the mean time per call, in microseconds.
double measure(const std::function<void()> &work)
{
    for (int i = 0; i < 20; ++i)
        work(); // warm caches and the widgets' buffers
    std::vector<double> rounds;
    for (int r = 0; r < kRounds; ++r) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < kPerRound; ++i)
            work();
        rounds.push_back(t.nsecsElapsed() / 1000.0 / kPerRound);
    }
    std::sort(rounds.begin(), rounds.end());
    return rounds[rounds.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    TzScope scope;
    scope.resize(1000, 300);
    scope.setMax(1000);
    scope.setGridYstep(100);
    scope.setShowBeam2(true);
    scope.setBeam2Color(QColor(0, 255, 255));
    for (int i = TzScope::kHistory - 1; i >= 0; --i) {
        scope.setChannel1(static_cast<int>(500 + 400 * std::sin(i / 30.0)));
        scope.setChannel2(static_cast<int>(300 + 250 * std::cos(i / 11.0)));
        scope.Push();
    }

    TzPanelMeter meter;
    meter.setPanelType(TzPanelMeter::zpEdgeHorz);
    meter.setMax(410);
    meter.setStepPerTick(50);
    meter.setScaleWidth(3);
    meter.setUseAlert(false);
    meter.setHouseColor(QColor(128, 128, 128));
    meter.setHouseStyle(Qt::SolidPattern);
    meter.resize(273, 59);
    meter.setCaption(QStringLiteral("2 MHz"));
    meter.setValue(240);

    TzGauge gauge;
    gauge.resize(200, 24);
    gauge.setNumberOfLed(20);
    gauge.setValue(65);
    gauge.setCaption(QStringLiteral("%d%%"));

    QImage target(1000, 300, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::black);

    const double tScope = measure([&] { scope.render(&target); });
    const double tMeter = measure([&] { meter.render(&target); });
    const double tGauge = measure([&] { gauge.render(&target); });
    auto fill = [&target](QSize sz) {
        return [&target, sz] {
            QPainter p(&target);
            p.fillRect(QRect(QPoint(0, 0), sz), QColor(0, 0, 0));
        };
    };
    const double fScope = measure(fill(scope.size()));
    const double fMeter = measure(fill(meter.size()));
    const double fGauge = measure(fill(gauge.size()));

    std::printf("scope 1000x300, both traces full: %8.1f us   (fill %6.1f us)\n", tScope, fScope);
    std::printf("meter 273x59 horizontal edge:     %8.1f us   (fill %6.1f us)\n", tMeter, fMeter);
    std::printf("gauge 200x24, 20 segments:        %8.1f us   (fill %6.1f us)\n", tGauge, fGauge);
    std::printf("scope paint target 1000 us: %s\n", tScope < 1000.0 ? "met" : "missed");
    const double ours = tScope + tMeter + tGauge;
    const double floor = fScope + fMeter + fGauge;
    std::printf("total %.1f us against fill %.1f us\n", ours, floor);
    std::printf("ratio widget_paint: %.2f\n", ours / floor);
    return 0;
}
