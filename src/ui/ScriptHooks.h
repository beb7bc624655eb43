#pragma once

// Internal to the ui library: what the dialog helpers use to consult the active DialogScript.

#include "MessageBoxes.h"

#include <QQueue>

#include <optional>

namespace ui::detail {

struct PasswordAnswer { bool ok; QString text; };
struct TechnicianAnswer { bool ok; QString user; std::optional<QString> password; };

struct ScriptState
{
    QList<DialogScript::Shown> shown;
    QQueue<bool> asks;
    QQueue<QString> files;
    QQueue<PasswordAnswer> passwords;
    QQueue<bool> printers;
    QQueue<TechnicianAnswer> technicians;
    QQueue<bool> accepts;

    void record(const QString &kind, const QString &caption, const QString &text, bool defaultNo = false)
    {
        DialogScript::Shown s;
        s.kind = kind;
        s.caption = caption;
        s.text = text;
        s.defaultNo = defaultNo;
        shown.append(s);
    }
    template <typename T>
    static std::optional<T> take(QQueue<T> &queue)
    {
        if (queue.isEmpty())
            return std::nullopt;
        return queue.dequeue();
    }
};

// The script answering now, or nullptr when real windows are shown.
ScriptState *ActiveScript();

} // namespace ui::detail
