/*
 * Tests the ui helpers for message boxes, file and printer dialogs, shell opening and the beep.
 * While a DialogScript is alive, the helpers take their answers from its per-kind queues instead
 * of showing windows. The script records each request's kind, caption and text, and scripts nest,
 * with the newest one answering. The real QMessageBox paths are answered from inside their exec()
 * loop through testing::whenModal. The pure helpers for filter text, default extensions and tone
 * samples are checked directly. init and cleanup fail a test whose window had to be closed by
 * force.
 */
#include "Beep.h"
#include "FileDialogs.h"
#include "MessageBoxes.h"
#include "ModalHelper.h"
#include "Shell.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <cmath>

using ui::DialogScript;

class TestDialogs : public QObject
{
    Q_OBJECT
private slots:
    void init() { testing::modalForcedClosed() = false; }
    void cleanup() { QVERIFY(!testing::modalForcedClosed()); }

    // Scripted answers come back per kind in the order given, defaults once they run out, and
    // every box beeps first.
    void scriptedAnswers()
    {
        DialogScript script;
        script.answerAsk(true);
        script.answerAsk(false);
        script.answerFile(QStringLiteral("/tmp/a.dxp"));
        const int beeps = ui::BeepCount();

        QVERIFY(ui::Ask(nullptr, QStringLiteral("Disconnect ?"), QStringLiteral("Disconnect")));
        ui::Notice(nullptr, QStringLiteral("Wrong password"));
        QVERIFY(!ui::Ask(nullptr, QStringLiteral("Second"), QStringLiteral("Connect")));
        // Both queued Ask answers are used, so this question gets the default false, yet it still
        // beeps and is recorded.
        QVERIFY(!ui::Ask(nullptr, QStringLiteral("No answer left"), QStringLiteral("Connect")));
        QCOMPARE(ui::OpenFileName(nullptr, QStringLiteral("Load settings"), QStringLiteral("Settings files (*.dxp)|*.dxp"), QStringLiteral("dxp")),
                 QStringLiteral("/tmp/a.dxp"));
        // The single file answer was taken by OpenFileName, so SaveFileName, which draws from the
        // same file queue, gets an empty name.
        QCOMPARE(ui::SaveFileName(nullptr, QStringLiteral("Save settings"), QString(), QStringLiteral("dxp")), QString());
        QPrinter printer;
        // No printer answer is queued yet, so the choice fails until answerPrinter(true) supplies
        // one.
        QVERIFY(!ui::ChoosePrinter(nullptr, &printer));
        script.answerPrinter(true);
        QVERIFY(ui::ChoosePrinter(nullptr, &printer));

        QCOMPARE(ui::BeepCount() - beeps, 4); // the three questions and the notice; no dialog beeps
        QCOMPARE(script.unusedAnswers(), 0);

        const auto shown = script.shown();
        // Eight entries come from ask, notice, ask, ask, open, save, print, print. A request is
        // recorded whether or not an answer was left for it.
        QCOMPARE(shown.size(), 8);
        QCOMPARE(shown[0].kind, QStringLiteral("ask"));
        QCOMPARE(shown[0].caption, QStringLiteral("Disconnect"));
        QCOMPARE(shown[0].text, QStringLiteral("Disconnect ?"));
        QCOMPARE(shown[1].kind, QStringLiteral("notice"));
        // Notice takes no caption argument and is recorded with its own fixed caption.
        QCOMPARE(shown[1].caption, QStringLiteral("KRN DXP"));
        QCOMPARE(shown[1].text, QStringLiteral("Wrong password"));
        QCOMPARE(shown[4].kind, QStringLiteral("open"));
        QCOMPARE(shown[4].caption, QStringLiteral("Load settings"));
        // For file dialogs the recorded text is the filter exactly as passed, still in pipe form.
        QCOMPARE(shown[4].text, QStringLiteral("Settings files (*.dxp)|*.dxp"));
        QCOMPARE(shown[5].kind, QStringLiteral("save"));
        QCOMPARE(shown[6].kind, QStringLiteral("print"));

        script.clear();
        QVERIFY(script.shown().isEmpty());
    }

    void nestedScripts()
    {
        DialogScript outer;
        outer.answerAsk(true);
        {
            DialogScript inner;
            // The inner script has no answer, so Ask is false although the outer script holds one.
            // That answer stays untouched for the call after the inner script ends.
            QVERIFY(!ui::Ask(nullptr, QStringLiteral("inner"), QStringLiteral("c")));
            QCOMPARE(inner.shown().size(), 1);
        }
        QVERIFY(ui::Ask(nullptr, QStringLiteral("outer"), QStringLiteral("c")));
        QCOMPARE(outer.shown().size(), 1);
        QCOMPARE(outer.shown().first().text, QStringLiteral("outer"));
    }

