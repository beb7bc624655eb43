// krn-cmd: one QJ Bus command to a unit, for technicians and scripts.
#include "CDevice.h"
#include "CGetHostByName.h"
#include "CmdLine.h"
#include "KrnVersion.h"
#include "ReplyFormat.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

enum Exit { ExitOk = 0, ExitRefused = 1, ExitLink = 2, ExitUsage = 64 };

void print(const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stdout);
}

// Reaches the unit through a gateway: name lookup when needed, connect, open its port.
// Returns 0, or prints why not and returns the exit code.
int connectGateway(CDevice& device, const CmdLine& cl)
{
    if (device.SetGateway(cl.gatewayHost) == 1) {
        CGetHostByName lookup(cl.gatewayHost);
        for (int waited = 0; lookup.Status() == 0 && waited < 30000; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (lookup.Status() != 1) {
            std::fprintf(stderr, "krn-cmd: Can't find site:\n%s\n", qPrintable(cl.gatewayHost));
            return ExitLink;
        }
        device.SetGatewayAddress(lookup.Address());
    }
    if (device.ConnectGateway(cl.tcpPort) != 0) {
        std::fprintf(stderr, "krn-cmd: Can't connect to %s\n%s\n", qPrintable(cl.gatewayHost), qPrintable(device.ErrorText()));
        return ExitLink;
    }
    if (!cl.gatewayPort.isEmpty() && device.Open(cl.gatewayPort, cl.baud, cl.timeoutMs, cl.address) != 0) {
        std::fprintf(stderr, "krn-cmd: Can't open %s\n%s\n", qPrintable(cl.gatewayPort), qPrintable(device.ErrorText()));
        return ExitLink;
    }
    return ExitOk;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();

    CmdLine cl;
    QString error;
    if (!cl.parse(args, &error)) {
        if (error.isEmpty() && cl.showVersion) {
            std::printf("krn-cmd %s\n", krn::kVersion);
            return ExitOk;
        }
        if (error.isEmpty()) {
            print(CmdLine::usage());
            return ExitOk;
        }
        std::fprintf(stderr, "krn-cmd: %s\n\n%s", qPrintable(error), qPrintable(CmdLine::usage()));
        return ExitUsage;
    }

    CDevice device;
    qint64 startNs = 0; // the trace's zero: when the command (and its connection) started
    if (cl.trace) {
        device.SetTraceObserver([&](const LinkTraceEvent& e) {
            const auto* b = reinterpret_cast<const std::uint8_t*>(e.bytes.constData());
            const QString hex = formatHexBytes(b, int(e.bytes.size()));
            const bool sent = e.direction == LinkTraceEvent::Direction::Sent;
            std::fprintf(stderr, "%9.3f ms  %s\n", double(e.monotonicNs - startNs) / 1e6,
                         qPrintable(sent ? QStringLiteral("[%1]").arg(hex) : QStringLiteral("<%1>").arg(hex)));
        });
    }

    startNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                  std::chrono::steady_clock::now().time_since_epoch()).count();
    if (!cl.gatewayHost.isEmpty()) {
        if (const int exit = connectGateway(device, cl); exit != ExitOk)
            return exit;
    } else if (device.Open(cl.port, cl.baud, cl.timeoutMs, cl.address) != 0) {
        std::fprintf(stderr, "krn-cmd: Can't open %s\n%s\n", qPrintable(cl.port), qPrintable(device.ErrorText()));
        return ExitLink;
    }

    if (cl.info) {
        QString text;
        const int st = device.ReadGatewayInfo(&text);
        if (st != 0) {
            std::fprintf(stderr, "krn-cmd: Error reading gateway info\n%s\n", qPrintable(device.ErrorText()));
            return ExitLink;
        }
        print(text + QLatin1Char('\n'));
        return ExitOk;
    }

    if (cl.identify) {
        const int id = device.IdentifyUnit();
        if (id < 0) {
            print(QStringLiteral("status: %1 %2\n").arg(id).arg(device.ErrorText()));
            return ExitLink;
        }
        QString model;
        const int st = device.GetModel(model);
        print(QStringLiteral("unit name: %1\n").arg(device.UnitName));
        print(QStringLiteral("unit type: %1\n").arg(id == 0 ? device.UnitType : QStringLiteral("(not supported)")));
        if (st < 0) {
            print(QStringLiteral("status: %1 %2\n").arg(st).arg(device.ErrorText()));
            return ExitLink;
        }
        print(QStringLiteral("model: %1\n").arg(model));
        print(QStringLiteral("rated power: %1 W\n").arg(device.RatedPower));
        return id == 0 ? ExitOk : ExitRefused;
    }

    if (!cl.data.empty())
        device.PutData(cl.data.data(), int(cl.data.size()));
    const int status = device.Execute(cl.command);
    const QString text = status < 0 ? device.ErrorText()
        : status == 0               ? QStringLiteral("OK")
                                    : CDevice::CsrText(status);
    print(QStringLiteral("status: %1 %2\n").arg(status).arg(text));
    const int replyBytes = status < 0 ? 0 : device.GetData(nullptr, 0);
    print(QStringLiteral("reply bytes: %1\n").arg(replyBytes));
    std::vector<std::uint8_t> reply(static_cast<std::size_t>(replyBytes));
    device.GetData(reply.data(), replyBytes);
    print(formatReplyBytes(reply.data(), replyBytes));
    return status == 0 ? ExitOk : status > 0 ? ExitRefused : ExitLink;
}
