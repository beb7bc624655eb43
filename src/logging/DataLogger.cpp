/*
 * Drives one log file at a time. Start opens the next numbered file under Path and writes its
 * header, each Tick asks the unit through the command hook and appends one row, and Stop closes
 * the file and moves FileN on. The window, the timer, the unit and the message boxes are reached
 * only through the hooks. m_fileSerial lets a sample that waited on the unit see that its file was
 * closed or replaced in the meantime, and drop itself.
 */
#include "DataLogger.h"

#include "Commands.h"
#include "LinkStatus.h"
#include "ReplyLayout.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <limits>

namespace {
const QString kLoggingError = QStringLiteral("Logging error");
const QString kProgram = QStringLiteral("KRN DXP");
// Numbers tried past an existing file before giving up (a folder full of old logs).
constexpr int kMaxSkippedFiles = 1000000;
} // namespace

CDataLogger::CDataLogger()
    : Path(DefaultPath())
{
    m_clock.start();
}

QString CDataLogger::DefaultPath()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (base.isEmpty())
        base = QDir::homePath();
    return QDir(base).filePath(QStringLiteral("Log"));
}

bool CDataLogger::CombinedRead() const
{
    return m_hooks.combinedRead && m_hooks.combinedRead();
}

logcore::Catalogue& CDataLogger::Current()
{
    // Picks one of the four catalogues by the chosen format and by whether the unit has the status
    // block; an unset combinedRead hook counts as no block.
    return Lists.get(FormatSelect, CombinedRead());
}

QString CDataLogger::FileName() const
{
    return Logging() ? m_file.path() : logcore::LogFileName(Path, Name, FileN);
}

QString CDataLogger::Hint() const
{
    return m_shownName + QStringLiteral("  ") + m_progress.caption;
}

void CDataLogger::setLogState(int state)
{
    if (m_hooks.setLogState)
        m_hooks.setLogState(state);
}

void CDataLogger::refreshProgress()
{
    m_progress = logcore::ProgressFor(m_file.charactersWritten(), MaxLen);
    if (m_hooks.progressChanged)
        m_hooks.progressChanged();
}

void CDataLogger::ShowFileName()
{
    m_shownName = FileName();
    m_progress = {};
    if (m_hooks.progressChanged)
        m_hooks.progressChanged();
}

bool CDataLogger::Start()
{
    if (Logging())
        return true;
    // Loops again only when startFailure answered Retry, after the user agreed and the folder was
    // made; each pass shows the name and clears the progress first.
    for (;;) {
        ShowFileName();
        switch (openFile()) {
        case StartFailure::None: return true;
        case StartFailure::Failed: return false;
        case StartFailure::Retry: break; // the missing folders were made
        }
    }
}

CDataLogger::StartFailure CDataLogger::openFile()
{
    QString name = logcore::LogFileName(Path, Name, FileN);
    // In the ring, overwriting the oldest file is the point. Otherwise an existing file is an
    // earlier log (the stored number may be behind the files after a crash): it is kept and
    // the next free number taken.
    const LogFile::Mode mode = UseMaxFiles ? LogFile::Mode::Truncate : LogFile::Mode::Exclusive;
    bool opened = m_file.open(name, mode);
    // Only a failure on an existing file moves on to the next number; any other failure ends the
    // loop. The skip bound and the int maximum keep FileN from running on forever or overflowing.
    for (int skipped = 0; !opened && m_file.exists() && skipped < kMaxSkippedFiles
                          && FileN < std::numeric_limits<int>::max();
         ++skipped) {
        ++FileN;
        name = logcore::LogFileName(Path, Name, FileN);
        opened = m_file.open(name, mode);
    }
    if (!opened) {
        // Creating folders is offered only when the path was not found and the name is neither
        // empty (an empty Path gives an empty name) nor foreign.
        const bool mayCreate = m_file.pathNotFound() && !name.isEmpty() && !LogFile::IsForeignPath(name);
        return startFailure(name, m_file.errorCode(), m_file.errorText(), mayCreate);
    }
    // A new serial makes any sample still waiting on the unit for the old file find itself gone
    // and drop its values.
    ++m_fileSerial;
    m_separator = logcore::FieldSeparator();
    m_paused = false;
    m_shownName = name;
    refreshProgress();
    setLogState(2);
    if (m_hooks.stateChanged)
        m_hooks.stateChanged();
    if (m_hooks.setTimer)
        m_hooks.setTimer(true);
    // The timestamp column counts from here, and the sample number starts again at 0 in each file.
    m_startTick = m_clock.elapsed();
    m_sampleCount = 0;
    if (WriteHeader) {
        const QStringList lines = logcore::HeaderLines(Current(), Comment, QDateTime::currentDateTime(), QLocale(), m_separator);
        for (const QString& line : lines) {
            // A failed header write goes through startFailure as well, with no offer to create
            // folders.
            if (!m_file.writeLine(line))
                return startFailure(name, m_file.errorCode(), m_file.errorText(), false);
        }
    }
    refreshProgress();
    m_errors.count = 0;
    return StartFailure::None;
}

