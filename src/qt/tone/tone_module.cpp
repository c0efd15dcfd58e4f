// SPDX-License-Identifier: GPL-3.0-or-later
// The sound module: a sine tone through Qt Multimedia.
#include "tone_module.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QThread>
#include <cmath>

extern "C" __attribute__((visibility("default"))) int kelvaro_tone_play(int hz, int ms) {
  QAudioDevice dev = QMediaDevices::defaultAudioOutput();
  if (dev.isNull()) return 0;
  QAudioFormat fmt;
  fmt.setSampleRate(44100);
  fmt.setChannelCount(1);
  fmt.setSampleFormat(QAudioFormat::Int16);
  if (!dev.isFormatSupported(fmt)) return 0;
  int n = 44100 * ms / 1000;
  QByteArray pcm(n * 2, 0);
  auto* s = reinterpret_cast<qint16*>(pcm.data());
  for (int i = 0; i < n; ++i) s[i] = static_cast<qint16>(12000 * std::sin(2 * M_PI * hz * i / 44100.0));
  QBuffer buf(&pcm);
  buf.open(QIODevice::ReadOnly);
  QAudioSink sink(dev, fmt);
  sink.start(&buf);
  if (sink.error() != QAudio::NoError) return 0;
  QElapsedTimer t;
  t.start();
  // The tone plays on the audio thread. Wait out its length, and a little
  // more for the device to drain, without servicing the windows.
  while (t.elapsed() < ms || (t.elapsed() < ms + 30 && sink.state() == QAudio::ActiveState)) QThread::msleep(5);
  sink.stop();
  return 1;
}
