/*
 * Identity commands of the generator object, run over the link's Execute. IdentifyUnit matches the
 * reported name against the supported-type table. GetModel reads the unit size into RatedPower and
 * the model text, and IsOutputOn masks the status word. GetModel puts UnitType into its text, so
 * it follows IdentifyUnit.
 */
#include "CDevice.h"

#include "Commands.h"
#include "DeviceSession.h"
#include "ReplyLayout.h"

#include <algorithm>
#include <utility>

namespace {

// Reported name -> supported type. Matching is exact: case and suffix matter.
constexpr std::pair<const char*, const char*> kUnitTypes[] = {
    {"KRN", "KRN"},
    {"KRN-L", "KRN-L"},
};

} // namespace

QString CDevice::CsrText(int csr)
{
    switch (csr) {
    case Csr::Ok: return QStringLiteral("OK");
    case Csr::WrongControlMode: return QStringLiteral("Wrong control mode");
    case Csr::OutputIsOn: return QStringLiteral("Output is ON");
    case Csr::DataOutOfRange: return QStringLiteral("Data out of range");
    case Csr::WrongByteCount: return QStringLiteral("Wrong Byte Count");
    case Csr::NotImplemented: return QStringLiteral("Command not implemented");
    // Any other code, 3 for example, gives this text.
    default: return QStringLiteral("Unknown CSR");
    }
}

bool CDevice::IsDemo() const
{
    return m_session && m_session->IsDemo();
}

int CDevice::DoCommand(int command, bool ignoreCsr)
{
    if (m_session)
        return m_session->DoCommand(command, ignoreCsr);
    // Without a session the command runs straight on the link, and ignoreCsr has no effect.
    return Execute(command);
}

int CDevice::IdentifyUnit()
{
    UnitType.clear();
    const int status = Execute(Cmd::ReadUnitName);
    // A failed read restores the default name and leaves UnitType empty. A name that matches no
    // table entry is kept as reported, with UnitType empty and result 1.
    if (status < 0) {
        UnitName = QStringLiteral("KRN");
        return status;
    }
    UnitName = ReplyText(ReplyLength());
    for (const auto& [reported, type] : kUnitTypes) {
        if (UnitName == QLatin1String(reported)) {
            UnitType = QLatin1String(type);
            return 0;
        }
    }
    return 1;
}

int CDevice::GetModel(QString& text)
{
    // In demo mode the text is emptied and RatedPower keeps its previous value.
    if (IsDemo()) {
        text.clear();
        return 0;
    }
    text = UnitType;
    // Reset before the exchange, so a failed read or an unrecognised size leaves 8000. E.g. type
    // "KRN-L" and size "5000" give "KRN-L  5000" and 5000.
    RatedPower = 8000;
    const int status = Execute(Cmd::ReadUnitSize);
    if (status < 0)
        return status;
    // A short reply gives a short size text rather than stale buffer bytes.
    const QString size = ReplyText(4);
    if (size == QLatin1String("3000"))
        RatedPower = 3000;
    else if (size == QLatin1String("5000"))
        RatedPower = 5000;
    else if (size == QLatin1String("8000"))
        RatedPower = 8000;
    text += QStringLiteral("  ") + size;
    return status;
}

int CDevice::IsOutputOn()
{
    const int status = Execute(Cmd::ReadStatus);
    if (status < 0)
        return status;
    // The result is the masked bit itself, not 1, so callers test for non-zero.
    return static_cast<int>(Reply::statusWordFrom(LinkBuffer(), ReplyLength()) & StatusWord::OutputOn);
}
