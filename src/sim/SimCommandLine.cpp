/*
 * Turns krn-sim's arguments into the struct's fields in one pass and then checks the combinations
 * that can only be judged once every argument is read. The loop validates each option on its own,
 * but it only stores the fault name and the --ports list, because their meaning depends on the
 * transport word, which may come later. After the loop, the code works out output control for
 * older units, resolves the fault against the chosen transport's table, and turns --ports into a
 * port count for serial. Last, it copies the unit config into the gateway options.
 */
#include "SimCommandLine.h"

#include "ReplyLayout.h"

namespace {

// Accepts decimal, or hex with a 0x or 0X prefix, inside lo..hi inclusive. For example, "0x80"
// gives 128, and "-1" fails any range that starts at 0. *out is left untouched on failure.
bool toInt(const QString& text, long long lo, long long hi, long long* out)
{
    bool ok = false;
    const long long v = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
        ? text.mid(2).toLongLong(&ok, 16)
        : text.toLongLong(&ok, 10);
    if (!ok || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

} // namespace

// %1 and %2 become the serial and gateway fault names, so the listed kinds come from the same
// tables that parsing uses.
QString SimCommandLine::help()
{
    return QStringLiteral(
        "Usage: krn-sim serial --link PATH [options]\n"
        "       krn-sim gateway --listen ADDR:PORT [--ports LIST] [options]\n"
        "\n"
        "A simulated KRN generator for training, demos and tests. It answers every QJ Bus\n"
        "command the panel uses, with live physics: forward power ramps to the set point,\n"
        "reflected power grows away from a resonance, auto-tuning walks toward it.\n"
        "\n"
        "Transport:\n"
        "  serial             open a pseudo-terminal and answer on it\n"
        "  --link PATH        symlink to create at PATH, pointing at the terminal the panel\n"
        "                     opens (for example --link /tmp/krn-sim, then connect to it)\n"
        "  gateway            a network gateway carrying QJ Bus over Modbus/TCP-shaped frames\n"
        "  --listen ADDR:PORT where it listens (default 127.0.0.1:502; ADDR may be omitted)\n"
        "  --ports LIST       a multi-port gateway with these ports, e.g. \"COM1:,COM2:\", each\n"
        "                     holding a unit (seed, seed+1, ...); without it a single-unit gateway\n"
        "  --firmware V       its firmware version, 3 characters (default A07)\n"
        "  --info TEXT        its information text; \\n starts a new line\n"
        "  --ports N          serial: N ports in one process (links PATH0, PATH1, ...), the\n"
        "                     pattern repeating every four: no unit; an unsupported unit\n"
        "                     \"KRN-X\"; the unit described below at 9600 baud only; a KRN-L\n"
        "                     at the next address at 19200 baud only\n"
        "\n"
        "The unit:\n"
        "  --addr N           QJ Bus address it answers, 1..31 (default 1); others: silence\n"
        "  --only-baud B      it answers only at this baud rate (requests at another line\n"
        "                     speed are noise to it)\n"
        "  --name TEXT        unit name it reports (default KRN; KRN-L is also supported,\n"
        "                     any other text makes an unsupported unit)\n"
        "  --size W           rated power: 3000, 5000 or 8000 (default 8000)\n"
        "  --old-unit         an older unit without the status block (no combined read)\n"
        "  --part-number TEXT software part number (default 7421416; older units with\n"
        "                     another part number offer no output control)\n"
        "  --no-output-control   the panel may not switch the output\n"
        "  --no-factory-defaults the unit cannot reset its tuning parameters\n"
        "  --no-internal-log     the unit keeps no internal log\n"
        "  --mac-id N         DeviceNet MAC ID, 0..255 (default 255 = none)\n"
        "  --log-length N     samples already in the internal log at start (default 200)\n"
        "  --log-samples N    samples the internal log holds, 1..65535 (default 4000); while\n"
        "                     the log is enabled and the output is on it records one every\n"
        "                     100 ms until full; enabling it starts a new log\n"
        "  --seed N           seed of the simulation (default 1); same seed, same unit\n"
        "  --status-bits X    extra status word bits, e.g. 0x80 (line fault), 0x20 (overtemp)\n"
        "  --interlock-open   the user-port interlock is open\n"
        "  --setpoint W       start with this set point (default 0)\n"
        "  --output-on        start with the output on\n"
        "  --diagnostics R    the diagnostic test's reply: pass, fail (some entries fail),\n"
        "                     zero (no data) or short (a unit without the test)\n"
        "\n"
        "Faults on demand:\n"
        "  --fault KIND       serial: one of %1\n"
        "                     gateway: one of %2\n"
        "  --fault-count N    apply the fault to N requests only (default: all)\n"
        "  --delay MS         serial: same as --fault delay with MS milliseconds\n"
        "  --silent-after N   serial: answer N requests, then go silent\n"
        "  --exception-code N gateway: the code of --fault exception (default 4)\n"
        "  --exception-text T gateway: its text (default \"Gateway failure\")\n"
        "\n"
        "  --quiet            print nothing but errors\n"
        "  --help             this text\n"
        "  --version          the program's version\n"
        "\n"
        "It runs until interrupted (Ctrl+C) and removes its link on the way out.\n")
        .arg(SimFault::kindNames(), SimGatewayFault::kindNames());
}

bool SimCommandLine::parse(const QStringList& args, QString* error)
{
    // Cleared first, so --help and --version return false with an empty error, which the caller
    // can tell apart from a usage error.
    error->clear();
    bool outputControlSet = false;
    QString faultName;
    // -1 means every request unless --fault-count gives 1..1000000.
    int faultCount = -1;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Consumes the next argument by advancing the loop index, so the loop does not treat the
        // value as an option. An option that comes last with no value fails with "needs a value".
        auto value = [&](QString* out) {
            if (i + 1 >= args.size()) {
                *error = QStringLiteral("%1 needs a value").arg(a);
                return false;
            }
            *out = args[++i];
            return true;
        };
        // For example, "--addr 32" fails with "--addr: '32' is not a number in 1..31". A value
        // that is not a number fails the same way.
        auto number = [&](long long lo, long long hi, long long* out) {
            QString text;
            if (!value(&text))
                return false;
            if (!toInt(text, lo, hi, out)) {
                *error = QStringLiteral("%1: '%2' is not a number in %3..%4").arg(a, text).arg(lo).arg(hi);
                return false;
            }
            return true;
        };
        long long n = 0;
        // Parsing stops here, so any arguments after --help are never checked.
        if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            return false;
        // A later transport word replaces an earlier one.
        if (a == QLatin1String("serial") || a == QLatin1String("gateway")) {
            mode = a;
        } else if (a == QLatin1String("--listen")) {
            QString where;
            if (!value(&where)) return false;
            const int colon = static_cast<int>(where.lastIndexOf(QLatin1Char(':')));
            long long p = 0;
            if (colon < 0 || !toInt(where.mid(colon + 1), 1, 65535, &p)) {
                *error = QStringLiteral("--listen: '%1' is not ADDR:PORT").arg(where);
                return false;
            }
            if (colon > 0)
                gateway.listenAddress = where.left(colon);
            gateway.port = int(p);
        } else if (a == QLatin1String("--ports")) {
            QString list;
            if (!value(&list)) return false;
            // Kept as raw text for now. For gateway, these are port names. For serial, the list
            // must turn out to be a single count, which is checked after the loop.
            gateway.ports = list.split(QLatin1Char(','), Qt::SkipEmptyParts);
        } else if (a == QLatin1String("--version")) {
            showVersion = true; // the program's own version; the gateway's is --firmware
            return false;
        } else if (a == QLatin1String("--firmware")) {
            if (!value(&gateway.version)) return false;
        } else if (a == QLatin1String("--info")) {
            QString info;
            if (!value(&info)) return false;
            // Turns the two characters backslash and n into a real newline, so a multi-line text
            // fits in one shell argument.
            gateway.info = info.replace(QLatin1String("\\n"), QLatin1String("\n"));
        } else if (a == QLatin1String("--exception-code")) {
            if (!number(0, 255, &n)) return false;
            gatewayFault.code = int(n);
        } else if (a == QLatin1String("--exception-text")) {
            if (!value(&gatewayFault.text)) return false;
        } else if (a == QLatin1String("--link")) {
            if (!value(&linkPath)) return false;
        } else if (a == QLatin1String("--addr")) {
            if (!number(1, 31, &n)) return false;
            config.address = int(n);
        } else if (a == QLatin1String("--name")) {
            if (!value(&config.name)) return false;
        } else if (a == QLatin1String("--size")) {
            // The wide range only proves that the value is a number. The exact sizes are checked
            // next.
            if (!number(0, 100000, &n)) return false;
            if (n != 3000 && n != 5000 && n != 8000) {
                *error = QStringLiteral("--size must be 3000, 5000 or 8000");
                return false;
            }
            config.size = int(n);
        } else if (a == QLatin1String("--old-unit")) {
            config.statusBlock = false;
        } else if (a == QLatin1String("--part-number")) {
            if (!value(&config.partNumber)) return false;
        } else if (a == QLatin1String("--no-output-control")) {
            config.outputControl = false;
            // Remembers an explicit choice, so the part-number rule after the loop does not switch
            // output control back on.
            outputControlSet = true;
        } else if (a == QLatin1String("--no-factory-defaults")) {
            config.factoryDefaults = false;
        } else if (a == QLatin1String("--no-internal-log")) {
            config.internalLog = false;
        } else if (a == QLatin1String("--mac-id")) {
            if (!number(0, 255, &n)) return false;
            config.macId = int(n);
        } else if (a == QLatin1String("--log-length")) {
            if (!number(0, 65535, &n)) return false;
            config.logLength = int(n);
        } else if (a == QLatin1String("--log-samples")) {
            if (!number(1, 65535, &n)) return false;
            config.logSamples = int(n);
        } else if (a == QLatin1String("--seed")) {
            // Covers the full unsigned 32-bit range, in decimal or hex.
            if (!number(0, 0xFFFFFFFFLL, &n)) return false;
            config.seed = std::uint32_t(n);
        } else if (a == QLatin1String("--status-bits")) {
            if (!number(0, 0xFFFFFFFFLL, &n)) return false;
            extraStatusBits = std::uint32_t(n);
        } else if (a == QLatin1String("--interlock-open")) {
            interlockOpen = true;
        } else if (a == QLatin1String("--setpoint")) {
            if (!number(0, 8000, &n)) return false;
            setpoint = int(n);
        } else if (a == QLatin1String("--output-on")) {
            outputOn = true;
        } else if (a == QLatin1String("--fault")) {
            // Resolved after the loop against the serial or gateway table, whichever the transport
            // turns out to be.
            if (!value(&faultName)) return false;
        } else if (a == QLatin1String("--fault-count")) {
            if (!number(1, 1000000, &n)) return false;
            faultCount = int(n);
        } else if (a == QLatin1String("--delay")) {
            if (!number(0, 600000, &n)) return false;
            // --delay and --silent-after set the serial kind at once. For serial, a --fault name
            // is resolved after the loop and replaces it, wherever it stood on the line.
            fault.kind = SimFault::Kind::Delay;
            fault.param = int(n);
        } else if (a == QLatin1String("--silent-after")) {
            if (!number(0, 1000000000, &n)) return false;
            fault.kind = SimFault::Kind::SilentAfter;
            fault.param = int(n);
        } else if (a == QLatin1String("--only-baud")) {
            if (!number(1, 4000000, &n)) return false;
            config.onlyBaud = int(n);
        } else if (a == QLatin1String("--quiet")) {
            quiet = true;
        } else if (a == QLatin1String("--diagnostics")) {
            QString reply;
            if (!value(&reply)) return false;
            const QStringList replies = {QStringLiteral("pass"), QStringLiteral("fail"), QStringLiteral("zero"),
                                         QStringLiteral("short")};
            if (!replies.contains(reply)) {
                *error = QStringLiteral("--diagnostics: '%1' is not one of %2").arg(reply, replies.join(QLatin1Char(',')));
                return false;
            }
            // The index 0..3 in the list is cast to DiagnosticReply, so the list's order decides
            // which value each name gives.
            diagnostics = SimModel::DiagnosticReply(replies.indexOf(reply));
        } else {
            *error = QStringLiteral("unknown argument '%1'").arg(a);
            return false;
        }
    }
    // An older unit only offers output control with the one part number that has it, judged
    // as the panel judges the unit's reply.
    if (!config.statusBlock && !outputControlSet) {
        const QByteArray partNumber = config.partNumber.toLatin1();
        // Runs after the loop, so --part-number and --old-unit take effect in any order.
        config.outputControl = Reply::isOutputControlPartNumber(
            reinterpret_cast<const std::uint8_t*>(partNumber.constData()), static_cast<int>(partNumber.size()));
    }
    // Checked after the loop, so options may come before the transport word.
    if (mode.isEmpty()) {
        *error = QStringLiteral("say which transport: serial or gateway");
        return false;
    }
    const bool serial = mode == QLatin1String("serial");
    if (!faultName.isEmpty()) {
        // The same name can be valid for one transport and unknown for the other, for example
        // "split" for serial.
        const bool known = serial ? SimFault::parseKind(faultName, &fault.kind)
                                  : SimGatewayFault::parseKind(faultName, &gatewayFault.kind);
        if (!known) {
            *error = QStringLiteral("--fault: unknown %1 fault '%2' (one of %3)")
                         .arg(mode, faultName, serial ? SimFault::kindNames() : SimGatewayFault::kindNames());
            return false;
        }
    }
    // For serial, --ports must be a single count. "--ports 4" gives four ports, while
    // "COM1:,COM2:" is rejected. The list is then cleared, so the gateway options do not keep it.
    if (serial && !gateway.ports.isEmpty()) {
        long long count = 0;
        if (gateway.ports.size() != 1 || !toInt(gateway.ports.first(), 1, 64, &count)) {
            *error = QStringLiteral("--ports: a serial simulator takes a number of ports, 1..64");
            return false;
        }
        serialPorts = int(count);
        gateway.ports.clear();
    }
    // Both fault kinds get the same count, so the value applies whichever transport runs.
    fault.count = gatewayFault.count = faultCount;
    // A gateway port still at 0 becomes 502, the documented default. --listen itself only accepts
    // 1..65535.
    if (!serial && gateway.port == 0)
        gateway.port = 502;
    // Copied last, so the gateway's unit carries every setting, including the output control
    // worked out above.
    gateway.unit = config;
    if (mode == QLatin1String("serial") && linkPath.isEmpty()) {
        *error = QStringLiteral("serial needs --link PATH");
        return false;
    }
    return true;
}
