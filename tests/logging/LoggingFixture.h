#pragma once
// A panel with a simulated unit whose data logger writes into a temporary folder, samples
// fast and logs with the output off.
#include "../panel/PanelFixture.h"

#include "TLoggingForm.h"

#include <QTemporaryDir>

struct LoggingPanel : Panel {
    QTemporaryDir dir;
    explicit LoggingPanel(SimConfig config = {})
        : Panel(config)
    {
        CDataLogger& l = logger();
        l.Path = dir.path();
        l.RFON = false;
        l.Interval = 100;
    }
    TLoggingForm& form() { return *main->Logging; }
    CDataLogger& logger() { return main->Logging->Logger; }
};
