// SPDX-License-Identifier: GPL-3.0-or-later
// The Kelvaro control program.
#include <QApplication>
#include <cstring>
#include <iostream>

#include "qt/exit_after_first_paint.h"
#include "qt/main_window.h"
#include "qt/program.h"

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  kelvaro::qt::ProgramOptions opt;
  opt.rememberWindow = true;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--simulator") {
      opt.simulator = true;
    } else if (a.rfind("--tube=", 0) == 0) {
      opt.simulator = true;
      opt.tube = a.substr(7);
    } else if (a == "--help" || a == "-h") {
      std::cout << "usage: kelvaro [--simulator] [--tube=NAME]\n"
                   "  --simulator   every serial port leads to the built-in simulated instrument\n"
                   "  --tube=NAME   the simulated tube (implies --simulator)\n";
      return 0;
    } else {
      std::cerr << "kelvaro: unknown option " << a << " (try --help)\n";
      return 2;
    }
  }
  kelvaro::qt::Program program(opt);
  kelvaro::qt::ExitAfterFirstPaint benchmarkHook(program.mainWindow());
  program.start();
  if (benchmarkHook.exited()) return 0;
  return qapp.exec();
}
