#pragma once
// Reading one value from the unit through the session's command entry, for the windows that
// show unit data (tuning, reports, the internal log). A reply too short for the value is a
// failed read of that step (-2, "Short reply: n of m bytes"), never bytes of another reply
// taken for a value. In demo mode nothing is sent and the value reads as 0.
#include "CDXP.h"
#include "CommandReply.h"
#include "LinkStatus.h"

#include <QByteArray>
#include <cstdint>

namespace UnitReads {

// status of the command, or -2 for a reply shorter than need bytes (reported like a failed
// exchange). reply receives what came back.
inline int Checked(CDXP& session, int command, int need, CommandReply* reply, const QByteArray& request = {})
{
    *reply = session.Command(command, request);
    if (reply->status < 0 || reply->size() >= need || session.IsDemo())
        return reply->status;
    session.ReportFailure(command, LinkStatus::ReadFailed,
                          QStringLiteral("Short reply: %1 of %2 bytes").arg(reply->size()).arg(need));
    return LinkStatus::ReadFailed;
}

// Little-endian integer of the given width (1, 2 or 4 bytes) at offset.
inline std::int64_t Value(const CommandReply& reply, int offset, int bytes, bool isSigned)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | reply.at(offset + i);
    if (!isSigned)
        return v;
    if (bytes == 2)
        return static_cast<std::int16_t>(v);
    if (bytes == 1)
        return static_cast<std::int8_t>(v);
    return static_cast<std::int32_t>(v);
}

// Reads a value of the given width with an optional request.
inline int Read(CDXP& session, int command, int bytes, bool isSigned, std::int64_t* value, const QByteArray& request = {})
{
    CommandReply reply;
    const int status = Checked(session, command, bytes, &reply, request);
    if (status >= 0)
        *value = Value(reply, 0, bytes, isSigned);
    return status;
}

// Little-endian request bytes of a value.
inline QByteArray Le(std::int64_t value, int bytes)
{
    QByteArray out(bytes, '\0');
    for (int i = 0; i < bytes; ++i)
        out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

} // namespace UnitReads
