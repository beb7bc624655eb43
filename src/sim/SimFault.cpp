/*
 * Maps the serial fault names used on the command line to SimFault kinds. parseKind and kindNames
 * both read the one table below.
 */
#include "SimFault.h"

#include "NamedKinds.h"

namespace {
// Kind::None has no entry, so no name on the command line selects it.
const std::pair<const char*, SimFault::Kind> kKinds[] = {
    {"silent", SimFault::Kind::Silent},
    {"nak", SimFault::Kind::Nak},
    {"bad-ack", SimFault::Kind::BadAck},
    {"bad-checksum", SimFault::Kind::BadChecksum},
    {"delay", SimFault::Kind::Delay},
    {"truncate", SimFault::Kind::Truncate},
    {"garbage", SimFault::Kind::Garbage},
    {"silent-after", SimFault::Kind::SilentAfter},
    {"empty", SimFault::Kind::Empty},
};
} // namespace

bool SimFault::parseKind(const QString& name, Kind* kind)
{
    return kindFromName(kKinds, name, kind);
}

QString SimFault::kindNames()
{
    return ::kindNames(kKinds);
}
