/*
 * Encodes requests and judges answers for the gateway tunnel, working on byte arrays alone. A
 * reader first calls expectedSize on the bytes so far, then parseReply or parseRequest once that
 * many have arrived. The control-reply readers then decode the data of a good answer.
 */
#include "GatewayFrame.h"

#include "LinkStatus.h"

#include <algorithm>
#include <cstring>

namespace gw {

namespace {
QString wrongLength() { return QStringLiteral("Wrong packet length"); }
} // namespace

int buildRequest(int command, const std::uint8_t* data, int dataLength, std::uint8_t* out)
{
    if (dataLength < 0 || dataLength > kMaxData)
        return -1;
    const int w = command > 255 ? dataLength + 1 : dataLength;
    const int n = registerCount(w);
    // The length field counts every byte after byte 5: the 13 remaining head bytes plus 2n. E.g.
    // command 128 with 1 data byte gives w 1, n 2, length 17 and a 23-byte frame.
    const int length = 2 * n + 13;
    const std::uint8_t head[kHeadSize] = {
        0, 0,                                        // transaction
        0, 0,                                        // protocol
        std::uint8_t(length >> 8), std::uint8_t(length),
        1,                                           // unit
        kFunction,
        0xFF, 0xFF,                                  // read address
        0, 0,                                        // read count
        0xFF, 0xFF,                                  // write address
        0, std::uint8_t(n),                          // write count
        std::uint8_t(2 * n),                         // byte count
        std::uint8_t(command & 0xFF),
        std::uint8_t(w & 0xFF),
    };
    std::memcpy(out, head, kHeadSize);
    // The whole register area is zeroed first, since 2n is at least w + 2 and the bytes after the
    // data are filler.
    std::memset(out + kHeadSize, 0, static_cast<std::size_t>(2 * n));
    if (dataLength > 0)
        std::memcpy(out + kHeadSize, data, static_cast<std::size_t>(dataLength));
    return kHeadSize + 2 * n;
}

int expectedSize(const std::uint8_t* bytes, int count)
{
    if (count < kMbapSize)
        return 0;
    // Big-endian length at bytes 4..5; e.g. 0x00 0x0E gives a 20-byte answer.
    return kMbapSize + ((bytes[4] << 8) | bytes[5]);
}

Reply parseReply(const std::uint8_t* bytes, int count)
{
    Reply r;
    const int size = expectedSize(bytes, count);
    const int dataBytes = size - kReplyDataOffset; // the length field counts 5 bytes before the data
    // The length field and the reply length byte are the gateway's word; believe them only
    // as far as the bytes that actually arrived.
    if (size == 0 || dataBytes < 0 || count < size) {
        r.status = LinkStatus::GatewayError;
        r.errorText = wrongLength();
        return r;
    }
    // Because dataBytes is not negative, size is at least 11. So bytes 7 to 10 lie inside what
    // arrived, and the exception text is bounded by the answer's end.
    if (bytes[7] == kExceptionFunction) {
        const int code = bytes[8];
        const auto* text = reinterpret_cast<const char*>(bytes + 9);
        const int room = size - 9;
        const int len = static_cast<int>(std::find(text, text + room, '\0') - text);
        r.errorText = QString::fromLatin1(text, len);
        if (r.errorText.isEmpty())
            r.errorText = QStringLiteral("Gateway exception %1").arg(code);
        // Only kBusyCode maps to the busy status; every other code is a gateway error.
        r.status = code == kBusyCode ? LinkStatus::GatewayBusy : LinkStatus::GatewayError;
        return r;
    }
    // The unit's reply length may not exceed what the answer carries: with size 14, dataBytes is 3
    // and a length byte of 5 is refused.
    if (bytes[10] > dataBytes) {
        r.status = LinkStatus::GatewayError;
        r.errorText = wrongLength();
        return r;
    }
    r.replyLength = bytes[10];
    r.dataBytes = dataBytes;
    return r;
}

int versionFrom(const std::uint8_t* bytes, int count)
{
    if (!bytes || count != 3)
        return 0;
    // E.g. "B07" gives 0 tens plus 7, plus 2 hundreds for B, so 207; "_12" gives 12.
    int version = (bytes[1] - 48) * 10 + (bytes[2] - 48);
    if (bytes[0] != '_')
        version += (bytes[0] - 64) * 100;
    return version;
}

QString portListFrom(const std::uint8_t* bytes, int count)
{
    if (!bytes || count <= 1)
        return QString();
    const auto* text = reinterpret_cast<const char*>(bytes);
    return QString::fromLatin1(text, static_cast<int>(std::find(text, text + count, '\0') - text));
}

std::uint32_t portHandleFrom(const std::uint8_t* bytes, int count)
{
    if (!bytes || count < 4)
        return 0;
    // Little-endian: bytes 01 02 00 00 give 513.
    return std::uint32_t(bytes[0]) | (std::uint32_t(bytes[1]) << 8) | (std::uint32_t(bytes[2]) << 16)
        | (std::uint32_t(bytes[3]) << 24);
}

Request parseRequest(const std::uint8_t* bytes, int count)
{
    Request q;
    const int size = expectedSize(bytes, count);
    if (size == 0 || count < size)
        return q;
    q.complete = true;
    q.size = size;
    // A complete frame shorter than the head is still reported complete, with command 0 and no
    // data.
    if (size >= kHeadSize) {
        q.command = bytes[17];
        // Bounded by the frame, so the data never runs past it, whatever the length byte claims.
        q.dataLength = std::min<int>(bytes[18], size - kHeadSize);
        q.data = bytes + kHeadSize;
    }
    return q;
}

} // namespace gw
