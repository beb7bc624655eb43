/*
 * Runs a row of simulated serial units whose kinds repeat in a cycle of four, each with its own
 * seed. Each started server is kept in step with the plan it was built from, so the descriptions
 * line up with portPaths.
 */
#include "SimPortSet.h"

SimPortSet::~SimPortSet()
{
    stop();
}

SimPortSet::Port SimPortSet::planFor(int index, const SimConfig& base)
{
    Port p;
    p.config = base;
    p.config.seed = base.seed + std::uint32_t(index);
    // The cycle is: no unit, unsupported name, 9600 baud only, and another address at 19200 only.
    // With base address 5 the last gets 6, and base 31 wraps to 1.
    switch (index % 4) {
    case 0:
        p.silent = true;
        p.description = QStringLiteral("no unit");
        break;
    case 1:
        p.config.name = QStringLiteral("KRN-X");
        p.description = QStringLiteral("unsupported unit \"KRN-X\", address %1, any baud rate").arg(p.config.address);
        break;
    case 2:
        p.config.onlyBaud = 9600;
        p.description = QStringLiteral("unit \"%1\", address %2, 9600 baud only").arg(p.config.name).arg(p.config.address);
        break;
    default:
        p.config.name = QStringLiteral("KRN-L");
        p.config.address = base.address % 31 + 1;
        p.config.onlyBaud = 19200;
        p.description = QStringLiteral("unit \"KRN-L\", address %1, 19200 baud only").arg(p.config.address);
        break;
    }
    return p;
}

bool SimPortSet::start(int count, const SimConfig& base, const QString& linkPrefix, QString* error)
{
    // Stopping first means a second start replaces the previous set instead of adding to it.
    stop();
    for (int i = 0; i < count; ++i) {
        Port plan = planFor(i, base);
        auto server = std::make_unique<SimSerialServer>(plan.config);
        if (plan.silent)
            server->setFault({SimFault::Kind::Silent, -1, 0});
        // With an empty prefix every server gets an empty link name.
        const QString link = linkPrefix.isEmpty() ? QString() : linkPrefix + QString::number(i);
        if (!server->start(link, error)) {
            // One failed start shuts down the servers already started, so none is left running.
            stop();
            return false;
        }
        m_servers.push_back(std::move(server));
        m_ports.push_back(std::move(plan));
    }
    return true;
}

void SimPortSet::stop()
{
    // Servers and plans are cleared together, keeping the two lists the same length.
    m_servers.clear(); // each stops in its destructor
    m_ports.clear();
}

QStringList SimPortSet::portPaths() const
{
    QStringList out;
    for (const auto& s : m_servers)
        out << s->portPath();
    return out;
}
