#pragma once
// Several simulated units on several pseudo-terminals in one process, as a bench of adapters
// on one machine: each port at its own baud rate and address, some with no unit behind them,
// one with a unit of a type the panel does not support. For showing and testing the unit
// search and the port probe.
#include "SimConfig.h"
#include "SimSerialServer.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class SimPortSet {
public:
    // What sits behind port `index` of a set built from `base` (the unit the command line
    // describes): the pattern repeats every four ports.
    //   0: nothing answers                     1: a unit of an unsupported type ("KRN-X")
    //   2: the base unit, only at 9600 baud    3: a KRN-L at the next address, only at 19200
    struct Port {
        SimConfig config;
        bool silent = false;
        QString description;
    };
    static Port planFor(int index, const SimConfig& base);

    SimPortSet() = default;
    ~SimPortSet();
    // Starts count ports; with linkPrefix each gets the symlink linkPrefix + index.
    bool start(int count, const SimConfig& base, const QString& linkPrefix, QString* error);
    void stop();

    int count() const { return int(m_servers.size()); }
    SimSerialServer& server(int index) { return *m_servers.at(std::size_t(index)); }
    const Port& port(int index) const { return m_ports.at(std::size_t(index)); }
    QStringList portPaths() const;

private:
    std::vector<std::unique_ptr<SimSerialServer>> m_servers;
    std::vector<Port> m_ports;
};
