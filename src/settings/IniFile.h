#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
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
//    Latin-1, the nearest thing to the 8-bit code pages such files were written in.
// Written files are UTF-8 without a byte-order mark, CR LF line ends, a blank line between
// sections, sections and keys in the order they were first written.
class IniFile {
public:
    // Larger files are not settings files; they are refused rather than read into memory.
    static constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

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
    bool save(QString* error = nullptr) const;        // writes atomically (QSaveFile), sections in the order first written

    // Empty when the file was read or did not exist; otherwise why it could not be read (the
    // INI is then empty).
    QString readError() const;

    // The codec without the disk, for tests and the fuzzer.
    void parse(const QByteArray& bytes);   // replaces the whole content
    QByteArray toBytes() const;
    QStringList sections() const;           // sections holding at least one key, in file order
    QStringList keys(const QString& section) const;

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
        QHash<QString, std::size_t> index; // case-folded key -> entry
    };

    const Section* findSection(const QString& name) const;
    Section& sectionFor(const QString& name);
    static void put(Section& section, const QString& key, const QString& value, bool overwrite);

    QString m_path;
    QString m_readError;
    std::vector<Section> m_sections;
    QHash<QString, std::size_t> m_sectionIndex; // case-folded name -> section
};
