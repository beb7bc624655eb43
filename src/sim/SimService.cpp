// The simulated unit's service side: what the technician console reads and sets. Kept apart
// from the physics so the model's main switch stays about output and tuning.
#include "SimModel.h"

#include "Commands.h"

#include <QtEndian>
#include <cmath>

namespace {

QByteArray csrByte(int code) { return QByteArray(1, static_cast<char>(code)); }

QByteArray le16(int value)
{
    QByteArray bytes(2, Qt::Uninitialized);
    qToLittleEndian(static_cast<std::int16_t>(value), bytes.data());
    return bytes;
}

// Entries of the diagnostic test that fail in the "some fail" reply.
constexpr bool failsInMixedReply(int entry) { return entry == 2 || entry == 5 || entry == 13; }

} // namespace

std::optional<QByteArray> SimModel::serviceCommand(int command, const QByteArray& data)
{
    switch (command) {
    case Cmd::SetHeartbeatTimeout: {
        // The request names no port: it sets the port the host talks through; the other
        // ports keep their own time-outs.
        if (data.size() != 2)
            return csrByte(Csr::WrongByteCount);
        m_heartbeatMs[kHostPort] = qFromLittleEndian<std::uint16_t>(data.constData());
        return csrByte(Csr::Ok);
    }
    case Cmd::SetScaledSetpoint:
    case Cmd::SetContinuousTuning:
    case Cmd::SetLowBusFaultInactive:
        // Protected settings: only right after the access code, and the code opens one write.
        if (!m_serviceAccess)
            return csrByte(Csr::DataOutOfRange);
        m_serviceAccess = false;
        return std::nullopt; // the flag itself is set by the model's own switch
    case Cmd::ReadFirmwareChecksum:
        return le16(m_checksum);
    case Cmd::ReadDiagnostics: {
        switch (m_diagnosticReply) {
        case DiagnosticReply::AllZero: return QByteArray(48, '\0');
        case DiagnosticReply::Short: return QByteArray(12, '\x01');
        case DiagnosticReply::AllPass:
        case DiagnosticReply::SomeFail: break;
        }
        QByteArray b;
        for (int i = 0; i < static_cast<int>(m_diagnostics.size()); ++i) {
            const bool fail = m_diagnosticReply == DiagnosticReply::SomeFail && failsInMixedReply(i);
            b += static_cast<char>(fail ? 1 : 0);
            b += le16(m_diagnostics[i]);
        }
        return b;
    }
    case Cmd::ReadParameter: {
        if (data.size() != 1)
            return std::nullopt;
        const int channel = static_cast<std::uint8_t>(data[0]);
        if (channel == Reply::kSetpointParameter || channel > 17)
            return std::nullopt; // the set point parameter and the internal ones
        // Raw ADC counts (12 bits, 0..4095 over the input range) with a little noise; the
        // power channels follow the output.
        const int size = m_config.size;
        double counts = 0;
        switch (channel) {
        case 0: counts = forwardPower() * 4000.0 / size; break;
        case 1: counts = reflectedPower() * 4000.0 / size; break;
        case 2: counts = 150 + forwardPower() * 3600.0 / size; break; // inverter power
        case 3: counts = 40 + forwardPower() * 1800.0 / size; break;  // fast I
        case 4: counts = 1024; break;                                  // PAED
        case 5: counts = 3100; break;                                  // bus sample
        case 6: counts = 2000; break;                                  // 10 V reference
        case 7: counts = 0; break;                                     // ground
        case 10: counts = 60 + forwardPower() * 2400.0 / size; break;  // I inverter
        case 11: counts = 2900; break;                                 // V inverter
        case 12: counts = 80 + reflectedPower() * 3000.0 / size; break; // dissipation
        case 13: counts = 3000; break;                                 // +15 V
        case 14: counts = 2000; break;                                 // 10 V reference or phase
        case 15: counts = 3600; break;                                 // +30 V
        case 16: counts = -3000; break;                                // -15 V
        default: counts = channel * 16; break;                         // channels 8, 9: unused
        }
        return le16(static_cast<int>(std::lround(counts + noise() * 6)));
    }
    default:
        return std::nullopt;
    }
}
