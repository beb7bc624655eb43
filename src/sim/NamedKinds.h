#pragma once
// Command-line names of enum values (fault kinds and the like), looked up both ways.
#include <QString>
#include <QStringList>
#include <cstddef>
#include <utility>

template <typename Kind, std::size_t N>
bool kindFromName(const std::pair<const char*, Kind> (&table)[N], const QString& name, Kind* kind)
{
    for (const auto& [text, k] : table) {
        if (name == QLatin1String(text)) {
            *kind = k;
            return true;
        }
    }
    return false;
}

template <typename Kind, std::size_t N>
QString kindNames(const std::pair<const char*, Kind> (&table)[N])
{
    QStringList names;
    for (const auto& entry : table)
        names << QLatin1String(entry.first);
    return names.join(QStringLiteral(", "));
}
