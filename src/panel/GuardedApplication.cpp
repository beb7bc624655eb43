/*
 * Catches any exception that escapes event delivery, prints it to stderr and shows it in a notice
 * once the failed event has returned. While a notice is pending, later exceptions are only
 * printed.
 */
#include "GuardedApplication.h"

#include "MessageBoxes.h"

#include <QTimer>
#include <cstdio>
#include <exception>

GuardedApplication::GuardedApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        report(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        report(QStringLiteral("Unknown exception"));
    }
    // A caught exception reports the event as not handled.
    return false;
}

void GuardedApplication::report(const QString& what)
{
    std::fprintf(stderr, "krn-dxp: exception in an event handler: %s\n", qPrintable(what));
    if (m_reporting)
        return;
    m_reporting = true;
    // Shown once the failed event has been left, not from inside its handler.
    QTimer::singleShot(0, this, [this, what] {
        ui::Notice(activeWindow(), what);
        m_reporting = false;
    });
}
