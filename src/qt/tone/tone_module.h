// SPDX-License-Identifier: GPL-3.0-or-later
// The sound module (kelvaro_tone): the one function it exports. The program
// loads it at the first beep, so a start does not load the audio libraries
// for a beep that may never come.
#pragma once

// Plays a sine tone of `hz` for `ms` milliseconds on the default audio output
// and returns after it (1), or returns 0 at once when there is no output that
// takes the tone.
extern "C" int kelvaro_tone_play(int hz, int ms);

namespace kelvaro::qt {
using TonePlayFunction = int (*)(int hz, int ms);
inline constexpr const char* kTonePlaySymbol = "kelvaro_tone_play";
}  // namespace kelvaro::qt
