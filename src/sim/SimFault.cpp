#include "SimFault.h"

#include <QStringList>
#include <utility>

namespace {
const std::pair<const char*, SimFault::Kind> kKinds[] = {
    {"silent", SimFault::Kind::Silent},
    {"nak", SimFault::Kind::Nak},
    {"bad-ack", SimFault::Kind::BadAck},
    {"bad-checksum", SimFault::Kind::BadChecksum},
    {"delay", SimFault::Kind::Delay},
    {"truncate", SimFault::Kind::Truncate},
    {"garbage", SimFault::Kind::Garbage},
    {"silent-after", SimFault::Kind::SilentAfter},
};
} // namespace

bool SimFault::parseKind(const QString& name, Kind* kind)
{
    for (const auto& [text, k] : kKinds) {
        if (name == QLatin1String(text)) {
            *kind = k;
            return true;
        }
    }
    return false;
}

QString SimFault::kindNames()
{
    QStringList names;
    for (const auto& entry : kKinds)
        names << QLatin1String(entry.first);
    return names.join(QStringLiteral(", "));
}
