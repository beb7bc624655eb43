// Every program answers --help and --version with no display at all, with the one version
// number of the build; the panel closes in order on a stop signal.
#include "CDevice.h"
#include "Commands.h"
#include "KrnVersion.h"
#include "SimSerialServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <climits>
#include <csignal>
#include <optional>

namespace {
// As on a terminal over ssh or in a packaging script: no display of any kind.
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    return env;
}

struct Run {
    int exitCode = -1;
    bool crashed = false;
    QString out, err;
};

Run run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessEnvironment(withoutDisplay());
    p.start(program, args);
    Run r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        r.crashed = true;
        return r;
    }
    r.crashed = p.exitStatus() != QProcess::NormalExit;
    r.exitCode = p.exitCode();
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}
} // namespace

class TestPrograms : public QObject {
    Q_OBJECT
private slots:
    void helpAndVersionWithoutDisplay_data();
    void helpAndVersionWithoutDisplay();
    void stopSignalClosesThePanelInOrder_data();
    void stopSignalClosesThePanelInOrder();
    void installsIntoAPrefix();
    void windowPositionDoesNotCreepUnderAWindowManager();
};

void TestPrograms::helpAndVersionWithoutDisplay_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("name");
    const QList<QPair<QString, QString>> programs{
        {QStringLiteral(KRN_DXP_PATH), QStringLiteral("krn-dxp")},
        {QStringLiteral(KRN_SIM_PATH), QStringLiteral("krn-sim")},
        {QStringLiteral(KRN_CMD_PATH), QStringLiteral("krn-cmd")},
        {QStringLiteral(KRN_WIDGETS_PATH), QStringLiteral("krn-widgets")},
    };
    for (const auto& [path, name] : programs)
        QTest::newRow(qPrintable(name)) << path << name;
}

void TestPrograms::helpAndVersionWithoutDisplay()
{
    QFETCH(QString, program);
    QFETCH(QString, name);
    const Run help = run(program, {QStringLiteral("--help")});
    QVERIFY2(!help.crashed, qPrintable(help.err));
    QCOMPARE(help.exitCode, 0);
    QVERIFY2(help.out.contains(QStringLiteral("Usage")), qPrintable(help.out));
    QVERIFY2(help.out.contains(QStringLiteral("--version")), qPrintable(help.out));

    const Run version = run(program, {QStringLiteral("--version")});
    QVERIFY2(!version.crashed, qPrintable(version.err));
    QCOMPARE(version.exitCode, 0);
    const QString first = version.out.section(QLatin1Char('\n'), 0, 0);
    QVERIFY2(first.startsWith(name + QLatin1Char(' ') + QLatin1String(krn::kVersion)), qPrintable(first));

    if (name == QLatin1String("krn-dxp")) {
        // Started for real with no display: a plain reason, not an abort.
        const Run panel = run(program, {});
        QVERIFY2(!panel.crashed, qPrintable(panel.err));
        QCOMPARE(panel.exitCode, 1);
        QVERIFY2(panel.err.contains(QStringLiteral("no display found")), qPrintable(panel.err));
    }
}

