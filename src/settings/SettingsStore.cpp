#include "SettingsStore.h"

#include "CommaText.h"
#include "IniFile.h"

#include <QSettings>
#include <QStringList>
#include <algorithm>
#include <limits>

const char* const kSettingsOrganisation = "Halvern Systems, Inc.";
const char* const kSettingsApplication = "KRN DXP";

namespace {

// Integers in settings files are decimal; hexadecimal with "0x" is taken as well, since
// hand-edited INI files use it. Anything else, or a number outside the int range, is no number.
bool parseInteger(const QString& text, int* out)
{
    const QString t = text.trimmed();
    bool ok = false;
    qlonglong v = 0;
    if (t.startsWith(u"0x", Qt::CaseInsensitive) || t.startsWith(u"-0x", Qt::CaseInsensitive)) {
        const bool negative = t.front() == u'-';
        v = t.mid(negative ? 3 : 2).toLongLong(&ok, 16);
        if (negative)
            v = -v;
    } else {
        v = t.toLongLong(&ok, 10);
    }
    if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    *out = int(v);
    return true;
}

bool parseBool(const QString& text, bool* out)
{
    int n = 0;
    if (parseInteger(text, &n)) {
        *out = n != 0;
        return true;
    }
    const QString t = text.trimmed();
    if (t.compare(u"true", Qt::CaseInsensitive) == 0) {
        *out = true;
        return true;
    }
    if (t.compare(u"false", Qt::CaseInsensitive) == 0) {
        *out = false;
        return true;
    }
    return false;
}

// Cut between characters, never inside a surrogate pair.
QString cutToLength(const QString& text, int length)
{
    if (text.size() <= length)
        return text;
    if (length > 0 && text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

void dropEmptyTail(QStringList& items)
{
    while (!items.isEmpty() && items.back().isEmpty())
        items.removeLast();
}

} // namespace

SettingsStore::SettingsStore(bool reading, IniFile* ini)
    : m_reading(reading)
    , m_ini(ini)
{
    if (m_ini == nullptr) {
        m_native = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                               QString::fromLatin1(kSettingsOrganisation),
                                               QString::fromLatin1(kSettingsApplication));
        m_open = openSection();
    }
}

SettingsStore::~SettingsStore() = default; // QSettings writes pending values when destroyed

bool SettingsStore::Reading() const
{
    return m_reading;
}

bool SettingsStore::HasIniFile() const
{
    return m_ini != nullptr;
}

QString SettingsStore::Section() const
{
    return m_section;
}

// Each section is opened on its own: a section missing from the native settings (written by
// an older version, say) leaves only that section at its defaults, never the ones after it.
// Otherwise the closing pass would write those defaults over values that were stored.
bool SettingsStore::openSection()
{
    if (!m_native)
        return false;
    if (!m_reading)
        return m_native->isWritable();
    if (m_section.isEmpty())
        return !m_native->allKeys().isEmpty();
    m_native->beginGroup(m_section);
    const bool exists = !m_native->allKeys().isEmpty();
    m_native->endGroup();
    return exists;
}

void SettingsStore::SetSection(const QString& section)
{
    m_section = section;
    if (m_native)
        m_open = openSection();
}

bool SettingsStore::IsValid() const
{
    if (m_ini != nullptr)
        return m_ini->hasSection(m_section);
    return m_open;
}

void SettingsStore::EraseAll()
{
    if (!m_reading && m_ini != nullptr)
        m_ini->eraseAll();
}

// The stored value as text; false when nothing is stored under the key.
bool SettingsStore::readRaw(const QString& key, QString* text) const
{
    if (m_ini != nullptr) {
        // A null fallback tells "missing" from "present but empty".
        const QString v = m_ini->value(m_section, key, QString());
        if (v.isNull())
            return false;
        *text = v;
        return true;
    }
    if (!m_open)
        return false;
    const QVariant v = m_native->value(m_section.isEmpty() ? key : m_section + u'/' + key);
    if (!v.isValid())
        return false;
    // A conf file edited by hand may hold "a,b" unquoted, which the conf reader splits.
    *text = v.typeId() == QMetaType::QStringList ? v.toStringList().join(u',') : v.toString();
    return true;
}

void SettingsStore::writeRaw(const QString& key, const QString& text)
{
    if (m_ini != nullptr) {
        m_ini->setValue(m_section, key, text);
    } else if (m_open) {
        m_native->setValue(m_section.isEmpty() ? key : m_section + u'/' + key, text);
    }
}

void SettingsStore::writeRaw(const QString& key, int number)
{
    if (m_ini != nullptr) {
        m_ini->setValue(m_section, key, QString::number(number));
    } else if (m_open) {
        // An int, so the registry holds a DWORD value rather than a string.
        m_native->setValue(m_section.isEmpty() ? key : m_section + u'/' + key, number);
    }
}

int SettingsStore::ExchangeInteger(const QString& key, int value)
{
    if (!m_reading) {
        writeRaw(key, value);
        return value;
    }
    QString text;
    int number = 0;
    return readRaw(key, &text) && parseInteger(text, &number) ? number : value;
}

bool SettingsStore::ExchangeBool(const QString& key, bool value)
{
    if (!m_reading) {
        writeRaw(key, value ? 1 : 0);
        return value;
    }
    QString text;
    bool result = false;
    return readRaw(key, &text) && parseBool(text, &result) ? result : value;
}

QString SettingsStore::ExchangeString(const QString& key, const QString& value)
{
    if (!m_reading) {
        writeRaw(key, value);
        return value;
    }
    QString text;
    return readRaw(key, &text) ? cutToLength(text, kMaxValueLength) : value;
}

QString SettingsStore::ExchangeList(const QString& key, const QString& commaText)
{
    QStringList items = FromCommaText(commaText);
    const QString countKey = key + u'N';
    if (m_reading) {
        const int count = std::min(ExchangeInteger(countKey, 0), kMaxListItems);
        QStringList stored;
        for (int i = 1; i <= count; ++i)
            stored += ExchangeString(key + QString::number(i), QString());
        dropEmptyTail(stored);
        if (!stored.isEmpty())
            items = stored;
    } else {
        dropEmptyTail(items);
        ExchangeInteger(countKey, int(items.size()));
        for (int i = 0; i < items.size(); ++i)
            ExchangeString(key + QString::number(i + 1), items.at(i));
    }
    return ToCommaText(items);
}
