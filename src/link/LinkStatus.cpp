/*
 * Maps each serial-side failure code to its fixed text.
 */
#include "LinkStatus.h"

namespace LinkStatus {

QString text(int status)
{
    switch (status) {
    case WriteFailed: return QStringLiteral("Unable to write packet");
    case ReadFailed: return QStringLiteral("Unable to read packet");
    case Timeout: return QStringLiteral("Timeout");
    case BadChecksum: return QStringLiteral("Bad checksum");
    case NakReceived: return QStringLiteral("NAK received");
    case BadAck: return QStringLiteral("Bad ACK or NAK");
    case Disconnected: return QStringLiteral("Disconnected");
    // Success, CSR values and the gateway codes (-100, -101, -103) land here with an empty string;
    // their text comes from errorText.
    default: return {};
    }
}

} // namespace LinkStatus
