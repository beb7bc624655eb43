// krn-dxp: the virtual front panel.
#include "CDXP.h"
#include "GuardedApplication.h"
#include "TConnectBarFrame.h"
#include "TMainForm.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

namespace {

const char* const kUsage =
    "Usage: krn-dxp [FILE.dxp] [--connect PORT | --connect-network HOST]\n"
    "\n"
    "The virtual front panel of a KRN RF power generator.\n"
    "\n"
    "  FILE.dxp                 load these settings after the stored ones (a name without a\n"
    "                           folder is looked for beside the program)\n"
    "  --connect PORT           connect to the unit on this serial port right after start-up,\n"
    "                           as the Connect button would (e.g. /dev/ttyUSB0 or ttyS0)\n"
    "  --connect-network HOST   connect to this network gateway right after start-up\n"
    "                           (\"Local gateway\", a dotted IPv4 address or a host name,\n"
    "                           optionally with :TCPPORT)\n"
    "  --help                   this text\n"
    "  --version                the product identifier\n"
    "\n"
    "Without --connect the panel starts disconnected.\n";

} // namespace

int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KrnDxp"));
    QStringList args = QApplication::arguments();
    args.removeFirst();

    QString port, host;
    QStringList files;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == QLatin1String("--version")) {
            std::printf("KRN DXP %s\n", qPrintable(CDXP::ProductId));
            return 0;
        }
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