void TestPrograms::stopSignalClosesThePanelInOrder_data()
{
    QTest::addColumn<int>("sig");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestPrograms::stopSignalClosesThePanelInOrder()
{
    QFETCH(int, sig);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("unit"));
    SimSerialServer sim{SimConfig{}};
    QString error;
    QVERIFY2(sim.start(link, &error), qPrintable(error));
    // The output is on: an operator's close would ask first, a stop signal must not.
    sim.withModel([](SimModel& m) { return m.handle(Cmd::OutputOn, {}); });

    // A generous reply time-out: under load a slow first answer would otherwise open the
    // "No response from unit" question, which nobody answers here.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("config/Halvern Systems, Inc.")));
    {
        QFile stored(dir.filePath(QStringLiteral("config/Halvern Systems, Inc./KRN DXP.conf")));
        QVERIFY(stored.open(QIODevice::WriteOnly));
        stored.write("[Settings]\nTimeout=5000\n");
    }
    QProcess panel;
    QProcessEnvironment env = withoutDisplay();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    panel.setProcessEnvironment(env);
    panel.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    panel.start(QStringLiteral(KRN_DXP_PATH), {QStringLiteral("--connect"), link});
    QVERIFY(panel.waitForStarted());
    // Connected and reading: identified, set up, and a few cycles on top.
    QTRY_VERIFY_WITH_TIMEOUT(sim.requestsAnswered() >= 16, 60000);

    // The serial port's lock file, where the system keeps them.
    const QString lockName = QStringLiteral("LCK..") + QString(link).replace(QLatin1Char('/'), QLatin1Char('_'));
    auto lockFile = [&lockName] {
        for (const char* folder : {"/var/lock", "/run/lock", "/tmp"})
            if (QFileInfo::exists(QDir(QString::fromLatin1(folder)).filePath(lockName)))
                return true;
        return false;
    };
    const bool locked = lockFile();

    QCOMPARE(::kill(panel.processId(), sig), 0);
    QVERIFY(panel.waitForFinished(60000));
    QCOMPARE(panel.exitStatus(), QProcess::NormalExit);
    QCOMPARE(panel.exitCode(), 0);
    if (locked)
        QVERIFY2(!lockFile(), "the port's lock file was left behind");

    // The last exchange was finished (its reply acknowledged) before the port was closed.
    const QList<bool> acks = sim.finalAcks();
    QVERIFY(!acks.isEmpty());
    QVERIFY(acks.last());
    // The settings were saved, with the port in use.
    QFile conf(dir.filePath(QStringLiteral("config/Halvern Systems, Inc./KRN DXP.conf")));
    QVERIFY2(conf.open(QIODevice::ReadOnly), qPrintable(conf.fileName()));
    QVERIFY(conf.readAll().contains(link.toUtf8()));
    // The port opens again at once, and the unit answers.
    CDevice device;
    QCOMPARE(device.Open(link, 19200, 500, 1), 0);
    QCOMPARE(device.IdentifyUnit(), 0);
    device.Close();
    // Nothing was switched: the output is as the unit had it.
    QVERIFY(sim.withModel([](SimModel& m) { return m.rfRequest(); }));
}

void TestPrograms::installsIntoAPrefix()
{
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(KRN_CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(KRN_BUILD_DIR), QStringLiteral("--prefix"), prefix.path()});
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitCode() == 0, install.readAll().constData());

    const QDir root(prefix.path());
    const QString desktop = root.filePath(QStringLiteral("share/applications/com.halvern.KrnDxp.desktop"));
    const QString metainfo = root.filePath(QStringLiteral("share/metainfo/com.halvern.KrnDxp.metainfo.xml"));
    for (const QString& file : {QStringLiteral("bin/krn-dxp"), QStringLiteral("bin/krn-sim"), QStringLiteral("bin/krn-cmd"),
                                QStringLiteral("bin/krn-widgets"),
                                QStringLiteral("share/icons/hicolor/scalable/apps/com.halvern.KrnDxp.svg"),
                                QStringLiteral("share/man/man1/krn-dxp.1"), QStringLiteral("share/man/man1/krn-sim.1"),
                                QStringLiteral("share/man/man1/krn-cmd.1")})
        QVERIFY2(QFileInfo::exists(root.filePath(file)), qPrintable(file));
    QVERIFY(QFileInfo::exists(desktop));
    QVERIFY(QFileInfo::exists(metainfo));

    // The installed program runs from there, with the build's version.
    const Run version = run(root.filePath(QStringLiteral("bin/krn-dxp")), {QStringLiteral("--version")});
    QCOMPARE(version.exitCode, 0);
    QVERIFY(version.out.contains(QLatin1String(krn::kVersion)));
    QFile meta(metainfo);
    QVERIFY(meta.open(QIODevice::ReadOnly));
    QVERIFY(meta.readAll().contains(QByteArray("release version=\"") + krn::kVersion));

    // What a distribution's checks say about the menu entry and the description.
    const QString desktopCheck = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    const QString appstreamCheck = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
    if (!desktopCheck.isEmpty()) {
        const Run r = run(desktopCheck, {desktop});
        QVERIFY2(r.exitCode == 0 && r.out.trimmed().isEmpty(), qPrintable(r.out + r.err));
    }
    if (!appstreamCheck.isEmpty()) {
        const Run r = run(appstreamCheck, {QStringLiteral("validate"), QStringLiteral("--no-net"), metainfo});
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    }
    if (desktopCheck.isEmpty() || appstreamCheck.isEmpty())
        QSKIP("desktop-file-validate or appstreamcli is not installed (packages desktop-file-utils, appstream)");
}

