// The waits that used to hold the window longest, measured on the panel offscreen: a connect to
// a gateway address that never answers (left to its bound, and called off with Stop), and
// closing the window while a read waits on a silent gateway, a busy gateway and a silent unit
// at the largest time-out. For each: how long the user waits, and the longest gap in the GUI
// thread's event loop meanwhile (target <= 100 ms).
#include "../../tests/common/FullBacklog.h"
#include "../common/BenchStats.h"
#include "../common/PanelBench.h"
#include "../common/GapMeter.h"
#include "CDXP.h"
#include "CDevice.h"
#include "Commands.h"
#include "MessageBoxes.h"
#include "SimGatewayServer.h"
#include "SimSerialServer.h"
#include "TConnectBarFrame.h"
#include "TMainForm.h"
#include "TSettingsForm.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

struct Result {
    const char* what;
    double waitMs;
    double gapMs;
};

std::unique_ptr<TMainForm> openPanel()
{
    auto main = std::make_unique<TMainForm>();
    main->show();
    QApplication::processEvents();
    main->Settings->UseMaxReadErrors = false;
    main->Settings->Timeout = 500; // whatever an earlier run left stored
    return main;
}

// Connects through a simulated gateway; the fault starts once the panel reads through it.
bool connectGateway(TMainForm& main, SimGatewayServer& gateway, int timeoutMs)
{
    main.Settings->TCPPort = gateway.port();
    main.Settings->Timeout = timeoutMs;
    main.Session().SetConnMode(ConnMode::Gateway);
    return main.Session().ConnectNetwork(QStringLiteral("127.0.0.1"), true) && main.Session().Link().IsOpen();
}

// Runs one read tick and closes the window once a command has been on the line for 100 ms:
// how long from the close to the window being gone.
Result closeDuringRead(const char* what, TMainForm& main)
{
    main.ReadTimer->stop();
    GapMeter gaps;
    gaps.start();
    Clock::time_point closedAt;
    double closingMs = -1;
    QTimer::singleShot(100, &main, [&] {
        closedAt = Clock::now();
        main.close();
        closingMs = microsSince(closedAt) / 1000;
    });
    main.Session().ReadTick();
    return {what, closingMs, gaps.stop()};
}

Result neverAnsweringConnect(bool stop)
{
    FullBacklog nobody;
    auto main = openPanel();
    main->Settings->TCPPort = nobody.port();
    main->Session().SetConnMode(ConnMode::Gateway);
    Clock::time_point clickedAt;
    if (stop)
        QTimer::singleShot(500, main.get(), [&] {
            clickedAt = Clock::now();
            main->ConnectBar->RemoteBtn()->click();
        });
    GapMeter gaps;
    gaps.start();
    const auto started = Clock::now();
    main->Session().ConnectNetwork(QStringLiteral("127.0.0.1"), true);
    const double waitMs = microsSince(stop ? clickedAt : started) / 1000;
    return {stop ? "connect, Stop after 0.5 s (click to done)" : "connect, left to its bound",
            waitMs, gaps.stop()};
}

} // namespace

int main(int argc, char** argv)
{
    PanelBench bench(argc, argv);

    std::vector<Result> results;
    results.push_back(neverAnsweringConnect(false));
    results.push_back(neverAnsweringConnect(true));
    {
        SimGatewayServer gateway{SimGatewayServer::Options{}};
        QString error;
        auto main = openPanel();
        if (!gateway.start(&error) || !connectGateway(*main, gateway, 500))
            return 1;
        gateway.setFault({SimGatewayFault::Kind::NoAnswer, -1, 4, {}});
        results.push_back(closeDuringRead("close, silent gateway (10 s answer wait)", *main));
    }
    {
        SimGatewayServer gateway{SimGatewayServer::Options{}};
        QString error;
        auto main = openPanel();
        if (!gateway.start(&error) || !connectGateway(*main, gateway, 10000))
            return 1;
        gateway.setFault({SimGatewayFault::Kind::Busy, -1, 4, {}});
        results.push_back(closeDuringRead("close, busy gateway (10 s time-out)", *main));
    }
    {
        SimSerialServer unit{SimConfig{}};
        QString error;
        auto main = openPanel();
        main->Settings->Timeout = 10000;
        if (!unit.start({}, &error))
            return 1;
        main->Session().ConnectSerial(unit.portPath(), true);
        if (!main->Session().Link().IsOpen())
            return 1;
        unit.setFault({SimFault::Kind::Silent, -1, 0});
        results.push_back(closeDuringRead("close, silent unit (10 s time-out)", *main));
    }

    double worstGap = 0;
    std::printf("%-44s %10s %12s\n", "situation", "wait ms", "max gap ms");
    for (const Result& r : results) {
        std::printf("%-44s %10.1f %12.1f\n", r.what, r.waitMs, r.gapMs);
        worstGap = std::max(worstGap, r.gapMs);
    }
    std::printf("ratio closing_waits: %.2f (longest gap / 100 ms; target <= 1.0)\n", worstGap / 100);
    return 0;
}
