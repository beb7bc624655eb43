#pragma once
// Command line of krn-sim: which transport, and the unit it simulates.
#include "SimConfig.h"
#include "SimFault.h"
#include "SimGatewayServer.h"
#include "SimModel.h"

#include <QString>
#include <QStringList>
#include <cstdint>

struct SimCommandLine {
    QString mode;     // "serial" or "gateway"
    QString linkPath; // serial: symlink to the pty's slave side
    SimConfig config;
    SimFault fault;
    SimGatewayServer::Options gateway; // gateway: where it listens, its ports, version, info
    SimGatewayFault gatewayFault;
    std::uint32_t extraStatusBits = 0;
    bool interlockOpen = false;
    int setpoint = 0;      // watts, set before the first request
    bool outputOn = false; // the output already on
    bool quiet = false;
    int serialPorts = 0;   // serial: this many ports, each with its own unit (0: one port)
    SimModel::DiagnosticReply diagnostics = SimModel::DiagnosticReply::AllPass;
    bool showVersion = false; // --version: print the program's version and stop

    // Parses arguments (without the program name). On a usage error returns false with the
    // reason in *error; `--help` and `--version` return false with an empty *error (the
    // latter with showVersion set).
    bool parse(const QStringList& args, QString* error);
    static QString help();
};
