#pragma once

// Answers a real modal window from inside its own event loop, so the code under test runs its
// ordinary exec() path. The test never hangs: if no modal window shows up the poll gives up,
// and a window the answer failed to close is closed by force (and reported) soon after.

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QtDebug>

#include <functional>
#include <memory>

namespace testing {

// Set when a modal window had to be closed by force; the test should fail then.
inline bool &modalForcedClosed()
{
    static bool forced = false;
    return forced;
}

// With `expected`, only that window is answered: a modal window already open below it (a
// dialog that opened it) is passed over, however early the poll looks.
inline void whenModal(std::function<void(QWidget *)> answer, const QWidget *expected = nullptr)
{
    auto *timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, answer, expected] {
        QWidget *w = QApplication::activeModalWidget();
        if (w && w->isVisible() && (!expected || w == expected)) {
            timer->stop();
            timer->deleteLater();
            QPointer<QWidget> guard(w);
            answer(w);
            QTimer::singleShot(3000, [guard] {
                if (guard && guard->isVisible()) {
                    qWarning("modal window left open by the test; closing it");
                    modalForcedClosed() = true;
                    if (auto *d = qobject_cast<QDialog *>(guard.data()))
                        d->reject();
                    else
                        guard->close();
                }
            });
            return;
        }
        if (++*tries > 500) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

} // namespace testing
