#pragma once
// What the status bar's communication picture shows: the values index its five pictures.
enum class CommState {
    Idle = 0,         // connected, nothing on the line
    Traffic = 1,      // a command is on its way
    Error = 2,        // the last command failed (the picture blinks)
    NoLink = 3,       // nothing connected
    PortClosed = 4,   // a gateway with ports of its own, none of them open
};
