// The unit search through its window against the link's own cost of the same attempts.
//
// Four simulated ports, four baud rates, the unit on the last port answering only at the last
// rate, a 50 ms time-out: fifteen empty attempts (two identification time-outs each) and the
// one that finds it. Measured in one run: the window's search from its start to its result,
// and the same attempts made directly with the link object on the link thread. The window
// should add nothing but the attempts.
#include "../common/BenchStats.h"
#include "CDevice.h"
#include "LinkThread.h"
#include "SimSerialServer.h"
#include "TAutoFindingForm.h"
#include "UnitSearch.h"

#include <QApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {
constexpr int kTimeoutMs = 50;
constexpr int kRounds = 3;

UnitSearch::Plan plan(const QStringList& ports)
{
    UnitSearch::Plan p;
    p.ports = ports;
    p.bauds = QStringList{QStringLiteral("19200"), QStringLiteral("9600"), QStringLiteral("4800"), QStringLiteral("1200")};
    p.timeoutMs = kTimeoutMs;
    p.address = 1;
    return p;
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);

    std::vector<std::unique_ptr<SimSerialServer>> units;
    QStringList ports;
    for (int i = 0; i < 4; ++i) {
        SimConfig c;
        c.onlyBaud = 1200;
        auto unit = std::make_unique<SimSerialServer>(c);
        QString error;
        if (!unit->start({}, &error)) {
            std::fprintf(stderr, "simulator: %s\n", qPrintable(error));
            return 1;
        }
        if (i < 3)
            unit->setFault({SimFault::Kind::Silent, -1, 0});
        ports << unit->portPath();
        units.push_back(std::move(unit));
    }

    LinkThread link;
    CDevice device;
    LinkDoor door;
    door.run = [&](const std::function<int(CDevice&)>& work) {
        int result = -102;
        link.run([&] {
            result = work(device);
            device.ClearInterrupt();
        });
        return result;
    };
    door.interrupt = [&] { device.Interrupt(); };
    TAutoFindingForm form;
    form.SetDoor(door);

    std::vector<double> windowMs, floorMs;
    for (int round = 0; round < kRounds; ++round) {
        // The window: from the search's first attempt to its result.
        std::chrono::steady_clock::time_point started;
        bool first = true;
        const auto connection = QObject::connect(&form, &TAutoFindingForm::attemptStarting, [&] {
            if (first)
                started = std::chrono::steady_clock::now();
            first = false;
        });
        const int result = form.Search(plan(ports), true);
        windowMs.push_back(microsSince(started) / 1000.0);
        QObject::disconnect(connection);
        if (result != ModalResult::OK || form.Found().port != ports.last() || form.Found().baud != 1200) {
            std::fprintf(stderr, "the search did not find the unit (result %d)\n", result);
            return 1;
        }
        link.runBlocking([&] { device.Close(); });

        // The floor: the same attempts, each timed on the link thread, summed.
        double sum = 0;
        UnitSearch search(plan(ports));
        while (const auto attempt = search.Next()) {
            UnitSearch::Outcome outcome = UnitSearch::Silent;
            link.runBlocking([&] {
                const auto t = std::chrono::steady_clock::now();
                outcome = UnitSearch::Try(device, *attempt, kTimeoutMs, 1);
                sum += microsSince(t) / 1000.0;
            });
            search.Record(outcome);
        }
        floorMs.push_back(sum);
        link.runBlocking([&] { device.Close(); });
    }
    const double window = medianOf(windowMs);
    const double floor = medianOf(floorMs);
    std::printf("search through the window: %.1f ms (median of %d)\n", window, kRounds);
    std::printf("the attempts on the link:  %.1f ms (16 attempts, 15 without a unit, %d ms time-out)\n", floor, kTimeoutMs);
    std::printf("ratio auto_find: %.2f (target <= 1.1)\n", floor > 0 ? window / floor : 0.0);
    return 0;
}