    void shellOpenIsRecorded()
    {
        DialogScript script;
        // Under a script the shell open returns true and is recorded as kind "url" with the URL's
        // string form.
        QVERIFY(ui::OpenWithShell(QUrl::fromLocalFile(QStringLiteral("/opt/krn/Readme.txt"))));
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown().first().kind, QStringLiteral("url"));
        QCOMPARE(script.shown().first().text, QStringLiteral("file:///opt/krn/Readme.txt"));
    }

    // The real boxes: question icon with Yes/No, warning icon with OK, and only Yes is a yes.
    void realQuestion_data()
    {
        QTest::addColumn<int>("how"); // 0 Yes, 1 No, 2 Escape, 3 Enter on the default, 4 Space on the focused button
        QTest::addColumn<bool>("defaultNo");
        QTest::addColumn<bool>("result");
        QTest::newRow("Yes") << 0 << false << true;
        QTest::newRow("No") << 1 << false << false;
        QTest::newRow("Escape") << 2 << false << false;
        QTest::newRow("Enter takes the default Yes") << 3 << false << true;
        // With AskDefault::No, Enter and Space both land on No, so No must be both the default and
        // the focused button; a click on Yes still counts as yes.
        QTest::newRow("risky: Yes still counts") << 0 << true << true;
        QTest::newRow("risky: Enter takes No") << 3 << true << false;
        QTest::newRow("risky: Space takes No") << 4 << true << false;
        QTest::newRow("risky: Escape") << 2 << true << false;
    }
    void realQuestion()
    {
        QFETCH(int, how);
        QFETCH(bool, defaultNo);
        QFETCH(bool, result);
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        QString text, caption;
        testing::whenModal([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (!box)
                return;
            icon = box->icon();
            buttons = box->standardButtons();
            text = box->text();
            caption = box->windowTitle();
            if (how == 0)
                box->button(QMessageBox::Yes)->click();
            else if (how == 1)
                box->button(QMessageBox::No)->click();
            else if (how == 4 && QApplication::focusWidget())
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            else if (how == 4)
                box->button(QMessageBox::Yes)->click(); // nothing focused: fail the row
            else
                QTest::keyClick(box, how == 2 ? Qt::Key_Escape : Qt::Key_Return);
        });
        // The count is taken just before the call, so exactly one beep must come from each real
        // box.
        const int beeps = ui::BeepCount();
        QCOMPARE(ui::Ask(nullptr, QStringLiteral("DXP is locked. Close DXP anyway?"), QStringLiteral("Close DXP"),
                         defaultNo ? ui::AskDefault::No : ui::AskDefault::Yes),
                 result);
        QCOMPARE(ui::BeepCount(), beeps + 1);
        QCOMPARE(icon, QMessageBox::Question);
        QCOMPARE(buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(text, QStringLiteral("DXP is locked. Close DXP anyway?"));
        QCOMPARE(caption, QStringLiteral("Close DXP"));
    }

    void realNotice()
    {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        QString caption;
        testing::whenModal([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (!box)
                return;
            icon = box->icon();
            buttons = box->standardButtons();
            caption = box->windowTitle();
            box->button(QMessageBox::Ok)->click();
        });
        const int beeps = ui::BeepCount();
        ui::Notice(nullptr, QStringLiteral("Wrong password"));
        QCOMPARE(ui::BeepCount(), beeps + 1);
        QCOMPARE(icon, QMessageBox::Warning);
        // Ok is wrapped in StandardButtons so that QCOMPARE compares two values of the same type.
        QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(caption, QStringLiteral("KRN DXP"));
    }

    // Pipe pairs of description and patterns become Qt entries "Description (patterns)" joined by
    // ";;". Semicolons between patterns become spaces, "*.*" becomes "*", blanks are trimmed and a
    // missing pattern means "*". A description already ending in its own pattern list is not given
    // a second one, while an unrelated parenthesis is kept and the patterns are appended.
    void qtFilter_data()
    {
        QTest::addColumn<QString>("pipe");
        QTest::addColumn<QString>("qt");
        QTest::newRow("settings") << "Settings files (*.dxp)|*.dxp|All files (*.*)|*.*"
                                  << "Settings files (*.dxp);;All files (*)";
        QTest::newRow("description without patterns") << "Bitmap|*.bmp" << "Bitmap (*.bmp)";
        QTest::newRow("several patterns") << "Pictures (*.bmp;*.svg)|*.bmp;*.svg" << "Pictures (*.bmp *.svg)";
        QTest::newRow("blanks around patterns") << "Text | *.txt ; *.log " << "Text (*.txt *.log)";
        QTest::newRow("missing pattern means every file") << "Anything" << "Anything (*)";
        QTest::newRow("parentheses inside the description") << "Log (tab separated) files|*.txt"
                                                           << "Log (tab separated) files (*.txt)";
        QTest::newRow("empty") << "" << "";
    }
    void qtFilter()
    {
        QFETCH(QString, pipe);
        QFETCH(QString, qt);
        QCOMPARE(ui::QtFilter(pipe), qt);
    }

    // The extension is added only when the last path component has none. A leading dot in the
    // given extension is tolerated, a dot in a folder name is ignored, and a trailing dot counts
    // as no extension, giving "panel.dxp" rather than "panel..dxp". An empty extension or an empty
    // (cancelled) path is returned unchanged.
    void defaultExtension_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("result");
        QTest::newRow("added") << "/home/op/panel" << "dxp" << "/home/op/panel.dxp";
        QTest::newRow("added, dot given") << "/home/op/panel" << ".dxp" << "/home/op/panel.dxp";
        QTest::newRow("kept") << "/home/op/panel.dxp" << "dxp" << "/home/op/panel.dxp";
        QTest::newRow("other extension kept") << "/home/op/panel.ini" << "dxp" << "/home/op/panel.ini";
        QTest::newRow("dot in folder only") << "/home/op.v2/panel" << "dxp" << "/home/op.v2/panel.dxp";
        QTest::newRow("trailing dot") << "/home/op/panel." << "dxp" << "/home/op/panel.dxp";
        QTest::newRow("no default") << "/home/op/panel" << "" << "/home/op/panel";
        QTest::newRow("cancelled stays empty") << "" << "dxp" << "";
    }
    void defaultExtension()
    {
        QFETCH(QString, path);
        QFETCH(QString, ext);
        QFETCH(QString, result);
        QCOMPARE(ui::WithDefaultExtension(path, ext), result);
    }

    // The chosen name goes through the extension rule; when opening, a file that exists under
    // the name as typed is taken as it is.
    void chosenNamesGetTheExtension()
    {
        // README exists without an extension. Opening it returns the name unchanged, while saving
        // under it still appends ".dxp". The missing "panel" is opened as "panel.dxp".
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString plain = dir.filePath(QStringLiteral("README"));
        QFile f(plain);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();

        DialogScript script;
        script.answerFile(dir.filePath(QStringLiteral("panel")));
        script.answerFile(plain);
        script.answerFile(dir.filePath(QStringLiteral("new")));
        script.answerFile(plain);
        const QString filter = QStringLiteral("Settings files (*.dxp)|*.dxp");
        QCOMPARE(ui::OpenFileName(nullptr, QStringLiteral("Load"), filter, QStringLiteral("dxp")), dir.filePath(QStringLiteral("panel.dxp")));
        QCOMPARE(ui::OpenFileName(nullptr, QStringLiteral("Load"), filter, QStringLiteral("dxp")), plain);
        QCOMPARE(ui::SaveFileName(nullptr, QStringLiteral("Save"), filter, QStringLiteral("dxp")), dir.filePath(QStringLiteral("new.dxp")));
        QCOMPARE(ui::SaveFileName(nullptr, QStringLiteral("Save"), filter, QStringLiteral("dxp")), plain + QStringLiteral(".dxp"));
    }

    void toneSamples()
    {
        const int rate = 48000;
        const auto s = ui::ToneSamples(ui::kBeepFrequencyHz, ui::kBeepDurationMs, rate);
        // The sample count is rate × duration / 1000 in integer arithmetic.
        QCOMPARE(int(s.size()), rate * ui::kBeepDurationMs / 1000);
        // Sign changes count half-periods: 2200 Hz for 50 ms is 110 periods.
        int crossings = 0;
        int peak = 0;
        for (std::size_t i = 1; i < s.size(); ++i) {
            if ((s[i - 1] < 0) != (s[i] < 0))
                ++crossings;
            // Each sample is widened to int before std::abs, so the magnitude is taken in int.
            peak = std::max(peak, std::abs(int(s[i])));
        }
        // Twice the 110 periods gives 220 sign changes, and a margin of 2 allows the faded ends to
        // add or lose one.
        QVERIFY2(std::abs(crossings - 220) <= 2, qPrintable(QString::number(crossings)));
        QVERIFY(peak > 10000);  // audible
        QVERIFY(peak < 32767);  // not clipped
        // Soft ends: no click at the start or the end.
        QVERIFY(std::abs(int(s.front())) < 200);
        QVERIFY(std::abs(int(s.back())) < 200);
        // A zero duration or a zero sample rate gives no samples at all.
        QVERIFY(ui::ToneSamples(2200, 0, rate).empty());
        QVERIFY(ui::ToneSamples(2200, 50, 0).empty());
    }
};

// QTEST_MAIN builds a full QApplication because real message boxes and a QPrinter are used.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
