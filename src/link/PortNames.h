#pragma once
// Serial port names as the user meets them: which ports the machine has (with the simulator's
// pseudo-terminals when asked for), a hint that lets a user recognise an adapter, and open
// failures said in plain words.
#include <QString>
#include <QStringList>
#include <functional>

namespace ports {

// The port names the system offers, followed by the names in the KRN_EXTRA_PORTS environment
// variable (comma separated; pseudo-terminals such as the simulator's, which the system does
// not list as serial ports). Tests may put a source of their own in place.
using Source = std::function<QStringList()>;
QStringList Available();
void SetSource(Source source); // {} restores the system's list

// The adapter's description, maker and serial number, and its stable /dev/serial/by-id name,
// one per line, as far as the system knows them; empty when it knows nothing.
QString Hint(const QString& portName);
QString HintText(const QString& description, const QString& maker, const QString& serialNumber,
                 const QString& stableName);
// The entry of byIdDir (a folder of links) that points at the port's device; empty if none.
QString StableName(const QString& portName, const QString& byIdDir = QStringLiteral("/dev/serial/by-id"));
// Where a port name leads: a bare name such as ttyUSB0 lives under /dev.
QString DevicePath(const QString& portName);

// An open failure in plain words, the system's own message first: errorNumber is the errno
// the failure stands for, systemText the message the system gave.
QString PlainOpenError(int errorNumber, const QString& systemText, const QString& portName);

} // namespace ports
