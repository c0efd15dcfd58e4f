// SPDX-License-Identifier: GPL-3.0-or-later
// kelvaro-cli: the Kelvaro from a terminal and from scripts. The commands
// live in src/cli/; this file gives them Qt's serial port and plot drawing.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <filesystem>
#include <iostream>
#include <memory>

#include "cli/cli.h"
#include "qt/qimage_canvas.h"
#include "qt/serial_port.h"

namespace {

int gArgc = 1;
char gArg0[] = "kelvaro-cli";
char* gArgv[] = {gArg0, nullptr};

bool SavePng(kelvaro::App& app, const std::string& path, int width, int height, std::string& error) {
  kelvaro::qt::QImageCanvas canvas(width, height);
  kelvaro::PlotCanvas* shown = app.sv.canvas;
  app.sv.canvas = &canvas;
  kelvaro::Redraw(app);
  app.sv.canvas = shown;
  // Written beside the target and renamed into place: never half a picture.
  std::filesystem::path target(path);
  std::filesystem::path tmp = target;
  tmp += ".part";
  if (!canvas.image().save(QString::fromStdString(tmp.string()), "PNG")) {
    std::error_code ec;
    std::filesystem::remove(tmp, ec);
    error = "the picture could not be written";
    return false;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, target, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    error = ec.message();
    return false;
  }
  return true;
}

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
  f.savePlot = SavePng;
  f.plotFormats = {".png"};
  f.plotWidth = kelvaro::qt::QImageCanvas::kWidth;
  f.plotHeight = kelvaro::qt::QImageCanvas::kHeight;
  f.prepare = [&qapp](bool painting) {
    if (painting) {
      // Pictures are drawn off screen; a terminal program opens no window.
      qputenv("QT_QPA_PLATFORM", "offscreen");
      qapp = std::make_unique<QGuiApplication>(gArgc, gArgv);
    } else {
      qapp = std::make_unique<QCoreApplication>(gArgc, gArgv);
    }
  };
  const int rc = kelvaro::cli::RunCli(argc, argv, f, std::cout, std::cerr);
  std::cout.flush();
  qapp.reset();
  return rc;
}
