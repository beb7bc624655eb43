/*
 * Writes the log file through the system's open, write and close calls on one descriptor. open
 * first closes any earlier file and clears the count and error, then creates the file exclusively
 * or truncating it; writeLine loops until the whole line is out. Every failure goes through fail,
 * which keeps the code and its text for pathNotFound, exists and errorText.
 */
#include "LogFile.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#ifdef Q_OS_WIN
#include <io.h>
#endif

namespace {
#ifdef Q_OS_WIN
const char kLineEnd[] = "\r\n";
#else
const char kLineEnd[] = "\n";
#endif
} // namespace

LogFile::~LogFile()
{
    close();
}

QString LogFile::SystemErrorText(int code)
{
    // Any trailing CR or LF is chopped, so the text can sit inside a one-line message.
    QString text = QString::fromLocal8Bit(std::strerror(code));
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

bool LogFile::IsForeignPath(const QString& path)
{
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    return false;
#else
    // Matches a drive prefix such as "C:" at the start; a backslash anywhere also marks the path
    // as foreign.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    return path.contains(QLatin1Char('\\')) || drive.match(path).hasMatch();
#endif
}

void LogFile::fail(int code)
{
    m_errorCode = code;
    m_errorText = SystemErrorText(code);
}

bool LogFile::pathNotFound() const
{
    return m_errorCode == ENOENT;
}

bool LogFile::exists() const
{
    return m_errorCode == EEXIST;
}

bool LogFile::open(const QString& path, Mode mode)
{
    close();
    m_path = path;
    m_characters = 0;
    m_errorCode = 0;
    m_errorText.clear();
    // A foreign path fails as ENOENT, so pathNotFound reports it like a missing folder and nothing
    // is created.
    if (path.isEmpty() || IsForeignPath(path)) {
        fail(ENOENT);
        return false;
    }
    const QByteArray name = QFile::encodeName(path);
    int flags = O_WRONLY | O_CREAT | (mode == Mode::Exclusive ? O_EXCL : O_TRUNC);
#ifdef O_CLOEXEC
    flags |= O_CLOEXEC;
#endif
    int fd;
    do {
        // Retried while a signal interrupts the call; the 0666 permissions are further narrowed by
        // the process umask.
        fd = ::open(name.constData(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        fail(errno);
        return false;
    }
    m_fd = fd;
    return true;
}

bool LogFile::writeLine(const QString& text)
{
    if (m_fd < 0) {
        fail(EBADF);
        return false;
    }
    QByteArray bytes = text.toUtf8();
    bytes += kLineEnd;
    const char* p = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const auto n = ::write(m_fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
            return false;
        }
        // A write that moves no bytes would loop forever, so it is reported as a full disk.
        if (n == 0) {
            fail(ENOSPC);
            return false;
        }
        p += n;
        left -= n;
    }
    m_characters += text.size() + 1;
    return true;
}

void LogFile::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}