// A real X server with a window manager that puts a title bar round the window, which the
// offscreen platform does not: the case in which a window placed by one measure and saved by
// another walks up by the title bar's height on every start.
void TestPrograms::windowPositionDoesNotCreepUnderAWindowManager()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString twm = QStandardPaths::findExecutable(QStringLiteral("twm"));
    const QString xwininfo = QStandardPaths::findExecutable(QStringLiteral("xwininfo"));
    if (xvfb.isEmpty() || twm.isEmpty() || xwininfo.isEmpty())
        QSKIP("needs Xvfb, twm and xwininfo (packages xvfb, twm, x11-utils)");

    QProcess server;
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1600x1200x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QVERIFY(server.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(server.canReadLine(), 30000);
    const QString display = QLatin1Char(':') + QString::fromLatin1(server.readLine()).trimmed();
    struct Stop {
        QProcess& p;
        ~Stop() { p.terminate(); if (!p.waitForFinished(10000)) p.kill(); p.waitForFinished(); }
    } stopServer{server};

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcessEnvironment env = withoutDisplay();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    QProcess wm;
    wm.setProcessEnvironment(env);
    wm.start(twm, {});
    QVERIFY(wm.waitForStarted());
    Stop stopWm{wm};

    const QString conf = dir.filePath(QStringLiteral("config/Halvern Systems, Inc./KRN DXP.conf"));
    QVERIFY(QDir().mkpath(QFileInfo(conf).path()));
    {
        QFile f(conf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Main]\nTop=200\nLeft=300\n");
    }
    // Where the window manager's frame is (the window's parent below the root).
    auto xwin = [&](const QStringList& args) {
        QProcess info;
        info.setProcessEnvironment(env);
        info.start(xwininfo, args);
        if (!info.waitForFinished(10000) || info.exitCode() != 0)
            return QString();
        return QString::fromLocal8Bit(info.readAllStandardOutput());
    };
    auto number = [](const QString& out, const char* what) {
        const QRegularExpression re(QLatin1String(what) + QStringLiteral(":\\s*(-?\\w+)"));
        const auto m = re.match(out);
        return m.hasMatch() ? m.captured(1) : QString();
    };
    auto frameCorner = [&]() -> std::optional<QPoint> {
        const QString tree = xwin({QStringLiteral("-tree"), QStringLiteral("-name"), QStringLiteral("KRN DXP")});
        const QString parent = number(tree, "Parent window id");
        const QString root = number(tree, "Root window id");
        if (parent.isEmpty() || parent == root)
            return std::nullopt; // not yet inside a frame
        const QString frame = xwin({QStringLiteral("-id"), parent});
        bool ok1 = false, ok2 = false;
        const int x = number(frame, "Absolute upper-left X").toInt(&ok1); // its outer corner
        const int y = number(frame, "Absolute upper-left Y").toInt(&ok2);
        if (!ok1 || !ok2)
            return std::nullopt;
        return QPoint(x, y);
    };
    // The window manager is up once it has made its own windows.
    auto managed = [&] {
        const auto m = QRegularExpression(QStringLiteral("(\\d+) children")).match(xwin({QStringLiteral("-root"), QStringLiteral("-children")}));
        return m.hasMatch() && m.captured(1).toInt() > 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(managed(), 30000);
    for (int round = 0; round < 3; ++round) {
        QProcess panel;
        panel.setProcessEnvironment(env);
        panel.start(QStringLiteral(KRN_DXP_PATH), {});
        QVERIFY(panel.waitForStarted());
        // The frame's outer corner comes to where it was stored (this window manager may
        // count its 2-pixel border on either side of that corner).
        auto near = [&] {
            const auto at = frameCorner();
            return at && (*at - QPoint(300, 200)).manhattanLength() <= 4;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(near(),
                                  qPrintable(QStringLiteral("round %1: frame at %2,%3").arg(round)
                                                 .arg(frameCorner().value_or(QPoint()).x())
                                                 .arg(frameCorner().value_or(QPoint()).y())),
                                  30000);
        QCOMPARE(::kill(panel.processId(), SIGTERM), 0);
        QVERIFY(panel.waitForFinished(60000));
        QCOMPARE(panel.exitCode(), 0);
        // Stored again where it was: no walk by the title bar's height (29 pixels a start here
        // when the place was taken for the inner area's), nor by the border.
        QSettings stored(conf, QSettings::IniFormat);
        QCOMPARE(stored.value(QStringLiteral("Main/Top")).toInt(), 200);
        QCOMPARE(stored.value(QStringLiteral("Main/Left")).toInt(), 300);
    }
}

QTEST_GUILESS_MAIN(TestPrograms)
#include "tst_programs.moc"
