// krn-cmd: one QJ Bus command to a unit, for technicians and scripts.
#include "CDevice.h"
#include "CGetHostByName.h"
#include "CmdLine.h"
#include "KrnVersion.h"
#include "ReplyFormat.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// The same numbers the usage text lists under exit status.
enum Exit { ExitOk = 0, ExitRefused = 1, ExitLink = 2, ExitUsage = 64 };

void print(const QString& text)
{
    // No newline is added; callers include their own.
    std::fputs(text.toLocal8Bit().constData(), stdout);
}

// Set only after parsing succeeds, so usage errors still go to standard error under --json.
bool g_json = false; // --json: every outcome, failures included, is one object on stdout

void printJson(QJsonObject object)
{
    // Compact output keeps each object on one line, ended by the newline.
    std::fputs(QJsonDocument(object).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputc('\n', stdout);
}

// A failure before any command went out (no port, no gateway): on standard error for a
// person, as the one JSON object for a script. A system error number from an open is not a
// link status (a positive one would read as the unit's refusal): the command was never
// sent, which is -102, "Disconnected".
int fail(int status, const QString& headline, const QString& detail, int exit)
{
    // Example: an open returning 2, a system error, is reported as -102; a link status such as -5
    // passes unchanged.
    if (g_json)
        printJson({{QStringLiteral("status"), status < 0 ? status : -102},
                   {QStringLiteral("text"), headline + QLatin1Char('\n') + detail},
                   {QStringLiteral("reply"), QJsonArray()}});
    else
        std::fprintf(stderr, "krn-cmd: %s\n%s\n", qPrintable(headline), qPrintable(detail));
    return exit;
}

// Reaches the unit through a gateway: name lookup when needed, connect, open its port.
// Returns 0, or prints why not and returns the exit code.
int connectGateway(CDevice& device, const CmdLine& cl)
{
    // A result of 1 is handled as a host that must be resolved before connecting.
    if (device.SetGateway(cl.gatewayHost) == 1) {
        CGetHostByName lookup(cl.gatewayHost);
        // Polls every 10 ms for up to 30000 ms; status 0 means still pending, and anything but 1
        // afterwards, including a time-out, is a failure.
        for (int waited = 0; lookup.Status() == 0 && waited < 30000; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (lookup.Status() != 1)
            return fail(-1, QStringLiteral("Can't find site:"), cl.gatewayHost, ExitLink);
        device.SetGatewayAddress(lookup.Address());
    }
    if (const int code = device.ConnectGateway(cl.tcpPort); code != 0)
        return fail(code, QStringLiteral("Can't connect to ") + cl.gatewayHost, device.ErrorText(), ExitLink);
    // Without --gateway-port no port is opened; the connected gateway is used as it is.
    if (!cl.gatewayPort.isEmpty()) {
        if (const int code = device.Open(cl.gatewayPort, cl.baud, cl.timeoutMs, cl.address); code != 0)
            return fail(code, QStringLiteral("Can't open ") + cl.gatewayPort, device.ErrorText(), ExitLink);
    }
    return ExitOk;
}

} // namespace

int main(int argc, char** argv)
{
    // QCoreApplication supplies arguments(); its first entry, the program name, is dropped before
    // parsing.
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();

    CmdLine cl;
    QString error;
    if (!cl.parse(args, &error)) {
        // Follows parse's contract: an empty error with showVersion means --version, an empty
        // error alone means --help.
        if (error.isEmpty() && cl.showVersion) {
            std::printf("krn-cmd %s\n", krn::kVersion);
            return ExitOk;
        }
        if (error.isEmpty()) {
            print(CmdLine::usage());
            return ExitOk;
        }
        // One line: the reason, and where the whole story is.
        std::fprintf(stderr, "krn-cmd: %s (see krn-cmd --help)\n", qPrintable(error));
        return ExitUsage;
    }
    g_json = cl.json;

    CDevice device;
    // The lambda captures startNs by reference, so it sees the value set just before connecting,
    // not this zero.
    qint64 startNs = 0; // the trace's zero: when the command (and its connection) started
    if (cl.trace) {
        device.SetTraceObserver([&](const LinkTraceEvent& e) {
            const auto* b = reinterpret_cast<const std::uint8_t*>(e.bytes.constData());
            const QString hex = formatHexBytes(b, int(e.bytes.size()));
            const bool sent = e.direction == LinkTraceEvent::Direction::Sent;
            // Example: an event 1500000 ns after the start prints as "    1.500 ms".
            std::fprintf(stderr, "%9.3f ms  %s\n", double(e.monotonicNs - startNs) / 1e6,
                         qPrintable(sent ? QStringLiteral("[%1]").arg(hex) : QStringLiteral("<%1>").arg(hex)));
        });
    }

    // Taken before connecting so the trace's times include the connection's own bytes.
    startNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                  std::chrono::steady_clock::now().time_since_epoch()).count();
    if (!cl.gatewayHost.isEmpty()) {
        if (const int exit = connectGateway(device, cl); exit != ExitOk)
            return exit;
    } else if (const int code = device.Open(cl.port, cl.baud, cl.timeoutMs, cl.address); code != 0) {
        return fail(code, QStringLiteral("Can't open ") + cl.port, device.ErrorText(), ExitLink);
    }

    // parse sets at most one of info and identify, so this order decides nothing.
    if (cl.info) {
        QString text;
        const int st = device.ReadGatewayInfo(&text);
        if (st != 0)
            return fail(st, QStringLiteral("Error reading gateway info"), device.ErrorText(), ExitLink);
        if (cl.json)
            printJson({{QStringLiteral("status"), 0}, {QStringLiteral("text"), text}, {QStringLiteral("reply"), QJsonArray()}});
        else
            print(text + QLatin1Char('\n'));
        return ExitOk;
    }

    if (cl.identify && cl.json) {
        // id 0 is a supported unit, a positive id an unsupported one (exit 1), a negative one a
        // link failure.
        int id = device.IdentifyUnit();
        QJsonObject o;
        if (id < 0) {
            o = {{QStringLiteral("status"), id}, {QStringLiteral("text"), device.ErrorText()}};
        } else {
            QString model;
            const int st = device.GetModel(model);
            // A GetModel failure overrides id in status and text; unitType is left empty for an
            // unsupported unit.
            o = {{QStringLiteral("status"), st < 0 ? st : id},
                 {QStringLiteral("text"), st < 0 ? device.ErrorText() : id == 0 ? QStringLiteral("OK") : QStringLiteral("not supported")},
                 {QStringLiteral("unitName"), device.UnitName},
                 {QStringLiteral("unitType"), id == 0 ? device.UnitType : QString()}};
            if (st >= 0) {
                o.insert(QStringLiteral("model"), model);
                o.insert(QStringLiteral("ratedPower"), device.RatedPower);
            }
            // Replacing id makes the exit code below ExitLink for a GetModel failure.
            if (st < 0)
                id = st;
        }
        o.insert(QStringLiteral("reply"), QJsonArray());
        printJson(o);
        return id == 0 ? ExitOk : id < 0 ? ExitLink : ExitRefused;
    }
    if (cl.identify) {
        const int id = device.IdentifyUnit();
        if (id < 0) {
            print(QStringLiteral("status: %1 %2\n").arg(id).arg(device.ErrorText()));
            return ExitLink;
        }
        QString model;
        const int st = device.GetModel(model);
        // Name and type are printed before GetModel's status is checked, so a later failure still
        // shows them.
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

    // PutData is called only when there are data bytes.
    if (!cl.data.empty())
        device.PutData(cl.data.data(), int(cl.data.size()));
    const int status = device.Execute(cl.command);
    const QString text = status < 0 ? device.ErrorText()
        : status == 0               ? QStringLiteral("OK")
                                    : CDevice::CsrText(status);
    // On a link failure the length is taken as 0, so no stale reply is read; otherwise GetData
    // with no buffer supplies the reply's length.
    const int replyBytes = status < 0 ? 0 : device.GetData(nullptr, 0);
    std::vector<std::uint8_t> reply(static_cast<std::size_t>(replyBytes));
    device.GetData(reply.data(), replyBytes);
    if (cl.json) {
        QJsonValue bytes;
        if (cl.hex) {
            bytes = formatHexBytes(reply.data(), replyBytes);
        } else {
            QJsonArray list;
            for (std::uint8_t b : reply)
                list.append(int(b));
            bytes = list;
        }
        printJson({{QStringLiteral("status"), status}, {QStringLiteral("text"), text}, {QStringLiteral("reply"), bytes}});
    } else {
        print(QStringLiteral("status: %1 %2\n").arg(status).arg(text));
        print(QStringLiteral("reply bytes: %1\n").arg(replyBytes));
        // With --hex an empty reply prints no line; the decimal path always goes through
        // formatReplyBytes.
        if (cl.hex && replyBytes > 0)
            print(formatHexBytes(reply.data(), replyBytes) + QLatin1Char('\n'));
        else if (!cl.hex)
            print(formatReplyBytes(reply.data(), replyBytes));
    }
    // Maps status onto the exit codes: 0 success, a positive command status refused, a negative
    // one a link failure.
    return status == 0 ? ExitOk : status > 0 ? ExitRefused : ExitLink;
}
