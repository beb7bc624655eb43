#include "IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>
#include <QSaveFile>
#include <QStringDecoder>
#include <cerrno>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");
const QByteArray kUtf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");
const QByteArray kUtf16LeBom = QByteArrayLiteral("\xFF\xFE");
const QByteArray kUtf16BeBom = QByteArrayLiteral("\xFE\xFF");

// Reasons a file is not read, for the load notice.
const char* const kNotRegularText = "Not a regular file";
const char* const kFolderText = "Is a directory";
const char* const kTooLargeText = "Too large for a settings file (%1 bytes, at most %2)";
const char* const kBinaryText = "Not a settings file (binary content)";

std::uint32_t hashOf(const QString& folded)
{
    // The process's random seed: a file cannot be built to put every key on one slot.
    const std::size_t h = qHash(folded, std::size_t(QHashSeed::globalSeed()));
    return std::uint32_t(h ^ (std::uint64_t(h) >> 32));
}

// One hash for a key within its section, so equal keys of many sections spread out.
std::uint32_t entryHash(std::uint32_t keyHash, std::uint32_t section)
{
    std::uint32_t x = keyHash ^ (section * 0x9E3779B1u);
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    x *= 0xC2B2AE35u;
    x ^= x >> 16;
    return x;
}

// UTF-8 to text, keeping a byte-order mark where one stands: QString::fromUtf8 drops it at the
// start of what it is given, which would change a name or value that begins with one.
QString fromUtf8(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return utf8.decode(bytes);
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

// Text files hold no NUL and no control characters but tab, the line ends, form feed and the
// end-of-file mark old editors left behind.
bool looksBinary(QByteArrayView bytes)
{
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 && b != '\t' && b != '\n' && b != '\v' && b != '\f' && b != '\r' && b != 0x1A)
            return true;
    }
    return false;
}

QString tooLarge(qint64 size)
{
    return QString::fromLatin1(kTooLargeText).arg(size).arg(IniFile::kMaxFileSize);
}

struct FileBytes {
    IniFile::ReadOutcome outcome = IniFile::ReadOutcome::Missing;
    QByteArray bytes;
    QString reason;   // when refused
};

FileBytes refused(const QString& reason)
{
    return {IniFile::ReadOutcome::Refused, {}, reason};
}

#if defined(Q_OS_UNIX)

QString notRegular(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    return QString::fromLatin1(S_ISDIR(mode) ? kFolderText : kNotRegularText);
}

class FdCloser {
public:
    explicit FdCloser(int fd) : m_fd(fd) {}
    ~FdCloser() { ::close(m_fd); }
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;

private:
    int m_fd;
};

FileBytes readRegularFile(const QString& path, qint64 maxSize)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // Look before opening: opening a pipe waits for a writer, and opening a device can act on
    // it (a serial port raises its control lines).
    if (::stat(name.constData(), &st) != 0) {
        const int e = errno;
        return e == ENOENT || e == ENOTDIR ? FileBytes{} : refused(qt_error_string(e));
    }
    if (const QString why = notRegular(st.st_mode); !why.isEmpty())
        return refused(why);
    if (st.st_size > maxSize)
        return refused(tooLarge(st.st_size));

    // The path may name something else by now: O_NONBLOCK keeps the open from waiting on a
    // pipe, and what was opened is looked at again.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        return e == ENOENT ? FileBytes{} : refused(qt_error_string(e));
    }
    const FdCloser closer(fd);
    if (::fstat(fd, &st) != 0)
        return refused(qt_error_string(errno));
    if (const QString why = notRegular(st.st_mode); !why.isEmpty())
        return refused(why);
    if (st.st_size > maxSize)
        return refused(tooLarge(st.st_size));

    // Read to the end, but never hold more than the limit, should the file grow meanwhile.
    FileBytes read{IniFile::ReadOutcome::Read, {}, {}};
    read.bytes.reserve(qsizetype(st.st_size));
    char chunk[16 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return refused(qt_error_string(errno));
        }
        if (n == 0)
            break;
        if (read.bytes.size() + n > maxSize)
            return refused(tooLarge(read.bytes.size() + n));
        read.bytes.append(chunk, qsizetype(n));
    }
    return read;
}

#else

