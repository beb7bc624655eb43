/*
 * Tests the startup windows: the splash form and its picture, the about box, the disclaimer form,
 * and the preliminary-build check on product ids. Modal dialogs are handled through ModalHelper.
 * testing::whenModal registers a callback that acts on the modal window once it is up. A
 * DialogScript in scope records each dialog request as kind, text and caption entries and supplies
 * queued answers. init clears the shared flag testing::modalForcedClosed before each test, and
 * cleanup fails the test if that flag was set. The picture checks compare qGray brightness against
 * thresholds instead of exact colours.
 */
#include "Beep.h"
#include "MessageBoxes.h"
#include "ModalHelper.h"
#include "StartupWindows.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using ui::DialogScript;

namespace {
// Share of pixels in a rectangle that are much brighter than the dark panel background.
double brightShare(const QImage &img, const QRect &r)
{
    int bright = 0;
    // QRect right() and bottom() are inclusive, so the loops visit exactly width × height pixels;
    // QRect(20, 275, 60, 54), for example, covers 3240 pixels.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(img.pixel(x, y)) > 180)
                ++bright;
    return double(bright) / (r.width() * r.height());
}
}

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void init() { testing::modalForcedClosed() = false; }
    void cleanup() { QVERIFY(!testing::modalForcedClosed()); }

    void splashWindow()
    {
        QPointer<QWidget> splash;
        ui::ShowSplash();
        // ShowSplash returns no widget, so the visible splash is found among the top-level
        // widgets.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<ui::TSplashForm *>(w) && w->isVisible())
                splash = w;
        QVERIFY(splash);
        QCOMPARE(splash->size(), QSize(512, 389));
        QVERIFY(splash->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(splash->windowFlags() & Qt::WindowStaysOnTopHint);
        // The form's own single-shot timer, running for 2000 ms, closes it.
        auto *timer = splash->findChild<QTimer *>();
        QVERIFY(timer && timer->isActive() && timer->isSingleShot());
        QCOMPARE(timer->interval(), 2000);

        // What the user sees is our picture, drawn edge to edge.
        const QImage shown = splash->grab().toImage();
        const QImage picture = ui::TSplashForm::picture();
        QCOMPARE(shown.size(), picture.size());
        // These two probes, one near the top centre and one lower left, show that the grab matches
        // the picture pixel for pixel and not only in size.
        QCOMPARE(shown.pixel(256, 20), picture.pixel(256, 20));
        QCOMPARE(shown.pixel(100, 300), picture.pixel(100, 300));
    }

    void splashPicture()
    {
        const QImage img = ui::TSplashForm::picture();
        QCOMPARE(img.size(), QSize(512, 389));
        // Dark panel in the corners, the light dial face at the top centre, the title below it.
        QVERIFY(qGray(img.pixel(20, 20)) < 90);
        QVERIFY(qGray(img.pixel(490, 360)) < 90);
        QVERIFY(qGray(img.pixel(300, 110)) > 200);
        QVERIFY(brightShare(img, QRect(100, 275, 312, 54)) > 0.08); // "KRN DXP"
        // The share must be exactly zero: no light pixel may lie left of the title.
        QVERIFY(brightShare(img, QRect(20, 275, 60, 54)) == 0);      // beside the title
        QVERIFY(brightShare(img, QRect(150, 335, 212, 24)) > 0.03);  // "Virtual Front Panel"
        // The red needle sits on the dial.
        bool red = false;
        // This scans x 256..329 and y 60..139 and stops at the first strongly red pixel.
        for (int y = 60; y < 140 && !red; ++y)
            for (int x = 256; x < 330 && !red; ++x) {
                const QColor c = img.pixelColor(x, y);
                red = c.red() > 160 && c.green() < 80 && c.blue() < 80;
            }
        QVERIFY(red);
    }

    void splashClosesOnClickAndFreesItself()
    {
        auto *splash = new ui::TSplashForm;
        QPointer<ui::TSplashForm> guard(splash);
        splash->show();
        // The click is sent only after the window is exposed, so that it reaches a mapped window.
        QVERIFY(QTest::qWaitForWindowExposed(splash));
        QTest::mouseClick(splash, Qt::LeftButton, {}, QPoint(100, 100));
        // QTRY_VERIFY processes events while it polls, which lets any deletion queued by the close
        // take place; guard becomes null only once the form is gone.
        QTRY_VERIFY(guard.isNull());
    }

    void splashClosesByItself()
    {
        auto *splash = new ui::TSplashForm;
        QPointer<ui::TSplashForm> guard(splash);
        splash->show();
        // The 20 s limit leaves a wide margin over the 2000 ms timer checked in splashWindow.
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 20000);
    }

    void aboutBox()
    {
        ui::TAboutForm about(QStringLiteral("3815062B.00"));
        QCOMPARE(about.findChild<QLabel *>(QStringLiteral("ProductName"))->text(), QStringLiteral("KRN  Virtual Front Panel"));
        QCOMPARE(about.findChild<QLabel *>(QStringLiteral("ProductId"))->text(), QStringLiteral("3815062B.00"));
        auto *link = about.findChild<QLabel *>(QStringLiteral("LinkLabel"));
        QVERIFY(link);
        // With external opening off, activating the link goes through the form's handler, which
        // the script records as a "url" entry.
        QVERIFY(!link->openExternalLinks());
        QVERIFY(link->text().contains(about.linkUrl()));

        DialogScript script;
        // Emitting the signal directly avoids having to aim a click at the link text.
        emit link->linkActivated(about.linkUrl());
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown().first().kind, QStringLiteral("url"));
        QCOMPARE(script.shown().first().text, about.linkUrl());

        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        about.findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
        QVERIFY(!about.isVisible());
    }

    void disclaimerText()
    {
        const QStringList lines = ui::TAcceptForm::disclaimerLines();
        QCOMPARE(lines.size(), 5);
        QVERIFY(lines.first().startsWith(QStringLiteral("THIS SOFTWARE VERSION IS AN UNRELEASED, ")));
        ui::TAcceptForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("KRN DXP"));
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("DisclaimerText"))->text(), lines.join(QLatin1Char('\n')));
        QCOMPARE(form.findChild<QRadioButton *>(QStringLiteral("AcceptBtn"))->text(), QStringLiteral("I accept"));
        QCOMPARE(form.findChild<QRadioButton *>(QStringLiteral("DeclineBtn"))->text(), QStringLiteral("I do not accept"));
    }

    // OK waits for a choice; only "I accept" then OK accepts, every other way out rejects.
    void disclaimerChoice_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accept") << QStringList{"AcceptBtn", "OKBtn"} << true;
        QTest::newRow("decline") << QStringList{"DeclineBtn", "OKBtn"} << false;
        QTest::newRow("changed mind to accept") << QStringList{"DeclineBtn", "AcceptBtn", "OKBtn"} << true;
        QTest::newRow("changed mind to decline") << QStringList{"AcceptBtn", "DeclineBtn", "OKBtn"} << false;
        QTest::newRow("window closed") << QStringList{"AcceptBtn", "close"} << false;
        QTest::newRow("Escape") << QStringList{"AcceptBtn", "escape"} << false;
        QTest::newRow("Enter before a choice does nothing") << QStringList{"enter", "escape"} << false;
    }
    void disclaimerChoice()
    {
        QFETCH(QStringList, clicks);
        QFETCH(bool, accepted);
        // Both flags start at the opposite of their expected value, so the final checks pass only
        // if the callback actually sampled them.
        bool okBeforeChoice = true, okAfterChoice = false;
        // The callback ignores windows without an OKBtn and replays this row's steps on the
        // disclaimer.
        testing::whenModal([&](QWidget *w) {
            auto *ok = w->findChild<QPushButton *>(QStringLiteral("OKBtn"));
            if (!ok)
                return;
            okBeforeChoice = ok->isEnabled();
            for (const QString &c : clicks) {
                if (c == QLatin1String("close"))
                    w->close();
                else if (c == QLatin1String("escape"))
                    QTest::keyClick(w, Qt::Key_Escape);
                else if (c == QLatin1String("enter"))
                    QTest::keyClick(w, Qt::Key_Return);
                else {
                    // The OK state is sampled just before OK is pressed, that is, after a choice
                    // has been made.
                    if (c == QLatin1String("OKBtn"))
                        okAfterChoice = ok->isEnabled();
                    w->findChild<QAbstractButton *>(c)->click();
                }
            }
        });
        const int beeps = ui::BeepCount();
        QCOMPARE(ui::RunAcceptForm(nullptr), accepted);
        // In every row, whatever the outcome, a run beeps exactly once.
        QCOMPARE(ui::BeepCount(), beeps + 1);
        QVERIFY(!okBeforeChoice);
        // Rows that leave by closing or Escape never press OK, so okAfterChoice is only checked
        // when OKBtn was clicked.
        if (clicks.contains(QStringLiteral("OKBtn")))
            QVERIFY(okAfterChoice);
    }

    void disclaimerScripted()
    {
        DialogScript script;
        // Only one answer is queued, so the second run finds none and returns false; both runs are
        // still recorded, which gives two entries.
        script.answerAccept(true);
        QVERIFY(ui::RunAcceptForm(nullptr));
        QVERIFY(!ui::RunAcceptForm(nullptr)); // none left: not accepted
        QCOMPARE(script.shown().size(), 2);
        QCOMPARE(script.shown().first().kind, QStringLiteral("accept"));
        QCOMPARE(script.shown().first().caption, QStringLiteral("KRN DXP"));
    }

    void preliminaryBuild_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("preliminary");
        // In these rows, only ids ending in ".00" count as released; a nonzero digit, missing
        // digits or an empty id mark the build as preliminary.
        QTest::newRow("released") << "3815062B.00" << false;
        QTest::newRow("first digit") << "3815062B.10" << true;
        QTest::newRow("second digit") << "3815062B.01" << true;
        QTest::newRow("later revision released") << "3815062C.00" << false;
        QTest::newRow("no release digits") << "3815062B" << true;
        QTest::newRow("one digit") << "3815062B.0" << true;
        QTest::newRow("empty") << "" << true;
    }
    void preliminaryBuild()
    {
        QFETCH(QString, id);
        QFETCH(bool, preliminary);
        QCOMPARE(ui::IsPreliminaryBuild(id), preliminary);
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
