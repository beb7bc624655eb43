#pragma once
// Misbehaviour a simulated unit can be told to show, to exercise the panel's error paths.
#include <QString>

struct SimFault {
    enum class Kind {
        None,
        Silent,      // swallow the request, answer nothing
        Nak,         // answer the request with NAK
        BadAck,      // answer with a byte that is neither ACK nor NAK
        BadChecksum, // ACK, then a reply whose checksum is wrong
        Delay,       // wait `param` ms before answering
        Truncate,    // ACK, then only the first part of the reply
        Garbage,     // a few random bytes instead of ACK and reply
        SilentAfter, // answer `param` requests normally, then nothing
        Empty,       // ACK, then a well-formed reply without data bytes
    };
    Kind kind = Kind::None;
    int count = -1; // requests it applies to; -1 until cleared
    int param = 0;

    // "nak", "bad-ack", ... as on the command line; false for an unknown name.
    static bool parseKind(const QString& name, Kind* kind);
    static QString kindNames();
};