FileBytes readRegularFile(const QString& path, qint64 maxSize)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    if (info.isDir())
        return refused(QString::fromLatin1(kFolderText));
    if (!info.isFile())
        return refused(QString::fromLatin1(kNotRegularText));
    if (info.size() > maxSize)
        return refused(tooLarge(info.size()));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(file.errorString());
    FileBytes read{IniFile::ReadOutcome::Read, file.read(maxSize + 1), {}};
    if (file.error() != QFileDevice::NoError)
        return refused(file.errorString());
    if (read.bytes.size() > maxSize)
        return refused(tooLarge(read.bytes.size()));
    return read;
}

#endif

void appendLength(QByteArray& out, std::uint32_t n)
{
    while (n >= 0x80) {
        out += char((n & 0x7F) | 0x80);
        n >>= 7;
    }
    out += char(n);
}

} // namespace

IniFile::IniFile(const QString& path)
    : m_path(path)
{
    if (path.isEmpty())
        return;
    FileBytes file = readRegularFile(path, kMaxFileSize);
    m_outcome = file.outcome;
    m_readError = file.reason;
    if (m_outcome == ReadOutcome::Read)
        parse(file.bytes);
}

QString IniFile::path() const
{
    return m_path;
}

IniFile::ReadOutcome IniFile::readOutcome() const
{
    return m_outcome;
}

QString IniFile::readError() const
{
    return m_readError;
}

bool IniFile::isBinary() const
{
    return m_binary;
}

QString IniFile::loadProblem() const
{
    switch (m_outcome) {
    case ReadOutcome::Refused:
        return m_readError;
    case ReadOutcome::Missing:
        return qt_error_string(ENOENT);
    case ReadOutcome::Read:
        break;
    }
    return m_binary ? QString::fromLatin1(kBinaryText) : QString();
}

