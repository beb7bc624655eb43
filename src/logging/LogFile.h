#pragma once
// The log file on disk. Every line goes to the operating system in one write as soon as it is
// complete, with no buffer of our own in between: a panel that is killed or crashes leaves
// every completed row in the file, and at most the line being written is cut short. (Data the
// system still caches is lost only with the machine itself; syncing each row to the disk would
// cost far more than a sample.)
#include <QString>

class LogFile {
public:
    enum class Mode {
        Truncate, // a file of that name is overwritten (the ring of numbered files)
        Exclusive // an existing file is never touched: opening it fails with "exists"
    };
    LogFile() = default;
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // False with the system's error code and text (see errorCode / errorText).
    bool open(const QString& path, Mode mode);
    bool isOpen() const { return m_fd >= 0; }
    QString path() const { return m_path; }
    // Writes text and the platform's line end; false with the system's reason. The characters
    // counted (the line end as one) are added to charactersWritten only when the line got out.
    bool writeLine(const QString& text);
    void close();

    qint64 charactersWritten() const { return m_characters; }
    int errorCode() const { return m_errorCode; }
    QString errorText() const { return m_errorText; }
    // The last failure was a folder on the way that does not exist.
    bool pathNotFound() const;
    // The last failure was a file of that name that already exists (Exclusive).
    bool exists() const;

    // A path written for another system ("C:\Panel\Log"): on this one it names no folder, and
    // must not be created as a folder of that odd name in the working directory.
    static bool IsForeignPath(const QString& path);
    // The system's text for an error code, without a trailing line end.
    static QString SystemErrorText(int code);

private:
    void fail(int code);

    int m_fd = -1;
    QString m_path;
    qint64 m_characters = 0;
    int m_errorCode = 0;
    QString m_errorText;
};
