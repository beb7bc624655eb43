#pragma once
// How a simulated generator presents itself: identity, size, capabilities and seed.
#include "ReplyLayout.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <cstdint>

struct SimConfig {
    QString name = QStringLiteral("KRN"); // reply to the unit-name command; any text is allowed
    int size = 8000;                      // rated power: 3000, 5000 or 8000 W
    bool statusBlock = true;              // newer units: 4-byte capability reply, combined read
    QString partNumber = QLatin1String(Reply::kOutputControlPartNumber); // software part number (older units use it)
    bool outputControl = true;            // the panel may switch the output (newer units)
    bool factoryDefaults = true;          // the unit resets its tuning parameters on request
    bool internalLog = true;              // the unit keeps an internal tuning log
    int macId = 255;                      // DeviceNet MAC ID; 255 none, 99 not available
    int logLength = 200;                  // samples in the internal log at start
    int logSamples = 4000;                // samples the internal log can hold; it fills while on
    std::uint32_t seed = 1;
    int address = 1;                      // QJ Bus address it answers
    int onlyBaud = 0;                     // answers only at this line speed (0: at any)
    // Fixed reply data for these commands in place of the model's (a unit with a firmware
    // quirk, for example a status block one byte short).
    QMap<int, QByteArray> cannedReplies;
};
