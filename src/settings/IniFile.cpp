#include "IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");
const QByteArray kUtf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

QString foldCase(const QString& s)
{
    return s.toCaseFolded();
}

QString decode(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes.data(), bytes.size());
}

bool isQuoted(const QString& s)
{
    return s.size() >= 2 && s.front() == u'"' && s.back() == u'"';
}

// A value that the reader would change (blanks at either end, or a quote pair it would strip)
// is written inside one more pair of quotes.
QString encodeValue(const QString& value)
{
    if (value.isEmpty())
        return value;
    if (value.front().isSpace() || value.back().isSpace() || isQuoted(value))
        return u'"' + value + u'"';
    return value;
}

QString decodeValue(const QString& raw)
{
    const QString v = raw.trimmed();
    return isQuoted(v) ? v.mid(1, v.size() - 2) : v;
}

QString oneLine(QString s)
{
    s.replace(u'\r', u' ');
    s.replace(u'\n', u' ');
    return s;
}

} // namespace

IniFile::IniFile(const QString& path)
    : m_path(path)
{
    QFile file(path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        m_readError = file.errorString();
        return;
    }
    if (file.size() > kMaxFileSize) {
        m_readError = QStringLiteral("File too large for a settings file");
        return;
    }
    // Read at most one byte beyond the limit: a file that grows meanwhile, or a device that
    // reports no size, still cannot make us hold more than that.
    const QByteArray bytes = file.read(kMaxFileSize + 1);
    if (bytes.size() > kMaxFileSize) {
        m_readError = QStringLiteral("File too large for a settings file");
        return;
    }
    if (file.error() != QFileDevice::NoError) {
        m_readError = file.errorString();
        return;
    }
    parse(bytes);
}

QString IniFile::path() const
{
    return m_path;
}

QString IniFile::readError() const
{
    return m_readError;
}

void IniFile::parse(const QByteArray& bytes)
{
    eraseAll();
    QByteArrayView view(bytes);
    if (view.startsWith(kUtf8Bom))
        view = view.sliced(kUtf8Bom.size());
    const QString text = decode(view);

    Section* current = nullptr; // keys before the first section have nowhere to go
    const qsizetype n = text.size();
    qsizetype start = 0;
    while (start < n) {
        qsizetype end = start;
        while (end < n && text.at(end) != u'\n' && text.at(end) != u'\r')
            ++end;
        const QString line = text.mid(start, end - start).trimmed();
        start = end + 1;
        if (line.isEmpty() || line.front() == u';' || line.front() == u'#')
            continue;
        if (line.front() == u'[') {
            const qsizetype close = line.lastIndexOf(u']');
            if (close > 0)
                current = &sectionFor(line.mid(1, close - 1).trimmed());
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0 || current == nullptr)
            continue;
        const QString key = line.left(eq).trimmed();
        if (key.isEmpty())
            continue;
        put(*current, key, decodeValue(line.mid(eq + 1)), false);
    }

    // A header line alone is not a section (hasSection needs a key), and writing it back would
    // only add noise.
    std::vector<Section> kept;
    for (auto& s : m_sections) {
        if (!s.entries.empty())
            kept.push_back(std::move(s));
    }
    m_sections = std::move(kept);
    m_sectionIndex.clear();
    for (std::size_t i = 0; i < m_sections.size(); ++i)
        m_sectionIndex.insert(foldCase(m_sections[i].name), i);
}

QByteArray IniFile::toBytes() const
{
    QByteArray out;
    bool first = true;
    for (const auto& s : m_sections) {
        if (s.entries.empty())
            continue;
        if (!first)
            out += kLineEnd;
        first = false;
        out += '[' + s.name.toUtf8() + ']' + kLineEnd;
        for (const auto& e : s.entries)
            out += e.key.toUtf8() + '=' + encodeValue(e.value).toUtf8() + kLineEnd;
    }
    return out;
}

const IniFile::Section* IniFile::findSection(const QString& name) const
{
    const auto it = m_sectionIndex.constFind(foldCase(name));
    return it == m_sectionIndex.cend() ? nullptr : &m_sections[*it];
}

IniFile::Section& IniFile::sectionFor(const QString& name)
{
    const QString folded = foldCase(name);
    const auto it = m_sectionIndex.constFind(folded);
    if (it != m_sectionIndex.cend())
        return m_sections[*it];
    m_sections.push_back(Section{name, {}, {}});
    m_sectionIndex.insert(folded, m_sections.size() - 1);
    return m_sections.back();
}

void IniFile::put(Section& section, const QString& key, const QString& value, bool overwrite)
{
    const QString folded = foldCase(key);
    const auto it = section.index.constFind(folded);
    if (it != section.index.cend()) {
        if (overwrite)
            section.entries[*it].value = value;
        return;
    }
    section.entries.push_back(Entry{key, value});
    section.index.insert(folded, section.entries.size() - 1);
}

bool IniFile::hasSection(const QString& section) const
{
    const Section* s = findSection(section);
    return s != nullptr && !s->entries.empty();
}

QString IniFile::value(const QString& section, const QString& key, const QString& fallback) const
{
    const Section* s = findSection(section);
    if (s == nullptr)
        return fallback;
    const auto it = s->index.constFind(foldCase(key));
    return it == s->index.cend() ? fallback : s->entries[*it].value;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    const QString k = oneLine(key).trimmed();
    if (k.isEmpty())
        return; // a line "=value" would not read back as a key
    put(sectionFor(oneLine(section).trimmed()), k, oneLine(value), true);
}

void IniFile::eraseAll()
{
    m_sections.clear();
    m_sectionIndex.clear();
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const auto& s : m_sections) {
        if (!s.entries.empty())
            names += s.name;
    }
    return names;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList names;
    if (const Section* s = findSection(section)) {
        for (const auto& e : s->entries)
            names += e.key;
    }
    return names;
}

bool IniFile::save(QString* error) const
{
    QSaveFile file(m_path);
    const QByteArray bytes = toBytes();
    const bool ok = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!ok && error != nullptr)
        *error = file.errorString();
    return ok;
}
