// Every program answers --help and --version with no display at all, with the one version
// number of the build.
#include "KrnVersion.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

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
}

QTEST_GUILESS_MAIN(TestPrograms)
#include "tst_programs.moc"
