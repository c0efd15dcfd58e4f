// SPDX-License-Identifier: GPL-3.0-or-later
// Set-up files for the command-line tests, made as the main window makes
// them, and the reference: the same set-up measured by the program's own
// operations on the in-process simulated instrument.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "cli/cli.h"
#include "common/number_text.h"
#include "common/text_file.h"
#include "windows/files_window_logic.h"
#include "files/points_csv.h"
#include "windows/setup_file_window_logic.h"
#include "measure/measurement_run.h"
#include "measure/measurement_setup.h"
#include "files/setup_file.h"
#include "windows/measure_controls.h"
#include "windows/measure_setup_frame.h"
#include "measure/measurement_types.h"
#include "quicktest/quicktest_report.h"
#include "windows/quicktest_window_logic.h"
#include "windows/main_window_logic.h"
#include "windows/startup.h"
#include "sim/sim_serial_port.h"
#include "support/fakes.h"

namespace kelvaro::clitest {

namespace fs = std::filesystem;

// kelvaro-cli run inside the test process, in `dir`, with `args` after the
// program's name; what it prints is kept in `out` and `err`.
inline int RunCliInProcess(cli::Frontend& frontend, const fs::path& dir, std::vector<std::string> args,
                           std::string& out, std::string& err) {
  args.insert(args.begin(), {"kelvaro-cli", "--workdir", dir.string()});
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  std::ostringstream o, e;
  int rc = cli::RunCli(static_cast<int>(argv.size()), argv.data(), frontend, o, e);
  out = o.str();
  err = e.str();
  return rc;
}

// Anode curves: Va from 0 to `stop` in `nintv` intervals, one curve per
// grid voltage in `steps`, typed into the main window and saved.
// `more` changes anything else before the file is written.
inline void WriteAnodeSetup(const fs::path& file, const std::string& steps = "-1 -2", int nintv = 4,
                            double stop = 200, const std::function<void(App&)>& more = {}) {
  test::TestApp t;
  StartUp(t.app);
  auto& f = t.app.ui.Form1;
  f.cboMeasType.select(kTypeVaVg);
  CboMeasType_Click(t.app);
  f.txtMeasStart.text = "0";
  f.txtMeasStop.text = FieldText(stop);
  f.txtMeasNintv.text = std::to_string(nintv);
  ProcessFields(t.app);
  f.txtVar2.text = steps;
  ProcessVar2String(t.app);
  if (more) more(t.app);
  std::string text, problem;
  ASSERT_TRUE(SetupFileText(t.app, text, problem)) << problem;
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(file, text, error)) << error;
}

// The program's own session on the simulated instrument: start-up in a fresh
// folder, "Open Setup", "Heater on!", then "Measure Curve" or a quick test.
struct ProgramRun : test::TestApp {
  explicit ProgramRun(const fs::path& setup, const std::string& tube = "") : port(instrument, clock) {
    app.sv.serial = &port;
    StartUp(app);
    sim::MatchCalibration(instrument, app.st.cal.intVersion, app.st.cal.activeRa(), app.st.cal.activeRs());
    if (!tube.empty()) {
      EXPECT_TRUE(instrument.setTube(tube));
    }
    dialog.paths.push_back(setup.string());
    EXPECT_TRUE(LoadSetupFile(app));
    CmdMeasStart_Click(app);
    EXPECT_EQ(app.st.intMeasStat, kReady);
  }
  void measure() {
    CmdMeasStart_Click(app);
    EXPECT_EQ(app.st.intMeasStat, kReady);
  }
  // "Quick Test", "Test", and "Report" into `report`.
  void quickTest(bool triode, const fs::path& report) {
    app.st.qt.intQTtype = triode ? 1 : 2;
    ShowQuickTestWindow(app);
    triode ? QTTCmdTest_Click(app) : QTPCmdTest_Click(app);
    dialog.paths.push_back(report.string());
    EXPECT_TRUE(triode ? ReportTriode(app) : ReportPentode(app));
  }
  std::string csv() const { return PointsCsvText(app.st.mx); }
  std::string setupFile() const {
    std::string text, problem;
    EXPECT_TRUE(SetupFileText(app, text, problem)) << problem;
    return text;
  }
  sim::Instrument instrument;
  sim::SimSerialPort port;
};

}  // namespace kelvaro::clitest
