#pragma once
// Arguments of krn-cmd.
#include <QString>
#include <QStringList>
#include <vector>
#include <cstdint>

struct CmdLine {
    QString port;
    QString gatewayHost;   // --gateway HOST[:TCPPORT]
    int tcpPort = 502;
    QString gatewayPort;   // --gateway-port NAME, for a gateway with several ports
    int baud = 19200;
    int address = 1;
    int timeoutMs = 500;
    bool trace = false;
    bool json = false;     // one JSON object on standard output, for scripts
    bool hex = false;      // reply bytes in hex
    bool identify = false;
    bool info = false;     // the gateway's information text
    int command = 0;
    std::vector<std::uint8_t> data;
    bool showVersion = false; // --version: print the program's version and stop

    // False with *error set on a usage error; false with an empty *error for --help and
    // --version (the latter with showVersion set).
    bool parse(const QStringList& args, QString* error);
    static QString usage();
};
