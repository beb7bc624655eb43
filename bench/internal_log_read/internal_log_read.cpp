// Reading the unit's internal log through the viewer (chart and text updated, the window
// painted and input served after every sample) against bare exchanges of the same command on
// the same link in the same run: what the window adds per sample over what the link costs.
#include "../common/BenchStats.h"
#include "../common/ConnectedPanel.h"
#include "../common/PanelBench.h"
#include "CDXP.h"
#include "CDevice.h"
#include "Commands.h"
#include "LogPage.h"
#include "SimSerialServer.h"
#include "TConnectBarFrame.h"
#include "TMainForm.h"
#include "TSettingsForm.h"
#include "TShowLogForm.h"

#include <QApplication>
#include <QEventLoop>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <functional>
#include <ctime>

namespace {
double threadCpuUs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}
double g_cpu = 0; // GUI-thread CPU of the last measured run
constexpr int kSamples = 4000;
constexpr int kRounds = 5;
}

int main(int argc, char** argv)
{
    PanelBench bench(argc, argv);

    SimConfig config;
    config.logLength = kSamples;
    config.logSamples = kSamples;
    SimSerialServer sim{config};
    if (!startUnit(sim, false))
        return 1;
    TMainForm main;
    if (!connectPanel(main, sim, "internal_log_read"))
        return 1;
    TShowLogForm& viewer = *main.InternalLog->Viewer();
    viewer.show();
    QApplication::processEvents();

    auto bare = [&] {
        const auto t = std::chrono::steady_clock::now();
        for (int n = 0; n < kSamples; ++n) {
            const char request[2] = {static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)};
            main.Session().OnLink([&] {
                main.Device().PutData(request, 2);
                return main.Device().Execute(Cmd::ReadInternalLogSample);
            });
        }
        return microsSince(t);
    };
    auto entry = [&] {
        const auto t = std::chrono::steady_clock::now();
        const double cpu = threadCpuUs();
        for (int n = 0; n < kSamples; ++n) {
            const char request[2] = {static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)};
            main.Session().Command(Cmd::ReadInternalLogSample, QByteArray(request, 2));
        }
        g_cpu = threadCpuUs() - cpu;
        return microsSince(t);
    };
    // The floor of a step object: the same commands, one per pass of the event loop on a
    // repeating zero timer as the viewer does it, nothing shown.
    auto stepped = [&] {
        QEventLoop loop;
        QTimer steps;
        steps.setInterval(0);
        int n = 0;
        QObject::connect(&steps, &QTimer::timeout, &loop, [&] {
            const char request[2] = {static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)};
            main.Session().Command(Cmd::ReadInternalLogSample, QByteArray(request, 2));
            if (++n == kSamples) {
                steps.stop();
                loop.quit();
            }
        });
        const auto t = std::chrono::steady_clock::now();
        const double cpu = threadCpuUs();
        steps.start();
        loop.exec();
        g_cpu = threadCpuUs() - cpu;
        return microsSince(t);
    };
    bool complete = true;
    auto throughViewer = [&] {
        viewer.Start->setValue(1);
        viewer.Stop->setValue(kSamples);
        QEventLoop done;
        QObject::connect(&viewer, &TShowLogForm::readFinished, &done, &QEventLoop::quit);
        const auto t = std::chrono::steady_clock::now();
        const double cpu = threadCpuUs();
        viewer.ReadLogBtn->click();
        if (viewer.IsReading())
            done.exec();
        const double us = microsSince(t);
        g_cpu = threadCpuUs() - cpu;
        complete &= viewer.PlottedSamples().size() == std::size_t(kSamples);
        return us;
    };

    // Alternate so that load changes hit both sides alike; each round gives a ratio of its own
    // and the median of them is the figure, so one burst of load elsewhere does not decide it.
    std::vector<double> steppedUs, steppedCpu;
    std::vector<double> bareUs, viewerUs, entryUs, ratios, viewerCpu, entryCpu;
    for (int round = 0; round < kRounds; ++round) {
        const double b1 = bare();
        const double v = throughViewer();
        viewerCpu.push_back(g_cpu);
        const double b2 = bare();
        steppedUs.push_back(stepped());
        steppedCpu.push_back(g_cpu);
        entryUs.push_back(entry());
        entryCpu.push_back(g_cpu);
        bareUs.push_back((b1 + b2) / 2);
        viewerUs.push_back(v);
        ratios.push_back(v / ((b1 + b2) / 2));
    }
    if (!complete) {
        std::fprintf(stderr, "internal_log_read: the viewer did not read all %d samples\n", kSamples);
        return 1;
    }
    std::printf("bare exchange of command 255: median %.1f us per sample\n", medianOf(bareUs) / kSamples);
    std::printf("the same through the session's command entry: median %.1f us per sample\n", medianOf(entryUs) / kSamples);
    std::printf("the same, one per pass of the event loop, nothing shown: median %.1f us per sample\n", medianOf(steppedUs) / kSamples);
    std::printf("viewer read (chart, text, paint, input): median %.1f us per sample\n", medianOf(viewerUs) / kSamples);
    std::printf("GUI-thread CPU per sample: viewer %.1f us, one per pass %.1f us, command entry alone %.1f us\n",
                medianOf(viewerCpu) / kSamples, medianOf(steppedCpu) / kSamples, medianOf(entryCpu) / kSamples);
    std::printf("ratio internal_log_read: %.2f (target <= 1.3)\n", medianOf(ratios));
    viewer.close();
    main.Session().OnLink([&main] { return main.Device().Close(); });
    return 0;
}
