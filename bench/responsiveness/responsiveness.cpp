// How the panel stays usable while the link thread works on the line, against simulated units.
//
// For three situations:
//   silent unit    status-block unit that answers nothing, time-out 500 ms;
//   slow unit      older unit without status block (MAC ID 70: eight commands a cycle), every
//                  request answered 450 ms late, time-out 1000 ms;
//   busy gateway   single-unit gateway that answers every request "busy", so the link repeats
//                  the request until its busy limit runs out;
// it measures
//   a. the longest gap between ticks of a zero-interval timer on the GUI thread while the read
//      timer polls every 100 ms (target <= 100 ms): what a user would feel as a frozen window.
//      Beside it the floor: the same meter for as long again with the panel idle. On a shared
//      or virtual machine the GUI thread also loses the CPU to other processes and to the host,
//      and a single longest gap is at the mercy of that; the floor shows how much.
//   b. the time from a click on OFF, made from the event loop while a read of the cycle is on
//      the line, to OFF's request leaving (the link trace's time stamp, taken on the link
//      thread). Target: one exchange of that situation + 20 ms, i.e. OFF waits for the exchange
//      in flight and for nothing else. "after end" is OFF's request minus the end of the
//      exchange it waited for: the panel's own share of the wait.
//      Clicks come right after the read's request went out (the worst case) and half an
//      exchange later. Once OFF is out the fault is lifted (slow unit, gateway), so the rest of
//      the cycle and the refresh that OFF asks for do not stretch the run.
//      On the gateway, (a) and (b) share one run: the first busy read already lasts the link's
//      busy limit, and the click comes right after its first request.
//   c. one read cycle of a prompt status-block unit through the session (TMainForm::ReadCycle:
//      command entry, hop to the link thread and back, decode, display), against the same cycle
//      without the hop: the panel's own CDevice runs Execute(219) on the GUI thread while the
//      link thread sleeps between jobs (nothing queued, so nothing else touches the port; the
//      job queue's mutex orders the memory between the two threads, and the link thread runs no
//      event loop that could serve the port's notifiers meanwhile). Around the exchange the
//      baseline does what the command entry does on the GUI thread (the status bar's
//      commandStarted / commandFinished feedback), then the decode and CDXP::PublishValues,
//      which drives the same display update as the cycle. Both sides are timed up to a
//      processEvents() that paints what changed, in alternated batches; medians. The link-state
//      copy the session takes after each job counts as part of the hop.
//
// Runs offscreen, pinned to one CPU (see BenchStats.h), in about 45 s.
#include "../common/BenchStats.h"
#include "../common/PanelBench.h"
#include "../common/GapMeter.h"
#include "CDXP.h"
#include "CDevice.h"
#include "Commands.h"
#include "LinkStatus.h"
#include "LiveValues.h"
#include "MessageBoxes.h"
#include "SimGatewayServer.h"
#include "SimSerialServer.h"
#include "TMainForm.h"
#include "TSettingsForm.h"

#include <QApplication>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kReadIntervalMs = 100;
constexpr int kPollWindowMs = 3000;
constexpr double kGapTargetMs = 100;
constexpr double kOffSlackMs = 20;

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

double msBetween(qint64 fromNs, qint64 toNs) { return (toNs - fromNs) / 1e6; }

