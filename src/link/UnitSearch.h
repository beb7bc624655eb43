#pragma once
// The search for a unit over ports and baud rates, cut into steps: one open-and-identify
// attempt per step, so whoever drives it can serve its window and honour a Stop between any
// two attempts. Nothing here knows a widget; the attempt runs wherever the caller runs its
// link work (the link thread in the panel).
#include <QString>
#include <QStringList>
#include <optional>

class CDevice;

class UnitSearch {
public:
    struct Plan {
        QStringList ports;         // the link's port list, in order
        QStringList bauds;         // baud rates as texts, in order
        QString currentPort;       // the port the user's own connect tried
        QString currentBaud;       // the baud rate it tried there (the settings' text)
        bool skipCurrentPort = false; // that port failed to open or holds another unit type
        int timeoutMs = 500;
        int address = 1;           // not searched: every attempt uses it
    };
    struct Attempt {
        QString port;
        int baud = 0;
        int progress = 0; // 1-based position among ports x bauds
    };
    // What one attempt found. The values travel as the link job's int result.
    enum Outcome { Found = 0, Unsupported = 1, Silent = 2, OpenFailed = 3 };

    explicit UnitSearch(Plan plan);

    int Total() const { return int(m_plan.ports.size() * m_plan.bauds.size()); }
    // The next combination to try, or nothing when the lists are exhausted or a unit was found.
    std::optional<Attempt> Next();
    // What the last attempt from Next gave: a port that did not open, or that holds a unit of
    // a type we do not support, gets no further attempts.
    void Record(Outcome outcome);
    bool IsFound() const { return m_found; }
    const Attempt& Last() const { return m_last; }

    // One attempt with the link object: open, identify (once more when the first answer is not
    // a supported unit), and close again unless a supported unit answered.
    static Outcome Try(CDevice& device, const Attempt& attempt, int timeoutMs, int address);

    // A baud text as a number; 0 when it is not one.
    static int BaudValue(const QString& text);

private:
    Plan m_plan;
    int m_port = 0;
    int m_baud = 0;
    bool m_found = false;
    Attempt m_last;
};
