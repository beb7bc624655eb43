// Reading the unit's internal log through the viewer (chart and text updated, the window
// painted and input served after every sample) against bare exchanges of the same command on
// the same link in the same run: what the window adds per sample over what the link costs.
#include "../common/BenchStats.h"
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
#include <QToolButton>
#include <cstdio>

namespace {
constexpr int kSamples = 4000;
}

int main(int argc, char** argv)
{
    PanelBench bench(argc, argv);

    SimConfig config;
    config.logLength = kSamples;
    config.logSamples = kSamples;
    SimSerialServer sim{config};
    QString error;
    if (!sim.start({}, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    TMainForm main;
    main.show();
    QApplication::processEvents();
    main.Settings->Timeout = 500;
    main.ConnectBar->SetPortText(sim.portPath());
    main.Session().ConnectSerial(sim.portPath(), true);
    if (!main.Device().IsOpen()) {
        std::fprintf(stderr, "internal_log_read: could not connect to the simulator\n");
        return 1;
    }
    main.ReadTimer->stop();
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
    bool complete = true;
    auto throughViewer = [&] {
        viewer.Start->setValue(1);
        viewer.Stop->setValue(kSamples);
        QEventLoop done;
        QObject::connect(&viewer, &TShowLogForm::readFinished, &done, &QEventLoop::quit);
        const auto t = std::chrono::steady_clock::now();
        viewer.ReadLogBtn->click();
        if (viewer.IsReading())
            done.exec();
        const double us = microsSince(t);
        complete &= viewer.PlottedSamples().size() == std::size_t(kSamples);
        return us;
    };

    // Alternate so that load changes hit both sides alike.
    double bareUs = 0, viewerUs = 0;
    for (int round = 0; round < 2; ++round) {
        bareUs += bare();
        viewerUs += throughViewer();
    }
    if (!complete) {
        std::fprintf(stderr, "internal_log_read: the viewer did not read all %d samples\n", kSamples);
        return 1;
    }
    const int n = 2 * kSamples;
    std::printf("bare exchange of command 255: %.1f us per sample\n", bareUs / n);
    std::printf("viewer read (chart, text, paint, input): %.1f us per sample\n", viewerUs / n);
    std::printf("ratio internal_log_read: %.2f (target <= 1.3)\n", viewerUs / bareUs);
    viewer.close();
    main.Session().OnLink([&main] { return main.Device().Close(); });
    return 0;
}
