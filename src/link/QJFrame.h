#pragma once
// QJ Bus packet codec: building and checking packets, with no I/O. The link, the simulated
// generator and the fuzz targets all use it, so the byte layout lives in exactly one place.
//
//   byte 0   header: bits 7..3 unit address, bits 2..0 data length 0..6, or 7 = length byte follows
//   byte 1   command
//   byte 2   data length (long form only)
//   n bytes  data
//   last     checksum: XOR of every preceding byte, so a good packet XORs to 0 as a whole
#include <cstddef>
#include <cstdint>

namespace qj {

constexpr std::uint8_t kAck = 0x06;
constexpr std::uint8_t kNak = 0x15;
constexpr int kMaxData = 255;          // the length byte's range
constexpr int kMaxFrame = kMaxData + 4; // long header + data + checksum
constexpr int kHeadSize = 3;           // what a receiver reads first
constexpr int kMaxShortData = 6;       // above this the long form is used

std::uint8_t xorOf(const std::uint8_t* bytes, std::size_t count);

// Frame size for n data bytes: n + 3 in the short form, n + 4 in the long form.
constexpr int frameSize(int dataLength) { return dataLength + (dataLength > kMaxShortData ? 4 : 3); }

// Writes one packet into out (room for kMaxFrame bytes) and returns its size, or -1 when the
// data length is outside 0..255 (nothing is written then). Only the low 5 bits of the address
// and the low 8 bits of the command are used.
int buildFrame(int address, int command, const std::uint8_t* data, int dataLength, std::uint8_t* out);

// What the first three bytes of a packet say about the rest of it.
struct FrameHead {
    int address = 0;
    int command = 0;
    int dataLength = 0;   // data bytes of the packet
    bool longForm = false;
    // Bytes still to read after the three head bytes (the rest of the data and the checksum).
    int remainder() const { return longForm ? dataLength + 1 : dataLength; }
    // Where the data start inside the packet.
    int dataOffset() const { return longForm ? 3 : 2; }
};
FrameHead decodeHead(const std::uint8_t head[kHeadSize]);

// Incremental parse of a byte stream, for receivers that see the bytes as they come (the
// simulated unit). Complete means a whole packet of `size` bytes lies at the start of the
// buffer; checksumOk tells whether it passed.
struct ParsedFrame {
    enum class State { Incomplete, Complete } state = State::Incomplete;
    int size = 0;
    bool checksumOk = false;
    FrameHead head;
    const std::uint8_t* data = nullptr; // inside the caller's buffer, dataLength bytes
};
ParsedFrame parseFrame(const std::uint8_t* bytes, std::size_t count);

} // namespace qj
