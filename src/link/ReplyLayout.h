#pragma once
// Where things sit in the unit's replies: the status word's bits, the combined status block,
// the capability bytes, the part number that brings output control, the set point of older
// units. The panel and CDevice decode with these, the simulated unit encodes with them, so a
// layout lives in exactly one place.
//
// Every decoder takes the bytes that arrived and their count, and never reads past count.
// Bytes a short reply lacks read as zero, as CQJBus::GetData hands them out, so a short reply
// decodes like the zero-filled one would; a caller that must tell the two apart checks the
// length first (the read cycle does). Multi-byte values are little-endian.
//
// A gateway's answers to its own control requests are decoded beside the tunnel codec
// (GatewayFrame.h).
#include <cstdint>
#include <optional>

// Bits of the 4-byte status word, read as one little-endian 32-bit number (bit 8n + k is bit
// k of byte n).
namespace StatusWord {
constexpr int kLength = 4;
// byte 0
constexpr std::uint32_t PowerFailWarning = 1u << 0;
constexpr std::uint32_t UnassignedInterruptWarning = 1u << 1;
constexpr std::uint32_t OutputOn = 1u << 3;
constexpr std::uint32_t LoadRegulation = 1u << 4; // clear: forward power regulation
constexpr std::uint32_t Overtemperature = 1u << 5;
constexpr std::uint32_t InterlockOpen = 1u << 6;
constexpr std::uint32_t LineFault = 1u << 7;
// byte 1: eight more firmware warnings
constexpr std::uint32_t FirmwareWarnings = 0xFFu << 8;
// byte 2
constexpr std::uint32_t FixedFrequency = 1u << 16; // clear: variable frequency
constexpr std::uint32_t SetpointScaled = 1u << 17;
constexpr std::uint32_t WideBusVoltage = 1u << 18;
constexpr std::uint32_t H2oValveOff = 1u << 19;
constexpr std::uint32_t DiagnosticMode = 1u << 20;
constexpr std::uint32_t RfRequest = 1u << 21;
constexpr std::uint32_t DigitalFrequencyDisplay = 1u << 22;
constexpr std::uint32_t ContinuousTuning = 1u << 23;
// byte 3
constexpr std::uint32_t AtSetpoint = 1u << 24;
constexpr std::uint32_t InternalLogging = 1u << 25;
constexpr std::uint32_t RfWithoutInterlock = 1u << 26;
constexpr std::uint32_t HeartbeatTimeoutOff = 1u << 27;
constexpr std::uint32_t DeviceNetTimeout = 1u << 28;

// The bits that sound the alarm.
constexpr std::uint32_t AlarmMask = Overtemperature | LineFault | RfWithoutInterlock | DeviceNetTimeout;
static_assert(AlarmMask == 0x140000A0);
// Firmware warnings whose first appearance is remembered.
constexpr std::uint32_t TimedWarnings = PowerFailWarning | UnassignedInterruptWarning | FirmwareWarnings;
static_assert(TimedWarnings == 0xFF03);
} // namespace StatusWord

namespace Reply {

// ---- Combined status block (newer units) -------------------------------------------------
namespace BlockOffset {
constexpr int Forward = 0;    // int16, W
constexpr int Reflected = 2;  // int16, W
constexpr int Load = 4;       // int16, W
constexpr int Setpoint = 6;   // int16, W; byte 8 carries nothing
constexpr int StatusWord = 9; // 4 bytes
constexpr int Frequency = 13; // int32, Hz
constexpr int Gamma = 17;     // uint16, thousandths
constexpr int Vswr = 19;      // uint16, thousandths
} // namespace BlockOffset
constexpr int kStatusBlockLength = 21;

struct StatusBlock {
    int forward = 0;
    int reflected = 0;
    int load = 0;
    int setpoint = 0;
    std::uint32_t status = 0;
    int frequency = 0; // Hz
    int gamma = 0;     // thousandths
    int vswr = 0;      // thousandths
    friend bool operator==(const StatusBlock&, const StatusBlock&) = default;
};
StatusBlock statusBlockFrom(const std::uint8_t* bytes, int count);
// Writes kStatusBlockLength bytes; each value keeps the low bits its field has room for.
void encodeStatusBlock(const StatusBlock& block, std::uint8_t* out);

// ---- Single values -----------------------------------------------------------------------
int byteFrom(const std::uint8_t* bytes, int count, int offset = 0);
int int16From(const std::uint8_t* bytes, int count, int offset = 0);
int uint16From(const std::uint8_t* bytes, int count, int offset = 0);
std::int32_t int32From(const std::uint8_t* bytes, int count, int offset = 0);
std::uint32_t statusWordFrom(const std::uint8_t* bytes, int count, int offset = 0);

// ---- Set point of older units ------------------------------------------------------------
// Units without the status block report their set point only as this internal parameter, a
// signed 16-bit value in hundredths of a percent of the rated power.
constexpr int kSetpointParameter = 17;
constexpr int kSetpointParameterFullScale = 10000;
// The set point in W for a rated power of `size` W, truncated towards zero.
int setpointFromParameter(const std::uint8_t* bytes, int count, int size);
// The parameter value a unit of `size` W reports for a set point, held to 16 bits.
std::int16_t parameterForSetpoint(int setpoint, int size);

// ---- DeviceNet MAC ID --------------------------------------------------------------------
constexpr int kMacIdNone = 255;
constexpr int kMacIdNotAvailable = 99;
// The first reply byte; an empty reply reads as 0, like a zeroed one.
int macIdFrom(const std::uint8_t* bytes, int count);

// ---- Capabilities ------------------------------------------------------------------------
// Newer units answer the capability command with exactly this many bytes; older ones with
// another length, and then the part number tells whether the output may be switched.
constexpr int kCapabilitiesLength = 4;
constexpr int kFactoryDefaultsByte = 0;
constexpr std::uint8_t kFactoryDefaultsBit = 0x40;
constexpr int kOutputControlByte = 1;
constexpr std::uint8_t kOutputControlBit = 0x08;

struct Capabilities {
    bool outputControl = false;
    bool factoryDefaults = false;
};
// None when the reply is not the 4-byte answer of a unit with the status block.
std::optional<Capabilities> capabilitiesFrom(const std::uint8_t* bytes, int count);
// Writes kCapabilitiesLength bytes.
void encodeCapabilities(const Capabilities& capabilities, std::uint8_t* out);

// ---- Software part number (older units) --------------------------------------------------
constexpr char kOutputControlPartNumber[] = "7421416";
constexpr int kPartNumberLength = sizeof kOutputControlPartNumber - 1;
// True when the reply begins with the part number whose units offer output control.
bool isOutputControlPartNumber(const std::uint8_t* bytes, int count);

} // namespace Reply
