#pragma once

#include "SlotIndex.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

// A plain INI file: "[Section]" lines and "key=value" lines, nothing more. Settings files are
// read and written by other INI tools too (and older ones came from Windows machines), so
// this codec keeps the dialect those tools share:
//  - a value is everything after the first '='; no escapes, no list splitting, so
//    "Path=C:\Panel\Log" and "A=1,2,3" read back exactly as they stand;
//  - white space around keys, section names and values is ignored; a value written inside a
//    pair of double quotes loses the pair (this is how blanks at either end survive);
//  - sections and keys match without regard to case but keep the case they were first
//    written with; of repeated keys the first counts, repeated sections are merged;
//  - lines starting with ';' or '#', blank lines and lines that are neither a section nor a
//    key are skipped; keys before the first section belong to no section and are dropped;
//  - UTF-8 (a leading byte-order mark is skipped); a file that is not valid UTF-8 is read as
//    Latin-1, the nearest thing to the 8-bit code pages such files were written in; a file
//    that starts with a UTF-16 byte-order mark (a Windows editor's "Unicode") is read as UTF-16.
// Written files are UTF-8 without a byte-order mark, CR LF line ends, a blank line between
// sections, sections and keys in the order they were first written.
//
// Only a regular file is read: a folder, a pipe, a device or a socket is refused before it is
// opened (opening a pipe would wait for a writer, opening a serial device raises its lines),
// and so is a file larger than kMaxFileSize. What was read is held compactly, in the order of
// a few bytes per byte of the file: all names and values as UTF-8 in one block, 12 bytes per
// key and a hash index of 4 to 8 bytes per key; nothing is allocated per line.
class IniFile {
public:
    // The panel's settings files hold a few kilobytes; a file beyond this is no settings file
    // and is refused rather than read.
    static constexpr qint64 kMaxFileSize = 1024 * 1024;

    enum class ReadOutcome {
        Read,      // the file was read (it may still hold no section)
        Missing,   // no file at the path: an empty INI, as for a file about to be saved
        Refused,   // the file exists but was not read: readError() says why; the INI is empty
    };

    explicit IniFile(const QString& path);   // reads the file if it exists (a missing file is an empty INI)
    QString path() const;

    bool hasSection(const QString& section) const;   // holds at least one key
    QString value(const QString& section, const QString& key, const QString& fallback) const;
    // Line breaks cannot live in a one-line value: each CR or LF is stored as a blank, so what
    // value() returns afterwards is exactly what the file will hold. Keys and section names are
    // the program's own plain names (no '=' in a key, none starting with ';', '#' or '['); blanks
    // around them are dropped and an empty key is ignored.
    void setValue(const QString& section, const QString& key, const QString& value);
    void eraseAll();
    // Writes a finished copy next to the file and renames it over the file (QSaveFile), so a
    // failed save leaves the old file as it was. A path naming something other than a regular
    // file (a folder, a pipe, a device) is not replaced: the save fails.
    bool save(QString* error = nullptr) const;

    ReadOutcome readOutcome() const;
    // Empty when the file was read or did not exist; otherwise why it could not be read (the
    // INI is then empty): the system's message ("Permission denied"), "Is a directory",
    // "Not a regular file", or that it is too large for a settings file.
    QString readError() const;
    // The bytes held what no text file holds (NUL or other control characters).
    bool isBinary() const;
    // For the notice of a load that found no settings in the file: why the file gave nothing
    // (readError(), "No such file or directory", or that it is binary, not a settings file);
    // empty for a text file that was read and simply lacks the section.
    QString loadProblem() const;

    // The codec without the disk, for tests and the fuzzer.
    void parse(const QByteArray& bytes);   // replaces the whole content
    QByteArray toBytes() const;
    QStringList sections() const;           // sections holding at least one key, in file order
    QStringList keys(const QString& section) const;

private:
    // Names and values live in m_text as UTF-8, each as a length (7 bits a byte, low bits
    // first) followed by its bytes; a key's value follows the key.
    struct Section {
        std::uint32_t name;   // offset in m_text
        std::uint32_t hash;   // of the case-folded name
        std::uint32_t keys;   // entries in this section
    };
    struct Entry {
        std::uint32_t key;       // offset in m_text; the value follows it
        std::uint32_t section;   // index in m_sections
        std::uint32_t keyHash;   // of the case-folded key
    };

    std::int64_t findSection(const QString& folded, std::uint32_t hash) const;
    std::uint32_t sectionFor(const QString& name);
    std::int64_t findEntry(std::uint32_t section, const QString& folded, std::uint32_t keyHash) const;
    void put(std::uint32_t section, const QString& key, const QString& value, bool overwrite);
    void dropEmptySections();
    void compactText();

    std::uint32_t appendText(const QByteArray& utf8);
    QByteArrayView textAt(std::uint32_t offset, std::uint32_t* next = nullptr) const;
    QString stringAt(std::uint32_t offset) const;
    QString valueOf(const Entry& e) const;
    std::uint32_t entrySlotHash(std::uint32_t record) const;

    QString m_path;
    ReadOutcome m_outcome = ReadOutcome::Missing;
    QString m_readError;
    bool m_binary = false;

    QByteArray m_text;
    std::size_t m_garbage = 0;   // bytes of m_text no longer referred to (overwritten values)
    std::vector<Section> m_sections;   // in the order first written
    std::vector<Entry> m_entries;      // in the order first written, all sections mixed
    SlotIndex m_sectionIndex;
    SlotIndex m_entryIndex;
};
