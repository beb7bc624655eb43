#pragma once
// QJ Bus command numbers used by the panel. 1..127 are set commands answered by a CSR byte;
// 128..255 are reads answered by data; 0 never reaches a unit (it carries a gateway's own
// control requests).
namespace Cmd {
// Output and modes
constexpr int OutputOff = 1;
constexpr int OutputOn = 2;
constexpr int SetSetpoint = 6;
constexpr int SetRegulationMode = 12;
constexpr int SetControlMode = 43;
constexpr int ReadRegulationMode = 132;
constexpr int ReadControlMode = 143;
// Frequency and tuning
constexpr int SetLowerFrequency = 3;
constexpr int SetUpperFrequency = 4;
constexpr int SetStartFrequency = 5;
constexpr int ResetTuning = 7; // data 0 is a harmless capability probe
constexpr int SetFrequencyRate = 11;
constexpr int SetTuningGoal = 14;
constexpr int SetTuningGain = 15;
constexpr int SetTuningDeltaLimit = 16;
constexpr int SetScanDeltaLimit = 19;
constexpr int SetScanThreshold = 20;
constexpr int ReadLowerFrequency = 133;
constexpr int ReadUpperFrequency = 134;
constexpr int ReadStartFrequency = 135;
constexpr int ReadFrequencyRate = 141;
constexpr int ReadTuningGoal = 153;
constexpr int ReadTuningGain = 154;
constexpr int ReadTuningDeltaLimit = 155;
constexpr int ReadScanDeltaLimit = 156;
constexpr int ReadScanThreshold = 157;
// Live values and status
constexpr int ReadForwardPower = 136;
constexpr int ReadReflectedPower = 137;
constexpr int ReadGamma = 142;
constexpr int ReadVswr = 144;
constexpr int ReadFrequency = 147;
constexpr int ReadStatus = 162;
constexpr int ReadStatusBlock = 219;
constexpr int ReadCapabilities = 160;
constexpr int ReadParameter = 199; // internal parameter or ADC channel, after ServiceAccess
// Identity and reports
constexpr int ReadUnitName = 128;
constexpr int ReadUnitSize = 129;
constexpr int ReadSoftwarePartNumber = 130;
constexpr int ReadSoftwareRevision = 198;
constexpr int ReadSoftwareId = 201;
constexpr int ReadSerialNumber = 250;
constexpr int ReadDnMacId = 202;
constexpr int ReadDnBaudRate = 203;
constexpr int ReadDnSoftwareVersion = 204;
constexpr int ReadAcOnTime = 195;
constexpr int ReadRfOnTime = 196;
constexpr int ReadDeliveredEnergy = 197;
constexpr int ReadLifeCounter = 220;
constexpr int ReadFaultHistory = 221;
// Technician and service
constexpr int SetScaledSetpoint = 8;
constexpr int SetDigitalFrequencyDisplay = 9;
constexpr int SetContinuousTuning = 10;
constexpr int SetLowBusFaultInactive = 126;
constexpr int SetHeartbeatTimeout = 39;
constexpr int SetHostTimeout = 40;
constexpr int ReadHeartbeatTimeout = 139;
constexpr int ReadHostTimeout = 140;
constexpr int ServiceAccess = 124;
constexpr int ReadFirmwareChecksum = 200;
constexpr int ReadDiagnostics = 240;
// Internal log
constexpr int SetInternalLog = 127; // also a capability probe
constexpr int ReadInternalLogSample = 255;

// Every command above, for code that must cover them all (the simulated unit, tests).
constexpr int All[] = {
    OutputOff, OutputOn, SetSetpoint, SetRegulationMode, SetControlMode, ReadRegulationMode,
    ReadControlMode, SetLowerFrequency, SetUpperFrequency, SetStartFrequency, ResetTuning,
    SetFrequencyRate, SetTuningGoal, SetTuningGain, SetTuningDeltaLimit, SetScanDeltaLimit,
    SetScanThreshold, ReadLowerFrequency, ReadUpperFrequency, ReadStartFrequency,
    ReadFrequencyRate, ReadTuningGoal, ReadTuningGain, ReadTuningDeltaLimit, ReadScanDeltaLimit,
    ReadScanThreshold, ReadForwardPower, ReadReflectedPower, ReadGamma, ReadVswr, ReadFrequency,
    ReadStatus, ReadStatusBlock, ReadCapabilities, ReadParameter, ReadUnitName, ReadUnitSize,
    ReadSoftwarePartNumber, ReadSoftwareRevision, ReadSoftwareId, ReadSerialNumber, ReadDnMacId,
    ReadDnBaudRate, ReadDnSoftwareVersion, ReadAcOnTime, ReadRfOnTime, ReadDeliveredEnergy,
    ReadLifeCounter, ReadFaultHistory, SetScaledSetpoint, SetDigitalFrequencyDisplay,
    SetContinuousTuning, SetLowBusFaultInactive, SetHeartbeatTimeout, SetHostTimeout,
    ReadHeartbeatTimeout, ReadHostTimeout, ServiceAccess, ReadFirmwareChecksum, ReadDiagnostics,
    SetInternalLog, ReadInternalLogSample,
};
static_assert(sizeof(All) / sizeof(All[0]) == 62);

// The access code that opens service commands (ServiceAccess) for internal parameters.
constexpr char kServiceAccessCode[] = "VLMK";
} // namespace Cmd

// Command status responses (first reply byte of a set command).
namespace Csr {
constexpr int Ok = 0;
constexpr int WrongControlMode = 1;
constexpr int OutputIsOn = 2;
constexpr int DataOutOfRange = 4;
constexpr int WrongByteCount = 9;
constexpr int NotImplemented = 99;
} // namespace Csr

// Data of command SetRegulationMode and reply of ReadRegulationMode.
namespace RegulationModes {
constexpr int External = 1; // the rear panel switch decides
constexpr int Forward = 2;
constexpr int Load = 3;
} // namespace RegulationModes

// Data of command SetControlMode and reply of ReadControlMode.
namespace ControlModes {
constexpr int Panel = 2; // the host (this panel) controls the output
constexpr int User = 4;  // the unit's own user port does
} // namespace ControlModes
