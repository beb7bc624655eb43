#pragma once
// The byte-level line under the serial side of CQJBus. The link owns the protocol (framing,
// handshake, time-outs per step); an implementation only moves bytes. Keeping this seam lets
// the reply path run against scripted bytes (fuzzing) as well as a real port.
#include <atomic>
#include <cstdint>

class SerialIo {
public:
    virtual ~SerialIo() = default;
    // Writes all count bytes; returns the number written, or -1 when the write call failed.
    virtual int write(const std::uint8_t* bytes, int count) = 0;
    // Reads up to count bytes, waiting at most timeoutMs in total for them; returns the number
    // read (0 on a time-out), or -1 when the read call failed. With no time left it still
    // takes what has already arrived.
    virtual int read(std::uint8_t* out, int count, int timeoutMs) = 0;
    // Discards whatever waits in the receive and transmit buffers.
    virtual void purge() = 0;
    // Discards only what was received and not yet read; what was written still goes out. A
    // line that keeps no receive buffer of its own has nothing to discard.
    virtual void discardInput() {}
    // Waits, at most timeoutMs, until everything written has left the machine. A line that
    // keeps no transmit buffer of its own has nothing to wait for.
    virtual void drain(int timeoutMs) { (void)timeoutMs; }
    // A flag another thread may raise to end a read's wait early (a close, a Stop). A line
    // whose reads never wait has no use for it.
    virtual void setStopFlag(const std::atomic<bool>* stop) { (void)stop; }
};
