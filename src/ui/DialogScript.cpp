/*
 * While a DialogScript is alive, ActiveScript returns its state, and dialog helpers such as those
 * in FileDialogs.cpp record what they would show and take the next queued answer instead of
 * opening a window. Each script remembers the one that was active before it, so scripts can nest
 * and the outer one becomes active again when the inner one ends.
 */
#include "MessageBoxes.h"
#include "ScriptHooks.h"

#include <QtDebug>

namespace ui {

namespace {
detail::ScriptState *g_active = nullptr;
}

detail::ScriptState *detail::ActiveScript()
{
    return g_active;
}

DialogScript::DialogScript()
    : m_state(new detail::ScriptState), m_previous(g_active)
{
    // The newest script wins: every helper call from here on uses this state until the destructor
    // hands control back.
    g_active = m_state;
}

DialogScript::~DialogScript()
{
    // Scripts are stack objects of a test; restoring the previous one keeps nesting sound.
    if (g_active == m_state)
        g_active = m_previous;
    // Answers still queued at the end mean the test expected a dialog that never came, so this
    // warns instead of passing silently.
    if (const int left = unusedAnswers())
        qWarning("DialogScript: %d scripted answer(s) were never used", left);
    delete m_state;
}

void DialogScript::answerAsk(bool yes) { m_state->asks.enqueue(yes); }
void DialogScript::answerFile(const QString &path) { m_state->files.enqueue(path); }
void DialogScript::answerPassword(bool ok, const QString &text) { m_state->passwords.enqueue({ok, text}); }
void DialogScript::answerPrinter(bool ok) { m_state->printers.enqueue(ok); }
void DialogScript::answerTechnician(bool ok, const QString &user) { m_state->technicians.enqueue({ok, user, std::nullopt}); }
void DialogScript::answerTechnician(bool ok, const QString &user, const QString &password)
{
    m_state->technicians.enqueue({ok, user, password});
}
void DialogScript::answerAccept(bool accept) { m_state->accepts.enqueue(accept); }

QList<DialogScript::Shown> DialogScript::shown() const { return m_state->shown; }
void DialogScript::clear() { m_state->shown.clear(); }

// Sums all six answer queues; the record of shown dialogs is not counted, so clear() does not
// change the result.
int DialogScript::unusedAnswers() const
{
    const auto &s = *m_state;
    return int(s.asks.size() + s.files.size() + s.passwords.size() + s.printers.size()
               + s.technicians.size() + s.accepts.size());
}

} // namespace ui
