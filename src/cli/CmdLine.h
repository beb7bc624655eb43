#pragma once
// Arguments of krn-cmd.
#include <QString>
#include <QStringList>
#include <vector>
#include <cstdint>

struct CmdLine {
    QString port;
    int baud = 19200;
    int address = 1;
    int timeoutMs = 500;
    bool trace = false;
    bool identify = false;
    int command = 0;
    std::vector<std::uint8_t> data;

    // False with *error set on a usage error; false with an empty *error for --help.
    bool parse(const QStringList& args, QString* error);
    static QString usage();
};
