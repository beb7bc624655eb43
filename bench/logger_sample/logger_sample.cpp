// One data-logger sample of the Extended catalogue (every column, RF check included) against
// the simulator, beside the bare link exchanges the same sample needs, in the same run; and
// the file writer alone: rows per second, each row handed to the system as it is written.
// The same commands through the session's command entry show how much of the sample's cost is
// the road every window's command takes (hand-over to the link thread, status feedback).
#include "../common/BenchStats.h"
#include "../common/ConnectedPanel.h"
#include "../common/PanelBench.h"
#include "CDXP.h"
#include "CDevice.h"
#include "Commands.h"
#include "LogCore.h"
#include "LogFile.h"
#include "SimSerialServer.h"
#include "TConnectBarFrame.h"
#include "TLoggingForm.h"
#include "TMainForm.h"
#include "TSettingsForm.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    PanelBench bench(argc, argv);
    SimSerialServer sim{SimConfig{}};
    if (!startUnit(sim, true))
        return 1;
    QTemporaryDir dir;
    TMainForm main;
    if (!connectPanel(main, sim, "logger_sample"))
        return 1;
    TLoggingForm& form = *main.Logging;
    CDataLogger& logger = form.Logger;
    logger.Path = dir.path();
    logger.FormatSelect = logcore::Extended;
    logger.RFON = true;
    logger.MaxLen = 100000;
    if (!form.Start()) {
        std::fprintf(stderr, "logger_sample: could not start logging\n");
        return 1;
    }
    form.LogTimer->stop(); // samples are taken by hand

    // The commands of one sample, as the link sends them.
    std::vector<logcore::GroupCommand> exchanges{{Cmd::ReadStatus, {}, false}};
    for (int group : logcore::GroupsToRead(logger.Current()))
        for (const logcore::GroupCommand& c : logcore::GroupCommands(group))
            exchanges.push_back(c);

    std::vector<double> samples, door, onLink, bare;
    int bareFailures = 0;
    for (int batch = 0; batch < 11; ++batch) {
        for (int i = 0; i < 20; ++i) {
            const auto t = std::chrono::steady_clock::now();
            logger.Tick();
            if (batch > 0)
                samples.push_back(microsSince(t));
        }
        for (int i = 0; i < 20; ++i) {
            const auto t = std::chrono::steady_clock::now();
            for (const logcore::GroupCommand& c : exchanges) {
                main.Session().OnLink([&] {
                    main.Device().PutData(c.request.constData(), static_cast<int>(c.request.size()));
                    return main.Device().Execute(c.command);
                });
            }
            if (batch > 0)
                onLink.push_back(microsSince(t));
        }
        for (int i = 0; i < 20; ++i) {
            const auto t = std::chrono::steady_clock::now();
            for (const logcore::GroupCommand& c : exchanges)
                main.Session().Command(c.command, c.request);
            if (batch > 0)
                door.push_back(microsSince(t));
        }
        for (int i = 0; i < 20; ++i) {
            const auto t = std::chrono::steady_clock::now();
            for (const logcore::GroupCommand& c : exchanges) {
                main.Device().PutData(c.request.constData(), static_cast<int>(c.request.size()));
                if (main.Device().Execute(c.command) < 0)
                    ++bareFailures;
            }
            if (batch > 0)
                bare.push_back(microsSince(t));
        }
    }
    const int rows = logger.SampleCount();
    form.Stop();
    main.Session().OnLink([&main] { return main.Device().Close(); });

    // The writer alone: a row of the Extended catalogue, over and over.
    LogFile file;
    if (!file.open(dir.filePath(QStringLiteral("writer.csv")), LogFile::Mode::Truncate)) {
        std::fprintf(stderr, "logger_sample: %s\n", qPrintable(file.errorText()));
        return 1;
    }
    logcore::ValueTable table;
    for (int i = 1; i < logcore::ValueTable::kSlots; ++i)
        table.set(i, QString::number(i * 1234));
    const logcore::Catalogue catalogue = logcore::ExtendedCatalogue(true);
    constexpr int kRows = 200000;
    const auto w = std::chrono::steady_clock::now();
    for (int i = 0; i < kRows; ++i) {
        const logcore::OwnValues own{i, i * 100, QTime(12, 34, 56)};
        if (!file.writeLine(logcore::Row(catalogue, table, own, QLatin1Char(',')))) {
            std::fprintf(stderr, "logger_sample: %s\n", qPrintable(file.errorText()));
            return 1;
        }
    }
    const double writerRate = kRows / (microsSince(w) / 1e6);
    file.close();

    const double sample = medianOf(samples);
    const double exchange = medianOf(bare);
    std::printf("one sample, Extended catalogue (%d exchanges, %d rows written): median %.1f us\n",
                static_cast<int>(exchanges.size()), rows, sample);
    std::printf("the same exchanges on the bare link: median %.1f us (%d failed)\n", exchange, bareFailures);
    std::printf("the same exchanges as link-thread jobs, without the command entry's feedback: median %.1f us\n",
                medianOf(onLink));
    std::printf("the same commands through the session's command entry (link thread, status feedback): median %.1f us\n",
                medianOf(door));
    std::printf("file writer: %.0f rows/s, each row handed to the system (target >= 100000)\n", writerRate);
    std::printf("sample / the same commands through the command entry: %.2f\n", sample / medianOf(door));
    std::printf("ratio logger_sample: %.2f (target <= 1.2)\n", sample / exchange);
    return 0;
}
