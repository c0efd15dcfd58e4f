// SPDX-License-Identifier: GPL-3.0-or-later
// kelvaro-cli: the Kelvaro from a terminal and from scripts. The commands
// live in src/cli/; this file gives them Qt's serial port and plot drawing.
#include <QCoreApplication>
#include <QGuiApplication>
#include <unistd.h>

#include <iostream>
#include <memory>

#include "cli/cli.h"
#include "cli/terminal_text.h"
#include "qt/lot_report_pdf.h"
#include "qt/plot_export.h"
#include "qt/serial_port.h"

namespace {

int gArgc = 1;
char gArg0[] = "kelvaro-cli";
char* gArgv[] = {gArg0, nullptr};

// Qt's own chatter (a missing runtime folder and the like) is not for the
// terminal of a command-line program; only its errors are passed on.
void QtMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtCriticalMsg || type == QtFatalMsg) std::cerr << "kelvaro-cli: " << text.toStdString() << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  // Made once the command line says whether a plot is drawn; gone before
  // main returns, as Qt wants.
  std::unique_ptr<QCoreApplication> qapp;
  qInstallMessageHandler(QtMessages);
  kelvaro::cli::Frontend f;
  f.serialPort = [](const std::string& device) -> std::unique_ptr<kelvaro::ISerialPort> {
    return std::make_unique<kelvaro::qt::QtSerialPort>(device);
  };
  f.savePlot = [](kelvaro::App& app, const std::string& path, int width, int height, std::string& error) {
    return kelvaro::qt::ExportPlot(app, path, QSize(width, height), error);
  };
  f.writeLotPdf = [](const kelvaro::LotReport& r, const std::string& path, bool table, std::string& error) {
    return kelvaro::qt::WriteLotPdf(r, path, table, error);
  };
  f.plotFormats = {".png", ".svg", ".pdf", ".bmp"};
  const QSize size = kelvaro::qt::DefaultPlotSize();
  f.plotWidth = size.width();
  f.plotHeight = size.height();
  f.prepare = [&qapp](bool painting) {
    if (painting) {
      // Pictures are drawn off screen; a terminal program opens no window.
      qputenv("QT_QPA_PLATFORM", "offscreen");
      qapp = std::make_unique<QGuiApplication>(gArgc, gArgv);
    } else {
      qapp = std::make_unique<QCoreApplication>(gArgc, gArgv);
    }
  };
  // On a terminal, text from files and the library shows its control
  // characters instead of acting on them; a pipe gets the bytes as they are.
  std::unique_ptr<kelvaro::cli::TerminalBuf> shown;
  std::streambuf* const plain = std::cout.rdbuf();
  if (::isatty(STDOUT_FILENO) == 1) {
    shown = std::make_unique<kelvaro::cli::TerminalBuf>(plain);
    std::cout.rdbuf(shown.get());
  }
  const int rc = kelvaro::cli::RunCli(argc, argv, f, std::cout, std::cerr);
  std::cout.flush();
  std::cout.rdbuf(plain);
  shown.reset();
  std::cout.flush();
  qapp.reset();
  return rc;
}
