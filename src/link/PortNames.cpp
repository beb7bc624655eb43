/*
 * Lists serial ports, describes adapters and puts open failures in plain words. Available copies
 * the current source under the mutex and calls it outside the lock, falling back to the system's
 * list plus KRN_EXTRA_PORTS. SetSource replaces that source. Hint skips gateway names and builds
 * on StableName, which resolves the port through DevicePath and matches canonical paths in the
 * by-id folder, and on HintText, which joins the known facts one per line.
 */
#include "PortNames.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <cerrno>
#include <mutex>

namespace ports {

namespace {
// Guards only g_source; Available takes a copy, so a source runs without the lock held.
std::mutex g_mutex;
Source g_source;

QStringList systemPorts()
{
    QStringList names;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        names << info.portName();
    const QString extra = qEnvironmentVariable("KRN_EXTRA_PORTS");
    // Example: " a,, b " gives "a" and "b"; SkipEmptyParts drops the empty piece, and the check
    // below drops blank pieces and names already listed.
    for (const QString& name : extra.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString trimmed = name.trimmed();
        if (!trimmed.isEmpty() && !names.contains(trimmed))
            names << trimmed;
    }
    return names;
}
} // namespace

QStringList Available()
{
    Source source;
    {
        std::lock_guard lock(g_mutex);
        source = g_source;
    }
    // An empty std::function tests false, so after SetSource({}) the system's list is used again.
    return source ? source() : systemPorts();
}

void SetSource(Source source)
{
    std::lock_guard lock(g_mutex);
    g_source = std::move(source);
}

QString DevicePath(const QString& portName)
{
    // "ttyUSB0" becomes "/dev/ttyUSB0"; a name that is already an absolute path is kept as it is.
    return portName.startsWith(QLatin1Char('/')) ? portName : QStringLiteral("/dev/") + portName;
}

QString StableName(const QString& portName, const QString& byIdDir)
{
    // canonicalFilePath is empty when the device does not exist, and then no entry could match.
    const QString target = QFileInfo(DevicePath(portName)).canonicalFilePath();
    if (target.isEmpty())
        return {};
    const QDir dir(byIdDir);
    // System lets through entries that resolve to device nodes; with name order, the first
    // matching link wins.
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        if (entry.canonicalFilePath() == target)
            return entry.absoluteFilePath();
    }
    return {};
}

QString HintText(const QString& description, const QString& maker, const QString& serialNumber,
                 const QString& stableName)
{
    QStringList lines;
    if (!description.trimmed().isEmpty())
        lines << description.trimmed();
    if (!maker.trimmed().isEmpty())
        lines << QStringLiteral("Maker: ") + maker.trimmed();
    if (!serialNumber.trimmed().isEmpty())
        lines << QStringLiteral("Serial number: ") + serialNumber.trimmed();
    if (!stableName.isEmpty())
        lines << stableName;
    return lines.join(QLatin1Char('\n'));
}

QString Hint(const QString& portName)
{
    // A name with a colon is taken to be a gateway's, so no serial port information is looked up.
    if (portName.trimmed().isEmpty() || portName.contains(QLatin1Char(':')))
        return {}; // a gateway's port
    const QSerialPortInfo info(portName);
    return HintText(info.description(), info.manufacturer(), info.serialNumber(), StableName(portName));
}

QString PlainOpenError(int errorNumber, const QString& systemText, const QString& portName)
{
    const QString path = DevicePath(portName);
    QString advice;
    switch (errorNumber) {
    case EACCES:
        advice = QStringLiteral("Add your user to the group that owns the port (often 'dialout') and log in again.");
        break;
    case ENOENT:
        advice = QStringLiteral("There is no such port on this computer; check the name, or plug the adapter in.");
        break;
    case EBUSY:
        advice = QStringLiteral("Another program is using the port; close it there first.");
        break;
    default:
        // Any other error number gets the system's text alone, with no path and no advice.
        return systemText;
    }
    // Example: EACCES on ttyUSB0 gives "<system text>: /dev/ttyUSB0. Add your user to the
    // group...".
    return systemText + QStringLiteral(": ") + path + QStringLiteral(". ") + advice;
}

} // namespace ports
