#pragma once

#include <QList>
#include <QString>

class QWidget;

// Every question of the program is a Yes/No box with the question icon and every notice an OK
// box with the warning icon, each preceded by the attention beep. Callers never build a
// QMessageBox themselves, so a test can answer every box from a script and read its text.
namespace ui {

inline const QString kProgramCaption = QStringLiteral("KRN DXP");

// Which button Enter (or a stray Space on the focused button) takes. A question whose Yes
// leaves the output running unattended or drops the link defaults to No.
enum class AskDefault { Yes, No };

// True only when the user picks Yes; closing the box or pressing Escape is a No.
bool Ask(QWidget *parent, const QString &text, const QString &caption, AskDefault byDefault = AskDefault::Yes);
void Notice(QWidget *parent, const QString &text, const QString &caption = kProgramCaption);

namespace detail { struct ScriptState; }

// While a DialogScript object is alive, Ask, Notice and the file, print, password, technician,
// disclaimer and link helpers show no window: they record what would have been shown and take
// their answers from the script, each kind from its own queue, in the order given. With no
// answer left, Ask answers No, file and print dialogs are cancelled, password and technician
// dialogs end without OK and the disclaimer is not accepted. Scripts nest: the newest one
// answers until it is destroyed. GUI thread only.
class DialogScript
{
public:
    DialogScript();
    ~DialogScript();
    DialogScript(const DialogScript &) = delete;
    DialogScript &operator=(const DialogScript &) = delete;

    void answerAsk(bool yes);
    void answerFile(const QString &path); // empty = cancel
    void answerPassword(bool ok, const QString &text);
    void answerPrinter(bool ok);
    // The technician access dialog: OK or not, the user name typed, and the password field
    // as left by the user (the dialog pre-fills it; the one-argument form keeps that).
    void answerTechnician(bool ok, const QString &user);
    void answerTechnician(bool ok, const QString &user, const QString &password);
    // The disclaimer: true = "I accept" and OK.
    void answerAccept(bool accept);

    // kind: "ask", "notice", "open", "save", "password", "print", "technician", "accept",
    // "url", "folder". For file dialogs the text is the filter as the caller gave it; for "url" it is
    // the address that would have been opened. defaultNo: a question whose default button
    // is No.
    struct Shown { QString kind; QString caption; QString text; bool defaultNo = false; };
    QList<Shown> shown() const;
    void clear(); // forgets what was shown (answers not yet used stay)
    int unusedAnswers() const;

private:
    detail::ScriptState *m_state;
    detail::ScriptState *m_previous;
};

} // namespace ui
