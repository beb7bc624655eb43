#pragma once
// Status codes returned by CQJBus::Execute and passed unchanged through every command wrapper.
// 0 is success, 1..255 is the unit's command status response (CSR) to a set command, and the
// negative values are link failures with the texts below.
#include <QString>

namespace LinkStatus {
constexpr int Ok = 0;
constexpr int WriteFailed = -1;
constexpr int ReadFailed = -2;
constexpr int Timeout = -3;
constexpr int BadChecksum = -4;
constexpr int NakReceived = -5;
constexpr int BadAck = -6;
constexpr int GatewayError = -100;
constexpr int GatewayLost = -101;
constexpr int Disconnected = -102;
constexpr int GatewayBusy = -103;

// The link's own text for a serial-side failure code; empty for codes whose text comes from
// elsewhere (the gateway's reply, a socket error) or for non-negative codes.
QString text(int status);
} // namespace LinkStatus
