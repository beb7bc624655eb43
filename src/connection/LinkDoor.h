#pragma once
// What the connection windows need of the session to reach the unit, handed to them by the
// main window: they never hold the session or the main window themselves.
#include "CommandReply.h"
#include "LinkState.h"

#include <QByteArray>
#include <functional>

class CDevice;

struct LinkDoor {
    // Runs work with the session's generator object on the link thread and returns its
    // result; the window keeps serving its events meanwhile. -102 when the job was dropped (a
    // disconnect or close came first).
    std::function<int(const std::function<int(CDevice&)>&)> run;
    // The job in hand stops waiting on the line (a Stop button).
    std::function<void()> interrupt;
    // The link as of the last job.
    std::function<LinkState()> link;
    // The session's command entry, with its status feedback.
    std::function<CommandReply(int command, const QByteArray& request)> command;
    // The TCP port of the gateway connection in force.
    std::function<int()> gatewayTcpPort;
};
