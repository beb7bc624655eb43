#pragma once
// What one command gives back: the link status (0, the unit's CSR for a set command, or a
// negative link failure) and the reply's data bytes.
#include <QByteArray>
#include <cstdint>

struct CommandReply {
    int status = 0;
    QByteArray data;

    bool ok() const { return status == 0; }
    int size() const { return static_cast<int>(data.size()); }
    const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(data.constData()); }
    // Byte i of the reply, 0 beyond its end.
    std::uint8_t at(int i) const { return i >= 0 && i < size() ? bytes()[i] : 0; }
};
