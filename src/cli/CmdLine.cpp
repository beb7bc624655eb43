/*
 * Turns krn-cmd's argument list into CmdLine fields and supplies its usage text. parse walks the
 * arguments once: options consume the following argument as their value, and any other word not
 * starting with "--" is kept as positional. After the walk it checks the combinations: exactly one
 * of --port and --gateway, --gateway-port only with --gateway, and info only with --gateway. It
 * then reads the first positional as identify, info or a command number, with any further ones as
 * data bytes. Every number goes through decimal, which accepts plain digits only.
 */
#include "CmdLine.h"

namespace {

// Decimal digits only: "0x10", "+5", "1e2" and blanks are usage errors, not numbers.
bool decimal(const QString& text, long long lo, long long hi, long long* out)
{
    // Ten digits at most keep toLongLong far from overflow (9999999999 fits), so the range check
    // sees the true value.
    if (text.isEmpty() || text.size() > 10)
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    const long long v = text.toLongLong();
    if (v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

} // namespace

QString CmdLine::usage()
{
    return QStringLiteral(
        "Usage: krn-cmd --port PATH [--baud N] [--addr N] [--timeout MS] [--trace] [--json | --hex] CMD [BYTE...]\n"
        "       krn-cmd --port PATH [options] identify\n"
        "       krn-cmd --gateway HOST[:TCPPORT] [--gateway-port NAME] [options] CMD [BYTE...]\n"
        "       krn-cmd --gateway HOST[:TCPPORT] info\n"
        "\n"
        "Sends one QJ Bus command to a KRN generator and prints the status and the reply:\n"
        "  status: S TEXT      S = 0 OK, 1..255 the unit's command status, < 0 a link failure\n"
        "  reply bytes: R\n"
        "  the reply bytes in decimal, ten per line\n"
        "\n"
        "  --port PATH     serial port (ttyS0, /dev/ttyUSB0, or a simulator's link)\n"
        "  --gateway HOST  a network gateway: \"Local gateway\", a dotted IPv4 address or a\n"
        "                  host name, optionally with :TCPPORT (default 502)\n"
        "  --gateway-port NAME  the gateway port the unit is on, for a gateway with several\n"
        "  --baud N        baud rate (default 19200)\n"
        "  --addr N        QJ Bus address 1..31 (default 1)\n"
        "  --timeout MS    reply time-out in ms, 1..60000 (default 500)\n"
        "  --trace         print every byte on the line to standard error as it goes:\n"
        "                  sent bytes as [10 A8 B8], received as <06>, with the\n"
        "                  milliseconds since the command started\n"
        "  --hex           the reply bytes in hex (\"4B 52 4E\") instead of decimal\n"
        "  --json          print one JSON object instead, for scripts:\n"
        "                  {\"status\":0,\"text\":\"OK\",\"reply\":[75,82,78]}\n"
        "                  (with --hex, \"reply\" is a hex text); identify adds \"unitName\",\n"
        "                  \"unitType\", \"model\" and \"ratedPower\"; info gives the text\n"
        "                  in \"text\"; a failed open or connect gives its status and text\n"
        "  CMD             command number 0..255\n"
        "  BYTE            request data bytes, decimal 0..255 (at most 255 of them)\n"
        "  identify        read the unit's name and size and print its model\n"
        "  info            print the gateway's information text\n"
        "  --help          this text\n"
        "  --version       the program's version\n"
        "\n"
        "Exit status: 0 success, 1 the unit refused (CSR) or is not a supported type,\n"
        "2 link failure, 64 usage error.\n");
}

bool CmdLine::parse(const QStringList& args, QString* error)
{
    // Cleared first because an empty error on return is what marks --help and --version.
    error->clear();
    QStringList positional;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Captures i by reference: on success it advances i past the value so the loop does not
        // read it as an argument. Example "--addr 32" fails with "--addr: '32' is not a number in
        // 1..31".
        auto number = [&](long long lo, long long hi, int* out) {
            if (i + 1 >= args.size()) {
                *error = QStringLiteral("%1 needs a value").arg(a);
                return false;
            }
            long long v = 0;
            if (!decimal(args[i + 1], lo, hi, &v)) {
                *error = QStringLiteral("%1: '%2' is not a number in %3..%4").arg(a, args[i + 1]).arg(lo).arg(hi);
                return false;
            }
            ++i;
            *out = int(v);
            return true;
        };
        // Returns at once, so arguments after --help are never checked, even invalid ones.
        if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            return false;
        if (a == QLatin1String("--version")) {
            showVersion = true;
            return false;
        }
        if (a == QLatin1String("--port")) {
            if (i + 1 >= args.size()) {
                *error = QStringLiteral("--port needs a value");
                return false;
            }
            // --port takes any value, even empty; an empty one then counts as not given in the
            // check after the loop.
            port = args[++i];
        } else if (a == QLatin1String("--gateway") || a == QLatin1String("--gateway-port")) {
            // Both gateway options refuse an empty value, unlike --port.
            if (i + 1 >= args.size() || args[i + 1].isEmpty()) {
                *error = QStringLiteral("%1 needs a value").arg(a);
                return false;
            }
            QString v = args[++i];
            if (a == QLatin1String("--gateway-port")) {
                gatewayPort = v;
                // Skips the HOST:TCPPORT split, which only applies to --gateway.
                continue;
            }
            const int colon = static_cast<int>(v.lastIndexOf(QLatin1Char(':')));
            if (colon >= 0) {
                long long p = 0;
                if (!decimal(v.mid(colon + 1), 1, 65535, &p)) {
                    *error = QStringLiteral("--gateway: '%1' is not a TCP port").arg(v.mid(colon + 1));
                    return false;
                }
                // Without a colon tcpPort keeps its default of 502.
                tcpPort = int(p);
                v.truncate(colon);
            }
            gatewayHost = v;
        } else if (a == QLatin1String("--baud")) {
            if (!number(1, 4000000, &baud)) return false;
        } else if (a == QLatin1String("--addr")) {
            if (!number(1, 31, &address)) return false;
        } else if (a == QLatin1String("--timeout")) {
            if (!number(1, 60000, &timeoutMs)) return false;
        } else if (a == QLatin1String("--trace")) {
            trace = true;
        } else if (a == QLatin1String("--json")) {
            json = true;
        } else if (a == QLatin1String("--hex")) {
            hex = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            *error = QStringLiteral("unknown option '%1'").arg(a);
            return false;
        } else {
            positional << a;
        }
    }
    // Comparing the two emptiness tests catches both cases at once: both given, or neither.
    if (port.isEmpty() == gatewayHost.isEmpty()) {
        *error = QStringLiteral("give either --port or --gateway");
        return false;
    }
    if (!gatewayPort.isEmpty() && gatewayHost.isEmpty()) {
        *error = QStringLiteral("--gateway-port needs --gateway");
        return false;
    }
    if (positional.isEmpty()) {
        *error = QStringLiteral("no command given");
        return false;
    }
    // The keywords count only as the first positional; later ones would be parsed as data bytes.
    if (positional.first() == QLatin1String("identify") || positional.first() == QLatin1String("info")) {
        if (positional.size() > 1) {
            *error = QStringLiteral("%1 takes no data bytes").arg(positional.first());
            return false;
        }
        if (positional.first() == QLatin1String("info") && gatewayHost.isEmpty()) {
            *error = QStringLiteral("info needs --gateway");
            return false;
        }
        (positional.first() == QLatin1String("info") ? info : identify) = true;
        return true;
    }
    long long v = 0;
    if (!decimal(positional.first(), 0, 255, &v)) {
        *error = QStringLiteral("command '%1' is not a number in 0..255").arg(positional.first());
        return false;
    }
    command = int(v);
    // positional.size() - 1 is the data byte count; the limit is checked before any byte is
    // parsed.
    if (positional.size() - 1 > 255) {
        *error = QStringLiteral("at most 255 data bytes fit in one request");
        return false;
    }
    for (int i = 1; i < positional.size(); ++i) {
        if (!decimal(positional[i], 0, 255, &v)) {
            *error = QStringLiteral("data byte '%1' is not a number in 0..255").arg(positional[i]);
            return false;
        }
        // Values already passed decimal's 0..255 range, so the narrowing keeps them whole.
        data.push_back(std::uint8_t(v));
    }
    return true;
}
