// A 200-step frequency scan through the scan window (table line, chart point and repaint per
// step, offscreen) against 200 x 6 bare link exchanges of the same commands in the same run.
// The scan also reads, opens and puts back the unit's window (11 exchanges more), which it
// pays for here.
#include "../common/BenchStats.h"
#include "../common/ConnectedPanel.h"
#include "../common/PanelBench.h"
#include "CDXP.h"
#include "CDevice.h"
#include "Commands.h"
#include "SimSerialServer.h"
#include "TConnectBarFrame.h"
#include "TMainForm.h"
#include "TScan.h"
#include "TSettingsForm.h"

#include <QApplication>
#include <QLabel>
#include <QLineSeries>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QtEndian>
#include <cstdio>

int main(int argc, char** argv)
{
    PanelBench bench(argc, argv);

    SimSerialServer sim{SimConfig{}};
    if (!startUnit(sim, true))
        return 1;

    TMainForm main;
    if (!connectPanel(main, sim, "scan_step"))
        return 1;

    TScan& scan = *main.Scan;
    scan.show();
    constexpr int kSteps = 200;
    scan.Start->setValue(1765000);
    scan.Step->setValue(2000);
    scan.Stop->setValue(1765000 + (kSteps - 1) * 2000);
    QApplication::processEvents();

    auto bareStep = [&main](int hz) {
        QByteArray at(4, Qt::Uninitialized);
        qToLittleEndian(static_cast<qint32>(hz), at.data());
        for (int command : {Cmd::SetUpperFrequency, Cmd::SetStartFrequency, Cmd::SetLowerFrequency}) {
            main.Device().PutData(at.constData(), 4);
            main.Device().Execute(command);
        }
        for (int command : {Cmd::ReadVswr, Cmd::ReadForwardPower, Cmd::ReadReflectedPower})
            main.Device().Execute(command);
    };

    // Alternate whole scans and bare batches so a change of load hits both alike.
    std::vector<double> scans, bares;
    int points = 0;
    for (int round = 0; round < 6; ++round) {
        auto t = std::chrono::steady_clock::now();
        scan.StartBtn->click();
        const double s = microsSince(t);
        points = static_cast<int>(scan.UpSeries->count());
        main.ReadTimer->stop(); // the scan starts it again at its end
        QApplication::processEvents();

        // The bare exchanges run on the thread that owns the port, like the scan's.
        t = std::chrono::steady_clock::now();
        main.Session().OnLink([&] {
            for (int i = 0; i < kSteps; ++i)
                bareStep(1765000 + i * 2000);
            return 0;
        });
        const double b = microsSince(t);
        if (round > 0) {
            scans.push_back(s);
            bares.push_back(b);
        }
    }
    if (points != kSteps || scan.Stat->text() != QLatin1String("FINISHED")) {
        std::fprintf(stderr, "scan_step: the scan did not finish (%d points, %s)\n", points, qPrintable(scan.Stat->text()));
        return 1;
    }
    // Where a step's time goes besides the exchanges: the session's command road (one link
    // job per command, the status bar's feedback) and the window's drawing.
    auto timeMs = [](auto&& work) {
        const auto t = std::chrono::steady_clock::now();
        work();
        return microsSince(t) / 1000;
    };
    const double viaSession = timeMs([&] {
        for (int i = 0; i < kSteps * 6; ++i)
            main.Session().Command(Cmd::ReadVswr);
    });
    const double jobs = timeMs([&] {
        for (int i = 0; i < kSteps * 6; ++i)
            main.Session().OnLink([&main] { return main.Device().Execute(Cmd::ReadVswr); });
    });
    std::printf("1200 commands through the session: %.1f ms; 1200 link jobs of one exchange: %.1f ms\n", viaSession, jobs);
    const double s = medianOf(scans), b = medianOf(bares);
    std::printf("200-step scan through the window: median %.1f ms (%.0f us a step)\n", s / 1000, s / kSteps);
    std::printf("200 x 6 bare exchanges: median %.1f ms (%.0f us a step)\n", b / 1000, b / kSteps);
    std::printf("ratio scan_step: %.2f (target <= 1.2)\n", s / b);
    main.Session().OnLink([&main] { return main.Device().Close(); });
    return 0;
}
