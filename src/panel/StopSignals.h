#pragma once
// Turns SIGTERM, SIGINT and SIGHUP (log-out, Ctrl+C in a terminal, a service manager's stop)
// into a Qt signal on the GUI thread, so the panel closes in order: reading stopped, the port
// drained and closed, the settings saved. The handler only writes the signal number into a
// pipe; a socket notifier reads it in the event loop, where anything may be done.
#include <QObject>

class QSocketNotifier;

class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override; // the default handlers come back

signals:
    void arrived(int signalNumber);

private:
    void readPipe();
    QSocketNotifier* m_notifier = nullptr;
};
