#pragma once
// The application object of the panel. An exception that escapes an event handler is shown
// to the user in a notice and the program goes on: an instrument panel that vanishes takes
// the operator's view of a running generator with it, and an exception must never unwind
// through Qt's own frames.
#include <QApplication>

class GuardedApplication : public QApplication
{
    Q_OBJECT
public:
    GuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void report(const QString& what);
    bool m_reporting = false; // one notice at a time: the box's own events may fail again
};
