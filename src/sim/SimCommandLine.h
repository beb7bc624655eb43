#pragma once
// Command line of krn-sim: which transport, and the unit it simulates.
#include "SimConfig.h"
#include "SimFault.h"

#include <QString>
#include <QStringList>
#include <cstdint>

struct SimCommandLine {
    QString mode;     // "serial"
    QString linkPath; // serial: symlink to the pty's slave side
    SimConfig config;
    SimFault fault;
    std::uint32_t extraStatusBits = 0;
    bool interlockOpen = false;
    bool quiet = false;

    // Parses arguments (without the program name). On a usage error returns false with the
    // reason in *error; `--help` returns false with an empty *error.
    bool parse(const QStringList& args, QString* error);
    static QString help();
};
