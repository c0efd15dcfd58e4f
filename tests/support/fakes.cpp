// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/fakes.h"

#include "windows/measure_controls.h"

#include <atomic>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace kelvaro::test {

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  path_ = std::filesystem::temp_directory_path() /
          ("kelvaro-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

TestApp::TestApp() {
  app.workDir = dir.path();
  app.sv.clock = &clock;
  app.sv.msg = &msg;
  app.sv.pump = &pump;
  app.sv.dialog = &dialog;
  app.sv.tone = &tone;
  app.sv.canvas = &canvas;
  app.sv.view = &view;
  app.sv.traffic = &traffic;
}

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace kelvaro::test
