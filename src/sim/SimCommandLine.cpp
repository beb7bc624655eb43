#include "SimCommandLine.h"

namespace {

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

QString SimCommandLine::help()
{
    return QStringLiteral(
        "Usage: krn-sim serial --link PATH [options]\n"
        "\n"
        "A simulated KRN generator for training, demos and tests. It answers every QJ Bus\n"
        "command the panel uses, with live physics: forward power ramps to the set point,\n"
        "reflected power grows away from a resonance, auto-tuning walks toward it.\n"
        "\n"
        "Transport:\n"
        "  serial             open a pseudo-terminal and answer on it\n"
        "  --link PATH        symlink to create at PATH, pointing at the terminal the panel\n"
        "                     opens (for example --link /tmp/krn-sim, then connect to it)\n"
        "\n"
        "The unit:\n"
        "  --addr N           QJ Bus address it answers, 1..31 (default 1); others: silence\n"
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
        "  --log-length N     samples in the internal log (default 200)\n"
        "  --seed N           seed of the simulation (default 1); same seed, same unit\n"
        "  --status-bits X    extra status word bits, e.g. 0x80 (line fault), 0x20 (overtemp)\n"
        "  --interlock-open   the user-port interlock is open\n"
        "\n"
        "Faults on demand:\n"
        "  --fault KIND       one of: %1\n"
        "  --fault-count N    apply the fault to N requests only (default: all)\n"
        "  --delay MS         same as --fault delay with MS milliseconds\n"
        "  --silent-after N   answer N requests, then go silent\n"
        "\n"
        "  --quiet            print nothing but errors\n"
        "  --help             this text\n"
        "\n"
        "It runs until interrupted (Ctrl+C) and removes its link on the way out.\n")
        .arg(SimFault::kindNames());
}

bool SimCommandLine::parse(const QStringList& args, QString* error)
{
    error->clear();
    bool outputControlSet = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&](QString* out) {
            if (i + 1 >= args.size()) {
                *error = QStringLiteral("%1 needs a value").arg(a);
                return false;
            }
            *out = args[++i];
            return true;
        };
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
        if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            return false;
        if (a == QLatin1String("serial")) {
            mode = a;
        } else if (a == QLatin1String("--link")) {
            if (!value(&linkPath)) return false;
        } else if (a == QLatin1String("--addr")) {
            if (!number(1, 31, &n)) return false;
            config.address = int(n);
        } else if (a == QLatin1String("--name")) {
            if (!value(&config.name)) return false;
        } else if (a == QLatin1String("--size")) {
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
        } else if (a == QLatin1String("--seed")) {
            if (!number(0, 0xFFFFFFFFLL, &n)) return false;
            config.seed = std::uint32_t(n);
        } else if (a == QLatin1String("--status-bits")) {
            if (!number(0, 0xFFFFFFFFLL, &n)) return false;
            extraStatusBits = std::uint32_t(n);
        } else if (a == QLatin1String("--interlock-open")) {
            interlockOpen = true;
        } else if (a == QLatin1String("--fault")) {
            QString kind;
            if (!value(&kind)) return false;
            if (!SimFault::parseKind(kind, &fault.kind)) {
                *error = QStringLiteral("--fault: unknown kind '%1' (one of %2)").arg(kind, SimFault::kindNames());
                return false;
            }
        } else if (a == QLatin1String("--fault-count")) {
            if (!number(1, 1000000, &n)) return false;
            fault.count = int(n);
        } else if (a == QLatin1String("--delay")) {
            if (!number(0, 600000, &n)) return false;
            fault.kind = SimFault::Kind::Delay;
            fault.param = int(n);
        } else if (a == QLatin1String("--silent-after")) {
            if (!number(0, 1000000000, &n)) return false;
            fault.kind = SimFault::Kind::SilentAfter;
            fault.param = int(n);
        } else if (a == QLatin1String("--quiet")) {
            quiet = true;
        } else {
            *error = QStringLiteral("unknown argument '%1'").arg(a);
            return false;
        }
    }
    // An older unit only offers output control with the one part number that has it.
    if (!config.statusBlock && !outputControlSet)
        config.outputControl = config.partNumber == QLatin1String("7421416");
    if (mode.isEmpty()) {
        *error = QStringLiteral("say which transport: serial");
        return false;
    }
    if (mode == QLatin1String("serial") && linkPath.isEmpty()) {
        *error = QStringLiteral("serial needs --link PATH");
        return false;
    }
    return true;
}
