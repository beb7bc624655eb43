#pragma once

#include <QString>
#include <memory>

class IniFile;
class QSettings;

extern const char* const kSettingsOrganisation;   // "Halvern Systems, Inc."
extern const char* const kSettingsApplication;    // "KRN DXP"

// One load-or-save pass over the persisted settings. The direction is fixed when the store is
// made, so each owner writes a single exchange routine that loads with a reading store and
// saves with a writing one:  value = store.ExchangeInteger("Key", value);
// When reading, an exchange returns the stored value, or the value passed in when there is
// none (so the value an owner holds before loading is its default); when writing it stores
// the value and returns it unchanged.
//
// Two backends:
//  - the per-user native settings (the registry on Windows, a conf file in the user's config
//    folder elsewhere) below organisation kSettingsOrganisation, application
//    kSettingsApplication; a section is a group. A reading pass never creates anything, so on a
//    first run every value passed in comes back;
//  - an INI file (ini != nullptr), the store does not own it; the native settings are then
//    never touched.
class SettingsStore {
public:
    // A stored list whose count claims more items than this is read as this many: a damaged or
    // hostile file must not make the load loop for billions of keys.
    static constexpr int kMaxListItems = 1000;
    // A text value (a string, a list item) read longer than this is cut to it. Nothing the panel
    // stores comes near it (host and port names, captions, log paths: 4096 is the longest path
    // Linux accepts), while a damaged file must not put megabytes into the settings in force.
    static constexpr int kMaxValueLength = 4096;

    SettingsStore(bool reading, IniFile* ini = nullptr);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    bool Reading() const;
    bool HasIniFile() const;
    void SetSection(const QString& section);
    QString Section() const;
    // INI: the current section exists in the file. Native settings: when reading, the section
    // holds at least one value; when writing, the settings can be written.
    bool IsValid() const;
    void EraseAll();           // only when saving with an INI file; does nothing otherwise

    int ExchangeInteger(const QString& key, int value);
    bool ExchangeBool(const QString& key, bool value);
    QString ExchangeString(const QString& key, const QString& value);
    // A list given and returned as comma text, stored as key+"N" (the count) and key+"1" ...
    // key+count (the items). Reading a count of 0 or less leaves the list as it was; a missing
    // item between stored ones reads as an empty one. The count only says how far to look: the
    // list ends with its last item that holds text (at most kMaxListItems), so a damaged count
    // adds no empty items, and a count with no item behind it leaves the list as it was.
    // Writing leaves out empty items at the end, which would not read back.
    QString ExchangeList(const QString& key, const QString& commaText);

private:
    bool openSection();
    bool readRaw(const QString& key, QString* text) const;
    void writeRaw(const QString& key, const QString& text);
    void writeRaw(const QString& key, int number);

    bool m_reading;
    IniFile* m_ini;
    std::unique_ptr<QSettings> m_native;
    bool m_open = false;   // native settings: the current section can be read / written
    QString m_section;
};
