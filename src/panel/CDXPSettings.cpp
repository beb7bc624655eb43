// The settings pass over the registry or a settings file, and the File menu's settings
// commands.
#include "CDXP.h"

#include "CommaText.h"
#include "FileDialogs.h"
#include "IniFile.h"
#include "MessageBoxes.h"
#include "SettingsStore.h"

#include <QFileInfo>

namespace {
const QString kSection = QStringLiteral("KRN DXP");
const QString kLoadSettings = QStringLiteral("Load settings");
const QString kSettingsFilter = QStringLiteral("Settings files (*.dxp)|*.dxp|All files (*.*)|*.*");
} // namespace

bool CDXP::ExchangeSettings(bool loading, IniFile* ini)
{
    SettingsStore store(loading, ini);
    store.SetSection(kSection);
    if (ini) {
        if (!loading)
            store.EraseAll();
        else if (!store.IsValid())
            return false;
    }
    const QString port = store.ExchangeString(QStringLiteral("ComPort"), m_flows.PortText());
    const QString remote = store.ExchangeString(QStringLiteral("Remote"), m_flows.HostText());
    GatewayHosts = FromCommaText(store.ExchangeList(QStringLiteral("ModbusList"), ToCommaText(GatewayHosts)));
    GatewayPorts = FromCommaText(store.ExchangeList(QStringLiteral("ComPortList"), ToCommaText(GatewayPorts)));
    Mode = connModeFromInt(store.ExchangeInteger(QStringLiteral("ConnMode"), static_cast<int>(Mode)));
    if (loading)
        emit connectTextsLoaded(port, remote);
    FillHostList();
    for (const SettingsOwner& owner : m_settingsOwners)
        owner(store);
    return true;
}

bool CDXP::LoadSettingsFile(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        ui::Notice(m_window, QStringLiteral("File  ") + path + QStringLiteral("  does not exist"), kLoadSettings);
        return false;
    }
    IniFile ini(path);
    if (!ExchangeSettings(true, &ini)) {
        // The reader's own reason when it refused the file (a folder, a device, too large,
        // binary, unreadable); a readable INI file without our section gets the usual text.
        const QString why = ini.loadProblem();
        ui::Notice(m_window, why.isEmpty()
                       ? QStringLiteral("Wrong settings file\nSection '") + kSection + QStringLiteral("' does not exist")
                       : QStringLiteral("Wrong settings file\n") + why,
                   kLoadSettings);
        return false;
    }
    SettingsFile = path;
    return true;
}

void CDXP::SaveSettingsTo(const QString& chosenPath)
{
    // A copy: the caller may pass SettingsFile itself, which a failure below clears, and the
    // notice must still name the file.
    const QString path = chosenPath;
    IniFile ini(path);
    ExchangeSettings(false, &ini);
    QString error;
    if (ini.save(&error)) {
        SettingsFile = path;
    } else {
        SettingsFile.clear();
        // Losing the user's settings silently would be worse than one more message.
        ui::Notice(m_window, QStringLiteral("Can't save settings to ") + path + QLatin1Char('\n') + error, QStringLiteral("Save settings"));
    }
}

void CDXP::LoadSettings()
{
    const QString path = ui::OpenFileName(m_window, QStringLiteral("Open"), kSettingsFilter, QStringLiteral("dxp"));
    if (path.isEmpty())
        return;
    LoadSettingsFile(path);
    UpdateTitle();
    UpdateControls();
}

void CDXP::SaveSettings()
{
    if (SettingsFile.isEmpty())
        SaveSettingsAs();
    else
        SaveSettingsTo(SettingsFile);
}

void CDXP::SaveSettingsAs()
{
    const QString path = ui::SaveFileName(m_window, QStringLiteral("Save As"), kSettingsFilter, QStringLiteral("dxp"));
    if (!path.isEmpty())
        SaveSettingsTo(path);
}