CDataLogger::StartFailure CDataLogger::startFailure(const QString& name, int /*code*/, const QString& text, bool mayCreate)
{
    // Stop closes a file left open by a failed header write and moves FileN on; with no file open
    // it only reports the state.
    Stop();
    setLogState(0);
    QString message = QStringLiteral("Can't create log file:\n") + name + QLatin1Char('\n') + text;
    if (mayCreate) {
        message += QStringLiteral("\nCreate directory and continue?");
        // Retry needs the ask hook, the user's yes and a successful mkpath of the file's folder;
        // anything else is Failed, with no further notice.
        if (m_hooks.ask && m_hooks.ask(message, kLoggingError)
            && QDir().mkpath(QFileInfo(name).absolutePath()))
            return StartFailure::Retry;
        return StartFailure::Failed;
    }
    if (m_hooks.notice)
        m_hooks.notice(message, kLoggingError);
    return StartFailure::Failed;
}

void CDataLogger::Stop()
{
    if (Logging()) {
        if (m_hooks.setTimer)
            m_hooks.setTimer(false);
        m_file.close();
        m_paused = false;
        // With the ring on, NextFileN wraps past MaxFiles to 0.
        FileN = logcore::NextFileN(FileN, UseMaxFiles, MaxFiles);
        setLogState(0);
    }
    if (m_hooks.stateChanged)
        m_hooks.stateChanged();
}

void CDataLogger::SetPaused(bool paused)
{
    if (!Logging())
        return;
    m_paused = paused;
    if (m_hooks.setTimer)
        m_hooks.setTimer(!paused);
    setLogState(paused ? 1 : 2);
    if (m_hooks.stateChanged)
        m_hooks.stateChanged();
}

int CDataLogger::Tick()
{
    // m_sampling is cleared only after the error count is handled, so a tick during Stop or the
    // notice's wait is ignored too.
    if (m_sampling || !Logging())
        return 0;
    m_sampling = true;
    bool counted = true;
    const int status = sample(&counted);
    if (counted) {
        int shown = 0;
        // A sample dropped by gone() stays out of the count; any other status may reset it or stop
        // the log.
        switch (m_errors.add(status, UseMaxLogErrors, MaxLogErrors, &shown)) {
        case logcore::ErrorCount::Outcome::Go:
            break;
        case logcore::ErrorCount::Outcome::StopSilently:
            Stop();
            break;
        case logcore::ErrorCount::Outcome::StopWithMessage:
            Stop();
            if (m_hooks.notice)
                m_hooks.notice(logcore::ErrorCount::Message(shown), kProgram);
            break;
        }
    }
    m_sampling = false;
    return status;
}

int CDataLogger::sample(bool* counted)
{
    const quint64 serial = m_fileSerial;
    // Stopped (a button, a disconnect) or moved to another file while the unit was asked: this
    // sample belongs to nothing any more.
    auto gone = [&] {
        if (Logging() && m_fileSerial == serial)
            return false;
        *counted = false;
        return true;
    };
    const bool demo = m_hooks.demo && m_hooks.demo();
    // With RFON, the status is read first and a row is taken only while the output-on bit is set;
    // a positive status also skips the row without counting as an error.
    if (RFON) {
        const CommandReply r = m_hooks.command(Cmd::ReadStatus, {}, false);
        if (gone() || r.status < 0)
            return r.status;
        if (r.status == 0 && r.size() < StatusWord::kLength && !demo) {
            if (m_hooks.shortReply)
                m_hooks.shortReply(Cmd::ReadStatus, r.size(), StatusWord::kLength);
            return LinkStatus::ReadFailed;
        }
        if (r.status > 0 || !(r.at(0) & StatusWord::OutputOn))
            return 0; // output off: nothing to log, and nothing failed
    }
    setLogState(2);
    const QTime time = QTime::currentTime();
    const qint64 tick = m_clock.elapsed();
    const int rated = m_hooks.ratedPower ? m_hooks.ratedPower() : 0;
    const int status = logcore::ReadGroups(Current(), m_hooks.command, rated, m_values, demo, m_hooks.shortReply);
    if (gone() || status != 0)
        return status;
    logcore::OwnValues own;
    own.sampleCount = m_sampleCount;
    // Milliseconds since the file opened, wrapped to 32 bits: past about 24.8 days the value turns
    // negative.
    own.milliseconds = static_cast<std::int32_t>(static_cast<quint32>(tick - m_startTick));
    own.time = time;
    if (!m_file.writeLine(logcore::Row(Current(), m_values, own, m_separator))) {
        // What was written so far stays; the user learns why the log ended.
        const QString why = m_file.errorText();
        Stop();
        if (m_hooks.notice)
            m_hooks.notice(why, kLoggingError);
        return 0;
    }
    refreshProgress();
    ++m_sampleCount;
    // A full file is closed and the next number opened at once, with its own header and a sample
    // count from 0; if Start fails, the user has been told and logging stays stopped.
    if (logcore::FileIsFull(m_file.charactersWritten(), MaxLen)) {
        Stop();
        Start();
    }
    return 0;
}
