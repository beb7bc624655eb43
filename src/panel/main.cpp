// krn-dxp: the virtual front panel.
#include "CDXP.h"
#include "GuardedApplication.h"
#include "KrnVersion.h"
#include "StopSignals.h"
#include "TConnectBarFrame.h"
#include "TMainForm.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* const kUsage =
    "Usage: krn-dxp [FILE.dxp] [--connect PORT | --connect-network HOST]\n"
    "\n"
    "The virtual front panel of a KRN RF power generator.\n"
    "\n"
    "  FILE.dxp                 load these settings after the stored ones (a name without a\n"
    "                           folder is looked for in the current folder, then beside\n"
    "                           the program)\n"
    "  --connect PORT           connect to the unit on this serial port right after start-up,\n"
    "                           as the Connect button would (e.g. /dev/ttyUSB0 or ttyS0)\n"
    "  --connect-network HOST   connect to this network gateway right after start-up\n"
    "                           (\"Local gateway\", a dotted IPv4 address or a host name,\n"
    "                           optionally with :TCPPORT)\n"
    "  --help                   this text\n"
    "  --version                the program's version and the product identifier\n"
    "\n"
    "Without --connect the panel starts disconnected.\n";

// --help and --version answer before the application is made: they must work where no
// display can be opened (a terminal over ssh, a packaging script), and making a widget
// application there aborts. Returns the exit status, or -1 to go on.
int answerWithoutDisplay(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("krn-dxp %s (KRN DXP %s)\n", krn::kVersion, qPrintable(CDXP::ProductId));
            return 0;
        }
    }
    // Without any display the application could only abort; say what is missing instead.
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    bool platformGiven = set("QT_QPA_PLATFORM");
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            platformGiven = true;
    if (!platformGiven && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
        std::fputs("krn-dxp: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set). The panel is a\n"
                   "desktop window; on a machine without a display run it under a virtual one:\n"
                   "  xvfb-run -a krn-dxp\n",
                   stderr);
        return 1;
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    if (const int exit = answerWithoutDisplay(argc, argv); exit >= 0)
        return exit;
    GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KrnDxp"));
    // The menu entry and icon the desktop shows for the window (Wayland asks by this name).
    QGuiApplication::setDesktopFileName(QStringLiteral("com.halvern.KrnDxp"));
    QApplication::setWindowIcon(TMainForm::ProgramIcon());
    QStringList args = QApplication::arguments();
    args.removeFirst();

    QString port, host;
    QStringList files;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if ((a == QLatin1String("--connect") || a == QLatin1String("--connect-network")) && i + 1 < args.size()) {
            (a == QLatin1String("--connect") ? port : host) = args[++i];
        } else if (a.startsWith(QLatin1String("--"))) {
            std::fprintf(stderr, "krn-dxp: unknown or incomplete option '%s'\n\n%s", qPrintable(a), kUsage);
            return 64;
        } else {
            files << a;
        }
    }
    if (!port.isEmpty() && !host.isEmpty()) {
        std::fprintf(stderr, "krn-dxp: give --connect or --connect-network, not both\n\n%s", kUsage);
        return 64;
    }

    TMainForm main(files);
    StopSignals stop;
    QObject::connect(&stop, &StopSignals::arrived, &main, [&main] { main.CloseWithoutQuestions(); });
    main.show();
    // After start-up has run (it runs when the window is first shown), connect as the connect
    // bar's buttons would.
    QTimer::singleShot(0, &main, [&main, port, host] {
        if (!port.isEmpty()) {
            main.ConnectBar->SetPortText(port);
            main.Session().ConnectSerial(port, true);
        } else if (!host.isEmpty()) {
            main.Session().SetConnMode(ConnMode::Gateway);
            main.ConnectBar->SetHostText(host);
            main.Session().ConnectNetwork(host, true);
        }
    });
    return app.exec();
}
