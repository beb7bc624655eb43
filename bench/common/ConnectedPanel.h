#pragma once
// The set-up of the benchmarks that drive a window: a simulated unit on a pseudo-terminal and
// the main window connected to it, its read timer stopped so the benchmark alone talks to the
// unit. Each says on stderr what failed.
#include "CDXP.h"
#include "CDevice.h"
#include "Commands.h"
#include "SimSerialServer.h"
#include "TConnectBarFrame.h"
#include "TMainForm.h"
#include "TSettingsForm.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

// Starts the simulated unit; `running` switches its output on at 3000 W first.
inline bool startUnit(SimSerialServer& sim, bool running)
{
    QString error;
    if (!sim.start({}, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    if (running)
        sim.withModel([](SimModel& m) {
            m.handle(Cmd::SetSetpoint, QByteArray("\xB8\x0B", 2));
            m.handle(Cmd::OutputOn, {});
        });
    return true;
}

// Shows the main window and connects it to the unit (time-out 500 ms), then stops its polls.
inline bool connectPanel(TMainForm& main, const SimSerialServer& sim, const char* benchmark)
{
    main.show();
    QApplication::processEvents();
    main.Settings->Timeout = 500;
    main.ConnectBar->SetPortText(sim.portPath());
    main.Session().ConnectSerial(sim.portPath(), true);
    if (!main.Device().IsOpen()) {
        std::fprintf(stderr, "%s: could not connect to the simulator\n", benchmark);
        return false;
    }
    main.ReadTimer->stop();
    return true;
}
