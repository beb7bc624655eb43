#pragma once
// The data logger's state and its three moves (start, sample, stop), without a window: the
// logging window owns one and gives it the session's command entry and its own controls as
// hooks, tests give it a scripted unit and a temporary folder.
//
// States: stopped (no file), logging (file open, timer running), paused (file open, timer
// stopped). A full file is closed and the next number opened.
#include "LogCore.h"
#include "LogFile.h"

#include <QElapsedTimer>
#include <QString>
#include <functional>

class CDataLogger {
public:
    struct Hooks {
        logcore::CommandFn command;               // the session's command entry
        logcore::ShortReplyFn shortReply;         // a reply too short: shown like a failed read
        std::function<bool()> demo;               // nothing answers; replies are empty
        std::function<bool()> combinedRead;       // the unit has the status block (command 219)
        std::function<int()> ratedPower;
        std::function<void(int)> setLogState;     // 0 stopped, 1 paused, 2 logging
        std::function<void(bool)> setTimer;       // LogTimer on (at Interval) or off
        std::function<void()> stateChanged;       // started, stopped, paused: buttons, file name
        std::function<void()> progressChanged;    // after every write
        std::function<void(const QString& text, const QString& caption)> notice;
        std::function<bool(const QString& text, const QString& caption)> ask;
    };

    CDataLogger();
    void SetHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // Settings (stored in section "Logging"), with their defaults.
    QString Path;
    QString Name = QStringLiteral("log");
    int FileN = 0;
    int MaxLen = 1000; // KB of 1000 characters
    int MaxFiles = 100;
    bool UseMaxFiles = false;
    int Interval = 1000; // ms
    int MaxLogErrors = 5;
    bool UseMaxLogErrors = true;
    bool RFON = true;
    bool WriteHeader = true;
    QString Comment = QStringLiteral("Log File Sample");
    int FormatSelect = logcore::Basic;
    bool LogAtConnect = false;
    logcore::Catalogues Lists;

    // A writable folder of the user's: the program's own folder is not writable once the
    // program is installed.
    static QString DefaultPath();

    // The catalogue in force: the chosen format, in the variant of the connected unit.
    logcore::Catalogue& Current();
    bool CombinedRead() const;

    bool Logging() const { return m_file.isOpen(); }
    bool Paused() const { return m_paused; }
    // The open file's name while logging, else the one Start would try first.
    QString FileName() const;
    // The file name as last shown (the file name edit and the status bar's hint).
    QString ShownFileName() const { return m_shownName; }
    // "" and 0 right after Start cleared it, until the first write.
    logcore::Progress CurrentProgress() const { return m_progress; }
    QString Hint() const; // shown file name, two blanks, progress caption
    qint64 CharactersWritten() const { return m_file.charactersWritten(); }
    int SampleCount() const { return m_sampleCount; }
    int ErrorCount() const { return m_errors.count; }
    const logcore::ValueTable& Values() const { return m_values; }

    // Opens the next file and starts sampling; nothing while logging. False when no file
    // could be opened (the user has been told).
    bool Start();
    // Closes the file and moves FileN on; nothing more while stopped.
    void Stop();
    void SetPaused(bool paused);
    // One tick of LogTimer: a sample and the error count after it. A tick while a sample runs
    // (its message box, or a wait on the unit) does nothing. Returns the sample's status.
    int Tick();
    bool Sampling() const { return m_sampling; }
    // The file name and progress shown as Start shows them before it opens (the settings
    // dialog's OK does this).
    void ShowFileName();

private:
    enum class StartFailure { None, Failed, Retry };
    StartFailure openFile();
    StartFailure startFailure(const QString& name, int code, const QString& text, bool mayCreate);
    int sample(bool* counted);
    void refreshProgress();
    void setLogState(int state);

    Hooks m_hooks;
    LogFile m_file;
    QString m_shownName;
    logcore::Progress m_progress;
    logcore::ValueTable m_values;
    logcore::ErrorCount m_errors;
    QElapsedTimer m_clock;
    qint64 m_startTick = 0;
    int m_sampleCount = 0;
    bool m_paused = false;
    bool m_sampling = false;
    quint64 m_fileSerial = 0; // goes up with every file opened
    QChar m_separator = QLatin1Char(',');
};
