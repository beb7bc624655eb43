// krn-sim: a simulated KRN generator on a pseudo-terminal.
#include "Commands.h"
#include "KrnVersion.h"
#include "SimCommandLine.h"
#include "SimGatewayServer.h"
#include "SimPortSet.h"
#include "SimSerialServer.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    // The program name is removed so that parse sees only the options.
    args.removeFirst();

    SimCommandLine cl;
    QString error;
    // A parse that fails with no error message is a request for the version or the help, and both
    // exit 0. A real error exits 64 and prints the help text after it.
    if (!cl.parse(args, &error)) {
        if (error.isEmpty() && cl.showVersion) {
            std::printf("krn-sim %s\n", krn::kVersion);
            return 0;
        }
        if (error.isEmpty()) {
            std::fputs(qPrintable(SimCommandLine::help()), stdout);
            return 0;
        }
        std::fprintf(stderr, "krn-sim: %s\n\n%s", qPrintable(error), qPrintable(SimCommandLine::help()));
        return 64;
    }

    // Wait for the end in the main thread while the server answers from its own.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    // The stop signals are blocked before any server thread exists. Threads created later inherit
    // the mask, so the signals stay pending for sigwait in the main thread instead of ending the
    // process.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    auto prepare = [&](SimModel& m) {
        m.setExtraStatusBits(cl.extraStatusBits);
        m.setInterlockOpen(cl.interlockOpen);
        m.setDiagnosticReply(cl.diagnostics);
        // The set point reaches the model as the two little-endian request bytes a host would
        // send; 1000 becomes 0xE8, 0x03.
        const char setpoint[2] = {char(cl.setpoint & 0xFF), char(cl.setpoint >> 8)};
        m.handle(Cmd::SetSetpoint, QByteArray(setpoint, 2));
        if (cl.outputOn)
            m.handle(Cmd::OutputOn, {});
    };
    int sig = 0;
    if (cl.mode == QLatin1String("gateway")) {
        SimGatewayServer server(cl.gateway);
        server.setFault(cl.gatewayFault);
        // With no port list, the gateway still gets one unit prepared.
        for (int i = 0; i < std::max<int>(1, static_cast<int>(cl.gateway.ports.size())); ++i)
            server.withUnit(i, prepare);
        if (!server.start(&error)) {
            std::fprintf(stderr, "krn-sim: %s\n", qPrintable(error));
            return 1;
        }
        if (!cl.quiet) {
            std::printf("krn-sim: gateway on %s:%d, %s\n", qPrintable(cl.gateway.listenAddress), server.port(),
                        cl.gateway.ports.isEmpty() ? "single unit"
                                                   : qPrintable(QStringLiteral("ports ") + cl.gateway.ports.join(QLatin1Char(','))));
            std::fflush(stdout);
        }
        sigwait(&stopSignals, &sig);
        return 0;
    }

    if (cl.serialPorts > 0) {
        SimPortSet set;
        if (!set.start(cl.serialPorts, cl.config, cl.linkPath, &error)) {
            std::fprintf(stderr, "krn-sim: %s\n", qPrintable(error));
            return 1;
        }
        for (int i = 0; i < set.count(); ++i) {
            // Ports planned as silent get a Silent fault in place of the command-line fault.
            set.server(i).setFault(set.port(i).silent ? SimFault{SimFault::Kind::Silent, -1, 0} : cl.fault);
            set.server(i).withModel(prepare);
            if (!cl.quiet)
                std::printf("krn-sim: %s: %s\n", qPrintable(set.server(i).portPath()), qPrintable(set.port(i).description));
        }
        std::fflush(stdout);
        sigwait(&stopSignals, &sig);
        return 0;
    }
    SimSerialServer server(cl.config);
    server.setFault(cl.fault);
    // The model is prepared before start, so the very first request already sees the set point and
    // the output state.
    server.withModel(prepare);
    if (!server.start(cl.linkPath, &error)) {
        std::fprintf(stderr, "krn-sim: %s\n", qPrintable(error));
        return 1;
    }
    if (!cl.quiet) {
        std::printf("krn-sim: unit \"%s\", %d W, address %d, on %s\n", qPrintable(cl.config.name),
                    cl.config.size, cl.config.address, qPrintable(server.portPath()));
        std::fflush(stdout);
    }
    sigwait(&stopSignals, &sig);
    // stop joins the thread and removes the link; the destructor's later call then finds nothing
    // left to do.
    server.stop();
    return 0;
}
