/*
 * Tests the password prompts and the technician access rule. TPasswordForm and TPsw are checked by
 * their named child widgets. AskPassword and AskTechnicianAccess run either as real modal dialogs,
 * answered from inside their exec() loop through testing::whenModal, or under a DialogScript that
 * supplies queued answers and records each dialog asked for. Technician access persists across
 * calls, so init sets it back to −1 before every test. cleanup fails any test whose modal window
 * had to be closed by force.
 */
#include "MessageBoxes.h"
#include "ModalHelper.h"
#include "TPasswordForm.h"
#include "TPsw.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>

using ui::DialogScript;

namespace {
// QLineEdit does not expose its mask character, so the edit's style is asked for it; the int code
// point is turned into a QChar.
QChar passwordChar(QLineEdit *edit)
{
    return QChar(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit));
}
}

class TestAccess : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        testing::modalForcedClosed() = false;
        // Any value set by an earlier test would otherwise make AskTechnicianAccess skip asking;
        // −1 makes the next call ask.
        SetTechnicianAccess(-1);
    }
    void cleanup() { QVERIFY(!testing::modalForcedClosed()); }

    void passwordFormControls()
    {
        // The object names looked up here are what both the tests and the answering callbacks rely
        // on.
        TPasswordForm form;
        auto *label = form.findChild<QLabel *>(QStringLiteral("Label"));
        auto *edit = form.findChild<QLineEdit *>(QStringLiteral("PasswordEdit"));
        auto *ok = form.findChild<QPushButton *>(QStringLiteral("OkBtn"));
        auto *cancel = form.findChild<QPushButton *>(QStringLiteral("CancelBtn"));
        QVERIFY(label && edit && ok && cancel);
        QCOMPARE(form.windowTitle(), QStringLiteral("Lock DXP"));
        QVERIFY(label->wordWrap());
        QVERIFY(label->alignment() & Qt::AlignHCenter);
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        QCOMPARE(passwordChar(edit), QLatin1Char('*'));
        QCOMPARE(edit->toolTip(), QStringLiteral("Enter password"));
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QVERIFY(ok->isDefault());
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    }

    // The real dialog: caption and prompt as asked, an empty box with the focus, and what the
    // user typed comes back with OK (also by Enter) but counts for nothing with Cancel.
    void askPasswordDialog_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("how"); // 0 OK button, 1 Enter, 2 Cancel button, 3 Escape
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK with text") << "s3cret Word" << 0 << true;
        QTest::newRow("Enter with text") << "abc" << 1 << true;
        QTest::newRow("OK empty") << "" << 0 << true;
        QTest::newRow("Cancel") << "abc" << 2 << false;
        QTest::newRow("Escape") << "abc" << 3 << false;
    }
    void askPasswordDialog()
    {
        QFETCH(QString, typed);
        QFETCH(int, how);
        QFETCH(bool, ok);
        QString caption, prompt, before;
        bool focused = false;
        // Returning early leaves the window unanswered. whenModal then closes it by force after
        // three seconds, and cleanup fails the test.
        testing::whenModal([&](QWidget *w) {
            auto *edit = w->findChild<QLineEdit *>(QStringLiteral("PasswordEdit"));
            if (!edit)
                return;
            caption = w->windowTitle();
            prompt = w->findChild<QLabel *>(QStringLiteral("Label"))->text();
            // These values are read before anything is typed, so they show the dialog's starting
            // state: an empty box even though the caller's string holds "stale".
            before = edit->text();
            focused = w->focusWidget() == edit;
            QTest::keyClicks(edit, typed);
            if (how == 0)
                w->findChild<QPushButton *>(QStringLiteral("OkBtn"))->click();
            else if (how == 2)
                w->findChild<QPushButton *>(QStringLiteral("CancelBtn"))->click();
            else
                QTest::keyClick(edit, how == 1 ? Qt::Key_Return : Qt::Key_Escape);
        });
        // Starting from "stale" shows that OK overwrites the string, even with an empty entry.
        // After a cancel the string is not checked.
        QString text = QStringLiteral("stale");
        // AskPassword blocks in the dialog's exec() while whenModal's timer answers from inside
        // that loop. Only OK, by button or Enter, returns true.
        QCOMPARE(AskPassword(nullptr, QStringLiteral("Unlock DXP"), QStringLiteral("Enter password and click OK"), &text), ok);
        QCOMPARE(caption, QStringLiteral("Unlock DXP"));
        QCOMPARE(prompt, QStringLiteral("Enter password and click OK"));
        QCOMPARE(before, QString());
        QVERIFY(focused);
        if (ok)
            QCOMPARE(text, typed);
    }

    void askPasswordScripted()
    {
        DialogScript script;
        script.answerPassword(true, QStringLiteral("pw"));
        QString text;
        QVERIFY(AskPassword(nullptr, QStringLiteral("Lock DXP"), QStringLiteral("prompt"), &text));
        QCOMPARE(text, QStringLiteral("pw"));
        // The only queued answer was used by the first call, so this one is taken as cancelled but
        // still recorded as the second shown dialog.
        QVERIFY(!AskPassword(nullptr, QStringLiteral("Unlock DXP"), QStringLiteral("again"), &text)); // none left: cancelled
        QCOMPARE(script.shown().size(), 2);
        QCOMPARE(script.shown()[1].kind, QStringLiteral("password"));
        QCOMPARE(script.shown()[1].caption, QStringLiteral("Unlock DXP"));
        QCOMPARE(script.shown()[1].text, QStringLiteral("again"));
    }

    void pswControls()
    {
        TPsw dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("  Password"));
        // Only minimising from the border: no close box, no Cancel button.
        QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(dialog.windowFlags() & Qt::WindowMinimizeButtonHint);
        // The single push button is the OK button, so there is no Cancel.
        QCOMPARE(dialog.findChildren<QPushButton *>().size(), 1);
        auto *banner = dialog.findChild<QLabel *>(QStringLiteral("Banner"));
        QVERIFY(banner);
        QCOMPARE(banner->text(), QStringLiteral("Enter Username and Password to have access to certain functions"));
        QCOMPARE(banner->palette().color(QPalette::WindowText), QColor(Qt::red));
        auto *passwd = dialog.findChild<QLineEdit *>(QStringLiteral("Passwd"));
        QVERIFY(passwd && dialog.findChild<QLineEdit *>(QStringLiteral("User")));
        QCOMPARE(passwd->echoMode(), QLineEdit::Password);
        QCOMPARE(passwordChar(passwd), QLatin1Char('*'));
    }

    // OK decides the access from what stands in the two boxes; the password is pre-filled.
    void pswOk_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password"); // null = leave the pre-filled text
        QTest::addColumn<int>("access");
        // Only the exact user name gives access 1: case matters and a trailing blank breaks it.
        // Retyping the pre-filled password counts like leaving it, while any other password gives
        // 0.
        QTest::newRow("user typed, password pre-filled") << "wotr" << QString() << 1;
        QTest::newRow("wrong user") << "admin" << QString() << 0;
        QTest::newRow("empty user") << "" << QString() << 0;
        QTest::newRow("case matters") << "Wotr" << QString() << 0;
        QTest::newRow("blank after the name") << "wotr " << QString() << 0;
        QTest::newRow("password changed") << "wotr" << "865" << 0;
        QTest::newRow("password retyped") << "wotr" << "864" << 1;
    }
    void pswOk()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, access);
        TPsw dialog;
        QTest::keyClicks(dialog.findChild<QLineEdit *>(QStringLiteral("User")), user);
        // A null QString, not merely an empty one, means the pre-filled password stays; otherwise
        // the box is cleared before typing.
        if (!password.isNull()) {
            auto *passwd = dialog.findChild<QLineEdit *>(QStringLiteral("Passwd"));
            passwd->clear();
            QTest::keyClicks(passwd, password);
        }
        dialog.findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
        QCOMPARE(TechnicianAccess(), access);
        // OK always ends the dialog as Accepted; a wrong name or password shows only in the access
        // value 0.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // Asked once: the first OK fixes the access for the rest of the run; a dialog ended
    // without OK leaves it to be asked again.
    void askTechnicianOnce()
    {
        DialogScript script;
        QCOMPARE(AskTechnicianAccess(nullptr), -1); // no answer: ended without OK
        script.answerTechnician(false, QStringLiteral("wotr"));
        QCOMPARE(AskTechnicianAccess(nullptr), -1);
        script.answerTechnician(true, QStringLiteral("guest"));
        // The "guest" answer fixes access at 0, so the next queued answer is never consumed. That
        // gives one unused answer and three shown dialogs: the unanswered one, the false one and
        // this one.
        QCOMPARE(AskTechnicianAccess(nullptr), 0);
        script.answerTechnician(true, QStringLiteral("wotr"));
        QCOMPARE(AskTechnicianAccess(nullptr), 0); // not asked again
        QCOMPARE(script.unusedAnswers(), 1);
        QCOMPARE(script.shown().size(), 3);
        QCOMPARE(script.shown()[0].kind, QStringLiteral("technician"));
        QCOMPARE(script.shown()[0].caption, QStringLiteral("  Password"));
        script.clear();

        SetTechnicianAccess(-1);
        // Resetting to −1 makes the call ask again. It returns 1 with no answer queued since
        // clear().
        QCOMPARE(AskTechnicianAccess(nullptr), 1);
        SetTechnicianAccess(-1);
        // A third argument replaces the pre-filled password, and a different password gives 0 even
        // with the right user name.
        script.answerTechnician(true, QStringLiteral("wotr"), QStringLiteral("000"));
        QCOMPARE(AskTechnicianAccess(nullptr), 0);
    }

    void askTechnicianDialog()
    {
        bool centred = false;
        testing::whenModal([&](QWidget *w) {
            auto *user = w->findChild<QLineEdit *>(QStringLiteral("User"));
            if (!user)
                return;
            // The window counts as centred when its frame centre lies within 2 pixels (Manhattan
            // distance) of the available screen area's centre, which allows for rounding.
            centred = (w->frameGeometry().center() - w->screen()->availableGeometry().center()).manhattanLength() <= 2;
            QTest::keyClicks(user, QStringLiteral("wotr"));
            // Return takes the default OK with the password still pre-filled, so the call gives
            // access 1.
            QTest::keyClick(user, Qt::Key_Return);
        });
        QCOMPARE(AskTechnicianAccess(nullptr), 1);
        QVERIFY(centred);
    }
};

// QTEST_MAIN builds a full QApplication because real dialogs are shown.
QTEST_MAIN(TestAccess)
#include "tst_access.moc"