// The lines are taken one at a time from the bytes as they came; only the names and values
// that are kept are stored, so a large file costs little more than its own size.
void IniFile::parse(const QByteArray& bytes)
{
    eraseAll();
    m_outcome = ReadOutcome::Read;
    m_readError.clear();

    QByteArrayView view(bytes);
    QByteArray fromUtf16;
    if (view.startsWith(kUtf8Bom)) {
        view = view.sliced(kUtf8Bom.size());
    } else if (view.startsWith(kUtf16LeBom) || view.startsWith(kUtf16BeBom)) {
        QStringDecoder utf16(view.startsWith(kUtf16LeBom) ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                             QStringDecoder::Flag::Stateless);
        fromUtf16 = QString(utf16.decode(view.sliced(2))).toUtf8();
        view = fromUtf16;
    }
    const bool utf8 = view.isValidUtf8();
    m_binary = looksBinary(view);

    std::int64_t current = -1; // keys before the first section have nowhere to go
    const qsizetype n = view.size();
    const char* const data = view.data();
    qsizetype start = 0;
    while (start < n) {
        qsizetype end = start;
        while (end < n && data[end] != '\n' && data[end] != '\r')
            ++end;
        const QByteArrayView raw(data + start, end - start);
        start = end + 1;
        if (raw.isEmpty())
            continue;
        const QString line = (utf8 ? fromUtf8(raw) : QString::fromLatin1(raw)).trimmed();
        if (line.isEmpty() || line.front() == u';' || line.front() == u'#')
            continue;
        if (line.front() == u'[') {
            const qsizetype close = line.lastIndexOf(u']');
            if (close > 0)
                current = sectionFor(line.mid(1, close - 1).trimmed());
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0 || current < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        if (key.isEmpty())
            continue;
        put(std::uint32_t(current), key, decodeValue(line.mid(eq + 1)), false);
    }
    dropEmptySections();
}

// A header line alone is not a section (hasSection needs a key), and writing it back would
// only add noise; nor should it hold a place in the order of sections written later.
void IniFile::dropEmptySections()
{
    std::vector<std::uint32_t> newIndex(m_sections.size());
    std::vector<Section> kept;
    for (std::size_t i = 0; i < m_sections.size(); ++i) {
        newIndex[i] = std::uint32_t(kept.size());
        if (m_sections[i].keys > 0) {
            kept.push_back(m_sections[i]);
        } else {
            std::uint32_t end = 0;
            textAt(m_sections[i].name, &end);
            m_garbage += end - m_sections[i].name;
        }
    }
    kept.shrink_to_fit();
    m_sections = std::move(kept);
    for (Entry& e : m_entries)
        e.section = newIndex[e.section];
    m_entries.shrink_to_fit();

    m_sectionIndex.clear();
    for (std::uint32_t i = 0; i < m_sections.size(); ++i)
        m_sectionIndex.insert(m_sections[i].hash, i, [this](std::uint32_t r) { return m_sections[r].hash; });
    m_entryIndex.clear();
    for (std::uint32_t i = 0; i < m_entries.size(); ++i)
        m_entryIndex.insert(entrySlotHash(i), i, [this](std::uint32_t r) { return entrySlotHash(r); });
    if (m_garbage > 0)
        compactText();
    m_text.squeeze();
}

// Copies what is still referred to into a fresh block, dropping overwritten values.
void IniFile::compactText()
{
    QByteArray text;
    text.reserve(m_text.size() - qsizetype(m_garbage));
    auto copy = [&](std::uint32_t from, std::uint32_t to) {
        const auto at = std::uint32_t(text.size());
        text.append(m_text.constData() + from, to - from);
        return at;
    };
    for (Section& s : m_sections) {
        std::uint32_t end = 0;
        textAt(s.name, &end);
        s.name = copy(s.name, end);
    }
    for (Entry& e : m_entries) {
        std::uint32_t valueAt = 0, end = 0;
        textAt(e.key, &valueAt);
        textAt(valueAt, &end);
        e.key = copy(e.key, end);
    }
    m_text = std::move(text);
    m_garbage = 0;
}

std::uint32_t IniFile::appendText(const QByteArray& utf8)
{
    const auto at = std::uint32_t(m_text.size());
    appendLength(m_text, std::uint32_t(utf8.size()));
    m_text += utf8;
    return at;
}

QByteArrayView IniFile::textAt(std::uint32_t offset, std::uint32_t* next) const
{
    const auto* p = reinterpret_cast<const unsigned char*>(m_text.constData());
    std::uint32_t length = 0;
    int shift = 0;
    while (p[offset] & 0x80) {
        length |= std::uint32_t(p[offset++] & 0x7F) << shift;
        shift += 7;
    }
    length |= std::uint32_t(p[offset++]) << shift;
    if (next != nullptr)
        *next = offset + length;
    return QByteArrayView(m_text.constData() + offset, length);
}

QString IniFile::stringAt(std::uint32_t offset) const
{
    const QByteArrayView utf8 = textAt(offset);
    // Never null: a key that is present but empty must not read as a missing one.
    return utf8.isEmpty() ? QStringLiteral("") : fromUtf8(utf8);
}

QString IniFile::valueOf(const Entry& e) const
{
    std::uint32_t valueAt = 0;
    textAt(e.key, &valueAt);
    return stringAt(valueAt);
}

std::uint32_t IniFile::entrySlotHash(std::uint32_t record) const
{
    return entryHash(m_entries[record].keyHash, m_entries[record].section);
}

std::int64_t IniFile::findSection(const QString& folded, std::uint32_t hash) const
{
    return m_sectionIndex.find(hash, [&](std::uint32_t r) {
        return m_sections[r].hash == hash && stringAt(m_sections[r].name).toCaseFolded() == folded;
    });
}

std::uint32_t IniFile::sectionFor(const QString& name)
{
    const QString folded = name.toCaseFolded();
    const std::uint32_t hash = hashOf(folded);
    const std::int64_t found = findSection(folded, hash);
    if (found >= 0)
        return std::uint32_t(found);
    const auto index = std::uint32_t(m_sections.size());
    m_sections.push_back(Section{appendText(name.toUtf8()), hash, 0});
    m_sectionIndex.insert(hash, index, [this](std::uint32_t r) { return m_sections[r].hash; });
    return index;
}

std::int64_t IniFile::findEntry(std::uint32_t section, const QString& folded, std::uint32_t keyHash) const
{
    return m_entryIndex.find(entryHash(keyHash, section), [&](std::uint32_t r) {
        const Entry& e = m_entries[r];
        return e.section == section && e.keyHash == keyHash && stringAt(e.key).toCaseFolded() == folded;
    });
}

void IniFile::put(std::uint32_t section, const QString& key, const QString& value, bool overwrite)
{
    const QString folded = key.toCaseFolded();
    const std::uint32_t keyHash = hashOf(folded);
    const std::int64_t found = findEntry(section, folded, keyHash);
    if (found >= 0) {
        if (!overwrite)
            return;
        Entry& e = m_entries[std::size_t(found)];
        std::uint32_t valueAt = 0, end = 0;
        const QByteArray firstSpelling = textAt(e.key, &valueAt).toByteArray();
        textAt(valueAt, &end);
        m_garbage += end - e.key;
        e.key = appendText(firstSpelling);
        appendText(value.toUtf8());
        // Writing one key over and over must not make the block grow without end.
        if (m_garbage > 64 * 1024 && m_garbage * 2 > std::size_t(m_text.size()))
            compactText();
        return;
    }
    const auto record = std::uint32_t(m_entries.size());
    const std::uint32_t at = appendText(key.toUtf8());
    appendText(value.toUtf8());
    m_entries.push_back(Entry{at, section, keyHash});
    ++m_sections[section].keys;
    m_entryIndex.insert(entryHash(keyHash, section), record, [this](std::uint32_t r) { return entrySlotHash(r); });
}

QByteArray IniFile::toBytes() const
{
    // Entries in section order, each section's in the order first written.
    std::vector<std::uint32_t> first(m_sections.size() + 1, 0);
    for (const Entry& e : m_entries)
        ++first[e.section + 1];
    for (std::size_t s = 1; s < first.size(); ++s)
        first[s] += first[s - 1];
    std::vector<std::uint32_t> order(m_entries.size());
    {
        std::vector<std::uint32_t> next(first.begin(), first.end() - 1);
        for (std::uint32_t i = 0; i < m_entries.size(); ++i)
            order[next[m_entries[i].section]++] = i;
    }

    QByteArray out;
    bool firstSection = true;
    for (std::size_t s = 0; s < m_sections.size(); ++s) {
        if (m_sections[s].keys == 0)
            continue;
        if (!firstSection)
            out += kLineEnd;
        firstSection = false;
        out += '[' + textAt(m_sections[s].name).toByteArray() + ']' + kLineEnd;
        for (std::uint32_t k = first[s]; k < first[s + 1]; ++k) {
            const Entry& e = m_entries[order[k]];
            out += textAt(e.key).toByteArray() + '=' + encodeValue(valueOf(e)).toUtf8() + kLineEnd;
        }
    }
    return out;
}

bool IniFile::hasSection(const QString& section) const
{
    const QString folded = section.toCaseFolded();
    const std::int64_t s = findSection(folded, hashOf(folded));
    return s >= 0 && m_sections[std::size_t(s)].keys > 0;
}

QString IniFile::value(const QString& section, const QString& key, const QString& fallback) const
{
    const QString sectionFolded = section.toCaseFolded();
    const std::int64_t s = findSection(sectionFolded, hashOf(sectionFolded));
    if (s < 0)
        return fallback;
    const QString keyFolded = key.toCaseFolded();
    const std::int64_t e = findEntry(std::uint32_t(s), keyFolded, hashOf(keyFolded));
    return e < 0 ? fallback : valueOf(m_entries[std::size_t(e)]);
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
    m_text.clear();
    m_garbage = 0;
    m_sections.clear();
    m_entries.clear();
    m_sectionIndex.clear();
    m_entryIndex.clear();
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const Section& s : m_sections) {
        if (s.keys > 0)
            names += stringAt(s.name);
    }
    return names;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList names;
    const QString folded = section.toCaseFolded();
    const std::int64_t s = findSection(folded, hashOf(folded));
    if (s < 0)
        return names;
    for (const Entry& e : m_entries) {
        if (e.section == std::uint32_t(s))
            names += stringAt(e.key);
    }
    return names;
}

bool IniFile::save(QString* error) const
{
    // QSaveFile would rename its copy over a device or a pipe as readily as over a file.
    const QFileInfo target(m_path);
    if (target.exists() && !target.isFile()) {
        if (error != nullptr)
            *error = QString::fromLatin1(target.isDir() ? kFolderText : kNotRegularText);
        return false;
    }
    // Unbuffered and checked to the last byte: QSaveFile commits a copy whose buffered write
    // failed (a full disk) as readily as a whole one, which would rename a cut file over the
    // user's. A write that stops short is tried again, so that the failure gets its message,
    // and then the save is cancelled; the unfinished copy is removed.
    QSaveFile file(m_path);
    const QByteArray bytes = toBytes();
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    for (qint64 done = 0; ok && done < bytes.size();) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        ok = n > 0;
        done += ok ? n : 0;
    }
    if (ok)
        ok = file.commit();
    else if (file.isOpen())
        file.cancelWriting();
    if (!ok && error != nullptr)
        *error = file.errorString();
    return ok;
}
