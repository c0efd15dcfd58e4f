// SPDX-License-Identifier: GPL-3.0-or-later
// The one application object of a test or benchmark program, made on first
// use by whichever test needs it.
#pragma once
#include <QApplication>
#include <QCoreApplication>

namespace kelvaro::qt::test_support {

inline QApplication& Qapp(const char* programName = "test_qt") {
  if (auto* a = qobject_cast<QApplication*>(QCoreApplication::instance())) return *a;
  static int argc = 1;
  static QByteArray arg0 = programName;
  static char* argv[] = {arg0.data(), nullptr};
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

}  // namespace kelvaro::qt::test_support
