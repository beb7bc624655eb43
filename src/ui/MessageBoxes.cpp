/*
 * Ask and Notice beep, then either record the box in the active DialogScript or show a modal
 * QMessageBox. A scripted Ask answers from the next queued answer, or No once the queue is empty.
 */
#include "MessageBoxes.h"

#include "Beep.h"
#include "ScriptHooks.h"

#include <QMessageBox>

namespace ui {

bool Ask(QWidget *parent, const QString &text, const QString &caption, AskDefault byDefault)
{
    Beep();
    if (auto *script = detail::ActiveScript()) {
        script->record(QStringLiteral("ask"), caption, text, byDefault == AskDefault::No);
        return detail::ScriptState::take(script->asks).value_or(false);
    }
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(byDefault == AskDefault::No ? QMessageBox::No : QMessageBox::Yes);
    // Escape and the window's close button both end in No, so only an explicit Yes returns true.
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void Notice(QWidget *parent, const QString &text, const QString &caption)
{
    Beep();
    if (auto *script = detail::ActiveScript()) {
        script->record(QStringLiteral("notice"), caption, text);
        return;
    }
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace ui
