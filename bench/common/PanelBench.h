#pragma once
// What every benchmark of the panel sets up first: an offscreen screen unless one is given,
// Qt's test folders so the user's stored settings are left alone, the application, one CPU,
// and a script that answers every dialog at once.
#include "BenchStats.h"
#include "MessageBoxes.h"

#include <QApplication>
#include <QStandardPaths>

class PanelBench {
public:
    PanelBench(int& argc, char** argv) : m_app((prepare(), argc), argv) { pinToOneCpu(); }

private:
    static void prepare()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QStandardPaths::setTestModeEnabled(true);
    }
    QApplication m_app;
    ui::DialogScript m_noDialogs;
};
