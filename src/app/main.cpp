// SPDX-License-Identifier: GPL-3.0-or-later
// The Kelvaro control program.
#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <iostream>

#include "qt/exit_after_first_paint.h"
#include "qt/main_window.h"
#include "qt/program.h"

namespace {

struct Arguments {
  QCommandLineParser parser;
  QCommandLineOption help{{"h", "help"}, "Show this help and exit."};
  QCommandLineOption version{"version", "Show the version and exit."};
  QCommandLineOption simulator{"simulator", "Every serial port leads to the built-in simulated instrument."};
  QCommandLineOption tube{"tube", "The simulated tube (implies --simulator).", "NAME"};

  Arguments() {
    // -platform and the other options of the window system are single-dash words.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        "The control program of the Kelvaro curve tracer for vacuum tubes: characteristic curves,\n"
        "quick tests, distortion analysis and calibration over the serial line.");
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(simulator);
    parser.addOption(tube);
  }
};

// The help text with the parts the parser does not write.
QString HelpText(const QCommandLineParser& parser) {
  return parser.helpText() +
         "\nThe window system's own options (-platform, -style, ...) are taken too.\n"
         "Files: the calibration file, the pin file and curves.txt live in the folder the\n"
         "program is started in; example set-ups are in /usr/share/kelvaro/examples.\n"
         "Serial port: the user needs to be in the dialout group to open /dev/ttyUSB* and\n"
         "/dev/ttyS* (sudo adduser $USER dialout, then log in again).\n";
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setApplicationName("kelvaro");
  QCoreApplication::setApplicationVersion(KELVARO_VERSION);
  // The arguments are read before the window system is opened, so --help,
  // --version and a mistyped option need no display. The window system's
  // own options are known here and left to it.
  kelvaro::qt::ProgramOptions opt;
  opt.rememberWindow = true;
  {
    QCoreApplication core(argc, argv);
    Arguments a;
    for (const char* name : {"platform", "platformpluginpath", "platformtheme", "plugin", "qmljsdebugger",
                             "qwindowgeometry", "qwindowicon", "qwindowtitle", "session", "display", "geometry",
                             "style", "stylesheet"}) {
      QCommandLineOption qt(name, "", "value");
      qt.setFlags(QCommandLineOption::HiddenFromHelp);
      a.parser.addOption(qt);
    }
    for (const char* name : {"reverse", "widgetcount", "nograb", "dograb", "sync"}) {
      QCommandLineOption qt(name);
      qt.setFlags(QCommandLineOption::HiddenFromHelp);
      a.parser.addOption(qt);
    }
    const bool parsed = a.parser.parse(core.arguments());
    if (a.parser.isSet(a.help)) {
      std::fputs(qPrintable(HelpText(a.parser)), stdout);
      return 0;
    }
    if (a.parser.isSet(a.version)) {
      std::printf("kelvaro %s\n", KELVARO_VERSION);
      return 0;
    }
    if (!parsed) {
      std::cerr << "kelvaro: " << a.parser.errorText().toStdString() << " (try --help)\n";
      return 1;
    }
    if (!a.parser.positionalArguments().isEmpty()) {
      std::cerr << "kelvaro: unexpected argument " << a.parser.positionalArguments().first().toStdString()
                << " (try --help)\n";
      return 1;
    }
    opt.simulator = a.parser.isSet(a.simulator) || a.parser.isSet(a.tube);
    if (a.parser.isSet(a.tube)) opt.tube = a.parser.value(a.tube).toStdString();
  }

  QApplication qapp(argc, argv);
  kelvaro::qt::Program program(opt);
  kelvaro::qt::ExitAfterFirstPaint benchmarkHook(program.mainWindow());
  program.start();
  if (benchmarkHook.exited()) return 0;
  return qapp.exec();
}
