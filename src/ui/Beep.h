#pragma once

#include <QtGlobal>

#include <vector>

namespace ui {

// The attention beep that precedes every question and notice and marks alarms: a short
// 2200 Hz tone where an audio device can play it, else the desktop bell. The tone plays on a
// worker thread, so a call returns at once; a beep asked for while the previous tone still
// sounds is counted but not played again. Nothing is heard while a DialogScript is alive or
// when the program renders offscreen (tests): there is nobody to hear it.
void Beep();

// How many times Beep ran in this process, whether or not a sound came out.
int BeepCount();

constexpr int kBeepFrequencyHz = 2200;
constexpr int kBeepDurationMs = 50;

// Mono 16-bit samples of a sine tone with short fade-in and fade-out ramps, so the speaker
// does not click at either end.
std::vector<qint16> ToneSamples(int frequencyHz, int durationMs, int sampleRate);

} // namespace ui
