#include "Beep.h"

#include "ScriptHooks.h"

#include <QApplication>
#include <QMetaObject>
#include <QPointer>

#include <atomic>
#include <cmath>
#include <numbers>
#include <thread>

#if defined(Q_OS_WIN)
#include <windows.h>
#elif defined(Q_OS_LINUX)
#include <dlfcn.h>
#endif

namespace ui {

namespace {

std::atomic<int> g_beepCount{0};
// Set while a tone is being played on the worker thread.
std::atomic<bool> g_playing{false};

constexpr int kSampleRate = 48000;

void desktopBell()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::beep();
}

#if defined(Q_OS_LINUX)
// The sound library is loaded at run time, so the program builds and runs on machines without
// it (and without its headers); when it is missing the desktop bell stands in.
struct Alsa
{
    using Pcm = void;
    using ErrorHandler = void (*)(const char *, int, const char *, int, const char *, ...);
    int (*open)(Pcm **, const char *, int, int) = nullptr;
    int (*setParams)(Pcm *, int, int, unsigned, unsigned, int, unsigned) = nullptr;
    int (*nonblock)(Pcm *, int) = nullptr;
    long (*writei)(Pcm *, const void *, unsigned long) = nullptr;
    int (*drain)(Pcm *) = nullptr;
    int (*close)(Pcm *) = nullptr;
    int (*setErrorHandler)(ErrorHandler) = nullptr;
    bool ok = false;

    static void quiet(const char *, int, const char *, int, const char *, ...) {}

    Alsa()
    {
        void *lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            return;
        open = reinterpret_cast<decltype(open)>(dlsym(lib, "snd_pcm_open"));
        setParams = reinterpret_cast<decltype(setParams)>(dlsym(lib, "snd_pcm_set_params"));
        nonblock = reinterpret_cast<decltype(nonblock)>(dlsym(lib, "snd_pcm_nonblock"));
        writei = reinterpret_cast<decltype(writei)>(dlsym(lib, "snd_pcm_writei"));
        drain = reinterpret_cast<decltype(drain)>(dlsym(lib, "snd_pcm_drain"));
        close = reinterpret_cast<decltype(close)>(dlsym(lib, "snd_pcm_close"));
        setErrorHandler = reinterpret_cast<decltype(setErrorHandler)>(dlsym(lib, "snd_lib_error_set_handler"));
        ok = open && setParams && nonblock && writei && drain && close;
        // A machine without a sound card is normal here; the library must not print about it.
        if (ok && setErrorHandler)
            setErrorHandler(&Alsa::quiet);
    }
};

// Plays the tone on the default device; false when there is no device to play it on.
bool playTone(const std::vector<qint16> &samples)
{
    static const Alsa alsa; // loaded once, on the first beep's worker thread
    if (!alsa.ok)
        return false;
    constexpr int kPlayback = 0, kNonblockOpen = 1, kS16Le = 2, kInterleaved = 3;
    Alsa::Pcm *pcm = nullptr;
    // Opened without blocking so a device held by another program fails at once.
    if (alsa.open(&pcm, "default", kPlayback, kNonblockOpen) < 0 || !pcm)
        return false;
    bool played = alsa.nonblock(pcm, 0) >= 0
                  && alsa.setParams(pcm, kS16Le, kInterleaved, 1, kSampleRate, 1, 100000) >= 0
                  && alsa.writei(pcm, samples.data(), samples.size()) > 0;
    if (played)
        alsa.drain(pcm);
    alsa.close(pcm);
    return played;
}
#endif

// Tests and offscreen renders have nobody listening; they still count the beep.
bool soundWanted()
{
    if (detail::ActiveScript())
        return false;
    const QString platform = QGuiApplication::platformName();
    return !(platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"));
}

} // namespace

std::vector<qint16> ToneSamples(int frequencyHz, int durationMs, int sampleRate)
{
    if (frequencyHz <= 0 || durationMs <= 0 || sampleRate <= 0)
        return {};
    const int count = int(qint64(sampleRate) * durationMs / 1000);
    const int ramp = std::min(count / 2, sampleRate / 500); // 2 ms
    std::vector<qint16> samples(std::size_t(count), 0);
    constexpr double kAmplitude = 0.6 * 32767;
    for (int i = 0; i < count; ++i) {
        double gain = 1.0;
        if (ramp > 0 && i < ramp)
            gain = double(i) / ramp;
        else if (ramp > 0 && i >= count - ramp)
            gain = double(count - 1 - i) / ramp;
        const double phase = 2 * std::numbers::pi * frequencyHz * double(i) / sampleRate;
        samples[std::size_t(i)] = qint16(std::lround(kAmplitude * gain * std::sin(phase)));
    }
    return samples;
}

void Beep()
{
    ++g_beepCount;
    if (!soundWanted())
        return;
    // One tone at a time: an alarm beeping every read cycle must not pile up threads.
    bool expected = false;
    if (!g_playing.compare_exchange_strong(expected, true))
        return;
#if defined(Q_OS_WIN)
    std::thread([] {
        ::Beep(kBeepFrequencyHz, kBeepDurationMs);
        g_playing = false;
    }).detach();
#elif defined(Q_OS_LINUX)
    QPointer<QCoreApplication> app(QCoreApplication::instance());
    std::thread([app] {
        const bool played = playTone(ToneSamples(kBeepFrequencyHz, kBeepDurationMs, kSampleRate));
        g_playing = false;
        // The bell belongs to the GUI thread.
        if (!played && app)
            QMetaObject::invokeMethod(app, &desktopBell, Qt::QueuedConnection);
    }).detach();
#else
    desktopBell();
    g_playing = false;
#endif
}

int BeepCount()
{
    return g_beepCount.load();
}

} // namespace ui
