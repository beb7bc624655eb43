// The panel's read cycle against the simulator (status block, offscreen): GUI-thread CPU per
// cycle and tick-to-display time, beside the bare link exchange of command 219 in the same
// run; CPU share at 100 ms polling; start-up time to the first shown window; resident memory.
#include "../common/BenchStats.h"
#include "../common/ConnectedPanel.h"
#include "../common/PanelBench.h"
#include "CDXP.h"
#include "CDevice.h"
#include "Commands.h"
#include "MessageBoxes.h"
#include "SimSerialServer.h"
#include "TConnectBarFrame.h"
#include "TMainForm.h"
#include "TSettingsForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>
#include <ctime>

namespace {

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

long residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    PanelBench bench(argc, argv);

    SimSerialServer sim{SimConfig{}};
    if (!startUnit(sim, true))
        return 1;

    QElapsedTimer startUp;
    startUp.start();
    TMainForm main;
    main.show();
    QApplication::processEvents();
    const double startUpMs = startUp.nsecsElapsed() / 1e6;

    main.Settings->Timeout = 500;
    main.ConnectBar->SetPortText(sim.portPath());
    main.Session().ConnectSerial(sim.portPath(), true);
    if (!main.Device().IsOpen() || !main.Device().HasStatusBlock) {
        std::fprintf(stderr, "panel_cycle: could not connect to the simulator\n");
        return 1;
    }
    main.ReadTimer->stop();

    // Alternate batches of cycles and bare exchanges so load changes hit both alike.
    std::vector<double> cycleCpu, cycleWall, bare;
    long rssAt100 = 0;
    for (int batch = 0; batch < 11; ++batch) {
        for (int i = 0; i < 100; ++i) {
            const double cpu0 = threadCpuMs();
            const auto t = std::chrono::steady_clock::now();
            main.Session().ReadTick();
            QApplication::processEvents(); // paint what the cycle changed
            const double wall = microsSince(t);
            if (batch > 0) {
                cycleCpu.push_back((threadCpuMs() - cpu0) * 1000);
                cycleWall.push_back(wall);
            }
        }
        if (batch == 0)
            rssAt100 = residentKb();
        for (int i = 0; i < 100; ++i) {
            const auto t = std::chrono::steady_clock::now();
            main.Device().Execute(Cmd::ReadStatusBlock);
            if (batch > 0)
                bare.push_back(microsSince(t));
        }
    }
    const long rssAt1100 = residentKb();
    for (int i = 0; i < 2000; ++i) {
        main.Session().ReadTick();
        QApplication::processEvents();
    }
    const long rssAt3100 = residentKb();

    // The real timer at 100 ms for 5 s: the GUI thread's share of one core.
    main.ReadTimer->setInterval(100);
    main.Session().SetReadTimer(true);
    const double cpu0 = threadCpuMs();
    QElapsedTimer wall;
    wall.start();
    QEventLoop idle;
    QTimer::singleShot(5000, &idle, &QEventLoop::quit);
    idle.exec();
    const double share = (threadCpuMs() - cpu0) / wall.elapsed() * 100;
    main.Session().SetReadTimer(false);

    const double cycle = medianOf(cycleWall);
    const double exchange = medianOf(bare);
    std::printf("start-up to first shown window: %.0f ms (target < 500)\n", startUpMs);
    std::printf("read cycle, tick to display painted: median %.1f us; GUI-thread CPU median %.1f us\n", cycle, medianOf(cycleCpu));
    std::printf("bare link exchange of command 219: median %.1f us\n", exchange);
    std::printf("bound: 1.5 x exchange + 2 ms = %.1f us -> %s\n", 1.5 * exchange + 2000, cycle <= 1.5 * exchange + 2000 ? "met" : "missed");
    std::printf("GUI thread at 100 ms polling: %.2f %% of one core (target < 3 %%)\n", share);
    std::printf("resident memory: %ld kB after 100 cycles, %ld kB after 1100, %ld kB after 3100 (target < 100 MB, not growing)\n",
                rssAt100, rssAt1100, rssAt3100);
    // The bound "1.5 x exchange + 2 ms" as a ratio: cycle / (exchange + 2 ms / 1.5) <= 1.5.
    std::printf("ratio panel_cycle: %.2f (cycle / (exchange + 1.33 ms); target <= 1.5)\n", cycle / (exchange + 2000.0 / 1.5));
    // The port belongs to the link thread that opened it.
    main.Session().OnLink([&main] { return main.Device().Close(); });
    return 0;
}
