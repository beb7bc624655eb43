// A panel logging a simulated unit into the folder given, printing "rows N" each time another
// row is complete; the test kills it with SIGKILL mid-way and reads what is on disk.
#include "LoggingFixture.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: logging_kill_helper FOLDER\n");
        return 64;
    }
    forgetStoredSettings();
    LoggingPanel p;
    p.connect();
    CDataLogger& l = p.logger();
    l.Path = QString::fromLocal8Bit(argv[1]);
    l.FormatSelect = logcore::Extended;
    l.Interval = 100;
    if (!p.form().Start())
        return 1;
    int shown = -1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (l.SampleCount() != shown) {
            shown = l.SampleCount();
            std::printf("rows %d\n", shown);
            std::fflush(stdout);
        }
    });
    poll.start(5);
    return app.exec();
}