void runEventLoopFor(int ms)
{
    // exec() returns only once a cycle that its quit interrupted has unwound.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Every line event of the panel's link, recorded on the link thread; and one-shot actions run
// there the moment a request of a given command goes out.
class WireLog {
public:
    struct Event {
        qint64 ns;
        bool sent;
        int size;
        int command; // of a request; -1 for anything else
    };

    explicit WireLog(bool gateway) : m_gateway(gateway) {}

    LinkTraceObserver observer()
    {
        return [this](const LinkTraceEvent& e) { record(e); };
    }
    void onceOnRequest(int command, std::function<void(qint64 ns)> action)
    {
        std::lock_guard lock(m_mutex);
        m_watches.push_back({command, std::move(action)});
    }
    std::vector<Event> events() const
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_events.clear();
        m_watches.clear();
    }
    void dropWatches()
    {
        std::lock_guard lock(m_mutex);
        m_watches.clear();
    }
    // The last line event before ns: where the exchange OFF waited for ended.
    std::optional<qint64> lastEventBefore(qint64 ns) const
    {
        std::lock_guard lock(m_mutex);
        std::optional<qint64> last;
        for (const Event& e : m_events)
            if (e.ns < ns)
                last = e.ns;
        return last;
    }
    // The first request of command sent at or after ns.
    std::optional<qint64> firstRequest(int command, qint64 fromNs) const
    {
        std::lock_guard lock(m_mutex);
        for (const Event& e : m_events)
            if (e.sent && e.command == command && e.ns >= fromNs)
                return e.ns;
        return {};
    }

private:
    int commandOf(const LinkTraceEvent& e) const
    {
        if (e.direction != LinkTraceEvent::Direction::Sent)
            return -1;
        // Serial packet: head byte, command, ...; gateway frame: the tunnelled command follows
        // the 17-byte head. A lone byte on the serial line is an ACK or NAK.
        const int at = m_gateway ? 17 : 1;
        return e.bytes.size() > at ? static_cast<std::uint8_t>(e.bytes.at(at)) : -1;
    }
    void record(const LinkTraceEvent& e)
    {
        const Event event{e.monotonicNs, e.direction == LinkTraceEvent::Direction::Sent,
                          static_cast<int>(e.bytes.size()), commandOf(e)};
        std::vector<std::function<void(qint64)>> due;
        {
            std::lock_guard lock(m_mutex);
            m_events.push_back(event);
            for (auto it = m_watches.begin(); it != m_watches.end();) {
                if (event.command >= 0 && it->command == event.command) {
                    due.push_back(std::move(it->action));
                    it = m_watches.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (auto& action : due)
            action(event.ns);
    }

    struct Watch {
        int command;
        std::function<void(qint64)> action;
    };
    const bool m_gateway;
    mutable std::mutex m_mutex;
    std::vector<Event> m_events;
    std::vector<Watch> m_watches;
};

// Ticks of a zero-interval timer: the longest time the GUI thread went without serving it.
// A panel on the offscreen screen with every line event traced.
struct Rig {
    WireLog log; // outlives the panel, whose device calls into it
    std::unique_ptr<TMainForm> main;

    explicit Rig(bool gateway) : log(gateway)
    {
        main = std::make_unique<TMainForm>();
        main->show(); // start-up runs here
        QApplication::processEvents();
        main->Device().SetTraceObserver(log.observer());
    }
    ~Rig()
    {
        main->ReadTimer->stop();
        session().OnLink([this] { return main->Device().Close(); });
        session().Locked = false;
        main->close();
        main.reset();
    }
    CDXP& session() { return main->Session(); }
    // Polling set up for the measurement: fast, and never stopped by read errors.
    void preparePolling()
    {
        main->ReadTimer->stop();
        main->ReadTimer->setInterval(kReadIntervalMs);
        main->Settings->UseMaxReadErrors = false;
    }
    // One bare exchange on the link thread, timed there.
    double timedExchangeMs(int command)
    {
        double ms = 0;
        session().OnLink([&] {
            const auto t = Clock::now();
            const int status = main->Device().Execute(command);
            ms = std::chrono::duration<double, std::milli>(Clock::now() - t).count();
            return status;
        });
        return ms;
    }
};

struct Click {
    double offsetMs = 0;
    qint64 readNs = 0; // the read's request that the click came after
    qint64 clickNs = 0;
    qint64 offNs = 0;
};

// Arms a click on OFF offsetMs after the next request of readCommand goes out, and notes when
// OFF's own request leaves; afterOff runs on the link thread right then. The click is shared
// with the actions, which may outlive a round that went wrong.
void armClick(Rig& rig, int readCommand, const std::shared_ptr<Click>& click, std::function<void()> afterOff)
{
    TMainForm* main = rig.main.get();
    rig.log.onceOnRequest(Cmd::OutputOff, [click, afterOff](qint64 ns) {
        click->offNs = ns;
        if (afterOff)
            afterOff();
    });
    rig.log.onceOnRequest(readCommand, [main, click](qint64 ns) {
        click->readNs = ns;
        QMetaObject::invokeMethod(
            main,
            [main, click] {
                QTimer::singleShot(static_cast<int>(click->offsetMs), main, [main, click] {
                    click->clickNs = nowNs();
                    main->DCOffBtn->click();
                });
            },
            Qt::QueuedConnection);
    });
}

struct Row {
    const char* name;
    int cycles = 0;
    double windowMs = 0;   // how long (a) ran
    double gapPollMs = 0;  // (a) while the read timer runs
    double floorMs = 0;    // the same meter as long again with the panel idle
    double gapClickMs = 0; // while the clicks of (b) are served
    double exchangeMs = 0;
    double offWorstMs = -1; // (b), worst of the clicks; -1 when OFF did not go out every time
    double afterEndMs = 0;  // OFF's request after the end of the exchange it waited for, worst
    int clicks = 0;
};

// OFF's wait beyond the end of the exchange in flight. The end is the last line event before
// OFF; a time-out leaves none after the read's request, and then the measured length of one
// exchange stands in for it.
void noteClick(const Rig& rig, Row& row, const Click& click)
{
    row.offWorstMs = std::max(row.offWorstMs, msBetween(click.clickNs, click.offNs));
    const std::optional<qint64> last = rig.log.lastEventBefore(click.offNs);
    const double end = last && *last > click.readNs ? *last : click.readNs + row.exchangeMs * 1e6;
    row.afterEndMs = std::max(row.afterEndMs, (click.offNs - end) / 1e6);
    ++row.clicks;
}

// (b) for a unit on the serial line: each click during a read tick started from here, offsets
// in ms after readCommand's request.
void measureClicks(Rig& rig, Row& row, int readCommand, const std::vector<double>& offsets,
                   const std::function<void()>& beforeEach, const std::function<void()>& afterOff)
{
    GapMeter gaps;
    gaps.start();
    bool allSent = true;
    row.offWorstMs = 0;
    for (double offset : offsets) {
        beforeEach();
        auto click = std::make_shared<Click>();
        click->offsetMs = offset;
        armClick(rig, readCommand, click, afterOff);
        rig.session().ReadTick();
        rig.log.dropWatches();
        if (click->clickNs == 0 || click->offNs == 0)
            allSent = false;
        else
            noteClick(rig, row, *click);
    }
    row.gapClickMs = gaps.stop();
    if (!allSent)
        row.offWorstMs = -1;
}

// (a): the read timer polls for about kPollWindowMs (the cycle in hand at the end finishes);
// then the floor: the same meter for as long again, the panel idle, so that what the machine
// itself does to a GUI thread (other processes, a stolen virtual CPU) shows beside it.
void measurePolling(Rig& rig, Row& row, int cycleCommand)
{
    int cycles = 0;
    const auto counter = QObject::connect(&rig.session(), &CDXP::commandStarted, [&cycles, cycleCommand](int command) {
        if (command == cycleCommand)
            ++cycles;
    });
    GapMeter gaps;
    gaps.start();
    rig.session().SetReadTimer(true);
    runEventLoopFor(kPollWindowMs);
    rig.session().SetReadTimer(false);
    row.gapPollMs = gaps.stop(&row.windowMs);
    QObject::disconnect(counter);
    row.cycles = cycles;

    gaps.start();
    runEventLoopFor(static_cast<int>(row.windowMs));
    row.floorMs = gaps.stop();
}

bool connectSerial(Rig& rig, SimSerialServer& sim, int timeoutMs)
{
    rig.main->Settings->Timeout = timeoutMs;
    rig.session().ConnectSerial(sim.portPath(), true);
    return rig.session().Link().IsOpen() && rig.main->DCOffBtn->isEnabled();
}

bool startSim(SimSerialServer& sim)
{
    QString error;
    if (sim.start({}, &error))
        return true;
    std::fprintf(stderr, "responsiveness: simulator: %s\n", qPrintable(error));
    return false;
}

std::optional<Row> silentUnit()
{
    Row row{"silent unit"};
    SimSerialServer sim{SimConfig{}};
    if (!startSim(sim))
        return {};
    Rig rig(false);
    if (!connectSerial(rig, sim, 500) || !rig.main->Device().HasStatusBlock)
        return {};
    rig.preparePolling();
    sim.setFault({SimFault::Kind::Silent, -1, 0});
    row.exchangeMs = medianOf({rig.timedExchangeMs(Cmd::ReadStatusBlock), rig.timedExchangeMs(Cmd::ReadStatusBlock),
                               rig.timedExchangeMs(Cmd::ReadStatusBlock)});
    measurePolling(rig, row, Cmd::ReadStatusBlock);
    // OFF waits out the read's time-out, then times out itself; no refresh follows.
    measureClicks(rig, row, Cmd::ReadStatusBlock, {0, row.exchangeMs / 2}, [] {}, {});
    return row;
}

std::optional<Row> slowUnit()
{
    Row row{"slow older unit"};
    SimConfig older;
    older.statusBlock = false;
    older.macId = 70; // the set point comes from a parameter: eight commands a cycle
    SimSerialServer sim{older};
    if (!startSim(sim))
        return {};
    Rig rig(false);
    if (!connectSerial(rig, sim, 1000) || rig.main->Device().HasStatusBlock)
        return {};
    rig.preparePolling();
    const SimFault slow{SimFault::Kind::Delay, -1, 450};
    sim.setFault(slow);
    row.exchangeMs = medianOf({rig.timedExchangeMs(Cmd::ReadForwardPower), rig.timedExchangeMs(Cmd::ReadForwardPower),
                               rig.timedExchangeMs(Cmd::ReadForwardPower)});
    measurePolling(rig, row, Cmd::ReadStatus);
    // Clicked while the cycle's second command is on the line.
    measureClicks(rig, row, Cmd::ReadForwardPower, {0, row.exchangeMs / 2}, [&] { sim.setFault(slow); },
                  [&] { sim.clearFault(); });
    return row;
}

std::optional<Row> busyGateway()
{
    Row row{"busy gateway"};
    SimGatewayServer gateway{SimGatewayServer::Options{}};
    QString error;
    if (!gateway.start(&error)) {
        std::fprintf(stderr, "responsiveness: gateway: %s\n", qPrintable(error));
        return {};
    }
    Rig rig(true);
    rig.main->Settings->TCPPort = gateway.port();
    rig.session().SetConnMode(ConnMode::Gateway);
    if (!rig.session().ConnectNetwork(QStringLiteral("127.0.0.1"), true) || !rig.session().Link().IsOpen()
        || !rig.main->DCOffBtn->isEnabled())
        return {};
    rig.preparePolling();
    rig.log.clear();
    gateway.setFault({SimGatewayFault::Kind::Busy, -1});

    // One busy read lasts the link's busy limit; the click comes right after its first request.
    auto click = std::make_shared<Click>();
    armClick(rig, Cmd::ReadStatusBlock, click, [&gateway] { gateway.clearFault(); });
    measurePolling(rig, row, Cmd::ReadStatusBlock);
    rig.log.dropWatches();
    row.gapClickMs = row.gapPollMs; // the same run
    if (click->clickNs != 0 && click->offNs != 0) {
        // The exchange OFF waited for: from the read's first request to its last answer.
        if (const auto end = rig.log.lastEventBefore(click->offNs))
            row.exchangeMs = msBetween(click->readNs, *end);
        row.offWorstMs = 0;
        noteClick(rig, row, *click);
    }
    gateway.clearFault();
    return row;
}

struct CycleCost {
    double sessionUs = 0;
    double directUs = 0;
    int failures = 0;
};

std::optional<CycleCost> promptCycleCost()
{
    SimSerialServer sim{SimConfig{}};
    if (!startSim(sim))
        return {};
    Rig rig(false);
    rig.main->Device().SetTraceObserver({}); // nothing extra on either side
    if (!connectSerial(rig, sim, 500) || !rig.main->Device().HasStatusBlock)
        return {};
    rig.main->ReadTimer->stop();
    CDXP& session = rig.session();
    TMainForm& main = *rig.main;
    CDevice& device = main.Device();

    CycleCost cost;
    std::vector<double> throughSession, direct;
    std::array<std::uint8_t, 256> buffer{};
    for (int batch = 0; batch < 21; ++batch) { // the first batch warms up and is not counted
        for (int i = 0; i < 100; ++i) {
            const auto t = Clock::now();
            const int status = main.ReadCycle();
            QApplication::processEvents(); // paint what the cycle changed
            const double us = microsSince(t);
            cost.failures += status < 0;
            if (batch > 0)
                throughSession.push_back(us);
        }
        // The same cycle with the exchange on this thread; the link thread sleeps meanwhile.
        for (int i = 0; i < 100; ++i) {
            const auto t = Clock::now();
            emit session.commandStarted(Cmd::ReadStatusBlock);
            const int status = device.Execute(Cmd::ReadStatusBlock);
            const QString errorText = device.ErrorText();
            const int n = std::clamp(device.GetData(nullptr, 0), 0, int(buffer.size()));
            device.GetData(buffer.data(), n);
            emit session.commandFinished(Cmd::ReadStatusBlock, status, errorText);
            if (status >= 0 && n >= kStatusBlockLength)
                session.PublishValues(decodeStatusBlock(buffer.data(), kStatusBlockLength));
            else
                ++cost.failures;
            QApplication::processEvents();
            const double us = microsSince(t);
            if (batch > 0)
                direct.push_back(us);
        }
    }
    cost.sessionUs = medianOf(throughSession);
    cost.directUs = medianOf(direct);
    return cost;
}

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

} // namespace

int main(int argc, char** argv)
{
    PanelBench bench(argc, argv);
    const auto started = Clock::now();

    std::vector<Row> rows;
    for (auto situation : {silentUnit, slowUnit, busyGateway}) {
        const std::optional<Row> row = situation();
        if (!row) {
            std::fprintf(stderr, "responsiveness: could not set up situation %zu\n", rows.size() + 1);
            return 1;
        }
        rows.push_back(*row);
    }
    const std::optional<CycleCost> cost = promptCycleCost();
    if (!cost)
        return 1;

    std::printf("%-15s %6s %8s %9s %9s %9s %11s %12s %10s %10s  %s\n", "situation", "cycles", "window s", "gap a ms",
                "floor ms", "gap b ms", "exchange ms", "OFF worst ms", "after end", "target ms", "a / b");
    for (const Row& r : rows) {
        const double target = r.exchangeMs + kOffSlackMs;
        const bool gapMet = std::max(r.gapPollMs, r.gapClickMs) <= kGapTargetMs;
        const bool offMet = r.offWorstMs >= 0 && r.offWorstMs <= target;
        std::printf("%-15s %6d %8.1f %9.1f %9.1f %9.1f %11.1f %12.1f %10.2f %10.1f  %s / %s\n", r.name, r.cycles,
                    r.windowMs / 1000, r.gapPollMs, r.floorMs, r.gapClickMs, r.exchangeMs, r.offWorstMs, r.afterEndMs,
                    target, verdict(gapMet), verdict(offMet));
    }
    std::printf("(gap a: read timer polling every %d ms; floor: the same meter as long again, panel idle; gap b: "
                "during the OFF clicks. Gap target <= %.0f ms. OFF target: one exchange + %.0f ms; clicks: %d, %d, %d; "
                "on the gateway the exchange is the busy read OFF waited for)\n",
                kReadIntervalMs, kGapTargetMs, kOffSlackMs, rows[0].clicks, rows[1].clicks, rows[2].clicks);
    std::printf("prompt unit read cycle, command 219 to display painted: through the session median %.1f us, "
                "on the GUI thread without the hop median %.1f us, difference %.1f us",
                cost->sessionUs, cost->directUs, cost->sessionUs - cost->directUs);
    if (cost->failures)
        std::printf(" (%d failed cycles)", cost->failures);
    std::printf("\ntotal run time %.1f s\n", microsSince(started) / 1e6);
    std::printf("ratio responsiveness: %.2f (target <= 1.1)\n", cost->sessionUs / cost->directUs);
    return 0;
}
