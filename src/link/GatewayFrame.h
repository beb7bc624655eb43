#pragma once
// The gateway tunnel's frame codec, with no I/O: a QJ Bus request wrapped in a frame shaped
// like a Modbus/TCP "read/write multiple registers" request, and the gateway's answer. The
// frame header's own fields are big-endian. Shared by the link, the simulated gateway and the
// fuzz target.
//
// Request: transaction 0, protocol 0, length 2n+13, unit 1, function 0x17, read address
// 0xFFFF, read count 0, write address 0xFFFF, write count n, byte count 2n, then the QJ Bus
// command, the request length w, and 2n bytes holding the w data bytes and filler, where
// n = (w + 3) div 2.
//
// Answer: bytes 4..5 length (bytes after byte 5), byte 7 function (0x97 = exception, byte 8
// its code, a zero-terminated text from byte 9), byte 10 the unit's reply length, the reply
// data from byte 11.
#include <QString>
#include <cstdint>

namespace gw {

constexpr int kHeadSize = 19;
constexpr int kReplyDataOffset = 11;
constexpr int kMbapSize = 6; // transaction, protocol, length
constexpr std::uint8_t kFunction = 0x17;
constexpr std::uint8_t kExceptionFunction = 0x97;
constexpr std::uint8_t kBusyCode = 6;
constexpr int kMaxData = 255;
constexpr int kMaxRequestFrame = kHeadSize + 2 * ((kMaxData + 1 + 3) / 2);
constexpr int kDefaultTcpPort = 502;

// Gateway control requests, carried as command 0 with the code as the first data byte.
namespace Control {
constexpr int Version = 1;
constexpr int PortList = 2;
constexpr int OpenPort = 3;
constexpr int ClosePort = 4;
constexpr int Information = 7;
constexpr int PurgePort = 8;
} // namespace Control

constexpr int registerCount(int dataLength) { return (dataLength + 3) / 2; }

// Writes the tunnel frame into out (room for kMaxRequestFrame bytes) and returns its size,
// 2n + 19; -1 when the data length is outside 0..255. Filler bytes are zero. A command above
// 255 counts one more request byte, and only its low 8 bits travel.
int buildRequest(int command, const std::uint8_t* data, int dataLength, std::uint8_t* out);

// The size of the whole answer once its first 6 bytes are known (6 + its length field);
// 0 while fewer than 6 bytes have arrived.
int expectedSize(const std::uint8_t* bytes, int count);

struct Reply {
    int status = 0;        // 0, -100 (gateway-reported or malformed), -103 (busy)
    QString errorText;     // with a non-zero status
    int replyLength = 0;   // the unit's reply data length (status 0)
    int dataBytes = 0;     // bytes from offset 11 the answer carries (status 0)
};
// Judges a complete answer of `count` bytes; never reads past them.
Reply parseReply(const std::uint8_t* bytes, int count);

// Replies to the control requests, read from the `count` bytes that arrived and never past
// them.
// The version rule of control request 1: a letter (A counting 1, hundreds) or "_" (none),
// then two decimal digits; anything but 3 bytes gives 0.
int versionFrom(const std::uint8_t* bytes, int count);
// Control request 2: a comma-separated port list ending at a zero byte (or at the end of the
// reply); a reply of 0 or 1 bytes is a single-unit gateway's, an empty list.
QString portListFrom(const std::uint8_t* bytes, int count);
// Control request 3: the opened port's 4-byte little-endian handle; 0 (no port) when fewer
// bytes came.
std::uint32_t portHandleFrom(const std::uint8_t* bytes, int count);

// For the gateway side: a complete request frame at the start of a stream.
struct Request {
    bool complete = false;
    int size = 0;         // whole frame
    int command = 0;
    int dataLength = 0;   // w as sent, bounded by what the frame holds
    const std::uint8_t* data = nullptr;
};
Request parseRequest(const std::uint8_t* bytes, int count);

} // namespace gw
