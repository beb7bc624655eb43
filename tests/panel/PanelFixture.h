#pragma once
// A panel on the test's screen (offscreen) with a simulated unit on a real pty behind it, and
// a dialog script that answers every box the panel would show.
#include "CDXP.h"
#include "CDevice.h"
#include "MessageBoxes.h"
#include "SettingsStore.h"
#include "SimSerialServer.h"
#include "TConnectBarFrame.h"
#include "TMainForm.h"
#include "TSettingsForm.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <memory>
#include <mutex>

// Tests keep to Qt's test folders and never touch the user's own stored settings; each test
// program has a folder of its own, since ctest runs programs side by side.
inline void useTestSettings()
{
    QStandardPaths::setTestModeEnabled(true);
    static const bool placed = [] {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                               + QLatin1Char('/') + QCoreApplication::applicationName());
        return true;
    }();
    (void)placed;
}

inline void forgetStoredSettings()
{
    useTestSettings();
    QSettings(QLatin1String(kSettingsOrganisation), QLatin1String(kSettingsApplication)).clear();
}

struct Panel {
    ui::DialogScript script;
    std::unique_ptr<SimSerialServer> sim;
    std::unique_ptr<TMainForm> main;
    QList<QByteArray> sent; // every request packet the panel wrote, in order
    std::mutex sentMutex;   // the link thread writes, the test reads
    std::atomic<int> framesSent{0};

    explicit Panel(SimConfig config = {})
    {
        useTestSettings();
        sim = std::make_unique<SimSerialServer>(config);
        QString error;
        if (!sim->start({}, &error))
            qFatal("simulator: %s", qPrintable(error));
        main = std::make_unique<TMainForm>();
        main->show(); // start-up runs here
        main->Device().SetTraceObserver([this](const LinkTraceEvent& e) {
            if (e.direction == LinkTraceEvent::Direction::Sent && e.bytes.size() > 1) {
                std::lock_guard lock(sentMutex);
                sent << e.bytes;
                ++framesSent;
            }
        });
    }
    ~Panel()
    {
        main->ReadTimer->stop();
        closePort(); // no questions on the way out
        main->Session().Locked = false;
        main->close();
    }
    CDXP& session() { return main->Session(); }
    // Closes the port behind the session's back (a pulled cable, as the panel sees it), on
    // the link thread that opened it.
    void closePort()
    {
        session().OnLink([this] { return device().Close(); });
    }
    CDevice& device() { return main->Device(); }
    void connect()
    {
        main->Settings->Timeout = 100;
        main->ConnectBar->SetPortText(sim->portPath());
        session().ConnectSerial(sim->portPath(), true);
    }
    // Connects, then stops the read timer and forgets what the set-up sent and showed, so a
    // test sees only what it causes itself. False when no unit answered.
    bool connectQuietly()
    {
        connect();
        main->ReadTimer->stop();
        takeSent();
        script.clear();
        return device().IsOpen();
    }
    // Commands (and their data) the panel sent since the last call.
    QList<QByteArray> takeSent()
    {
        QList<QByteArray> out;
        std::lock_guard lock(sentMutex);
        for (const QByteArray& frame : sent)
            out << frame.mid(1, 1) + frame.mid((frame[0] & 7) == 7 ? 3 : 2, frame.size() - ((frame[0] & 7) == 7 ? 4 : 3));
        sent.clear();
        return out;
    }
    QStringList shownTexts() const
    {
        QStringList out;
        for (const auto& s : script.shown())
            out << s.kind + QLatin1Char('|') + s.caption + QLatin1Char('|') + s.text;
        return out;
    }
};
