// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the seed corpus of the fuzz targets: real files made by the program
// (calibration files, set-ups after a sweep on the simulated instrument, pin
// files), result strings the simulated instrument sent, and typed numbers.
//   fuzz_seeds DIR     writes DIR/calibration, DIR/setup, DIR/pins, DIR/result, DIR/number
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "calib/calibration_file.h"
#include "common/number_text.h"
#include "common/text_file.h"
#include "files/pins.h"
#include "windows/setup_file_window_logic.h"
#include "graph/derived_traces.h"
#include "measure/measurement_run.h"
#include "measure/measurement_setup.h"
#include "windows/quicktest_window_logic.h"
#include "support/sim_app.h"
#include "windows/main_window_logic.h"
#include "windows/startup.h"
#include "windows/graph_window_logic.h"

namespace fs = std::filesystem;
using namespace kelvaro;

namespace {

fs::path gDir;

void Put(const std::string& target, const std::string& name, const std::string& bytes) {
  fs::create_directories(gDir / target);
  std::ofstream(gDir / target / name, std::ios::binary) << bytes;
}

std::string SetupText(const App& app) {
  std::string text, problem;
  if (!SetupFileText(app, text, problem)) std::fprintf(stderr, "set-up not saved: %s\n", problem.c_str());
  return text;
}

void Calibration() {
  CalibrationRecord fresh;
  for (int k = 1; k <= 10; ++k) fresh.gain(k) = 1.0;
  Put("calibration", "new.cal", CalFileText(fresh));
  CalibrationRecord trimmed = fresh;
  for (int k = 1; k <= 10; ++k) trimmed.gain(k) = 0.95 + k * 0.009;
  trimmed.intCOMport = 3;
  trimmed.intVersion = 1;
  trimmed.dblV1Ra = 18;
  trimmed.dblV1Rs = 22.5;
  trimmed.dblV3Ra = 999.999;
  Put("calibration", "version1_port3.cal", CalFileText(trimmed));
  // The older layout: ten gains, a positive port, the end flag.
  std::string old = CalFileText(fresh);
  std::size_t p = 0;
  for (int i = 0; i < 10; ++i) p = old.find("\r\n", p) + 2;
  Put("calibration", "older_layout.cal",
      old.substr(0, p) + ValueLine(2, "'COM port number") + "\r\n" + ValueLine(-1, "'end of file") + "\r\n");
}

void Setups() {
  {
    test::TestApp t;
    StartUp(t.app);
    Put("setup", "fresh.kvs", SetupText(t.app));
    // A shorter file that ends at the first marker.
    std::string s = SetupText(t.app);
    s = s.substr(0, s.find(" 0             0 means this is not yet the end of file"));
    Put("setup", "ends_at_first_marker.kvs", s + ValueLine(-1, " 0 means this is not yet the end of file") + "\r\n");
  }
  // Anode curves measured on the simulated instrument, stored, measured
  // again with other stepping values; a triode quick test set up.
  test::SimApp t;
  StartUp(t.app);
  auto& f = t.app.ui.Form1;
  f.cboMeasType.select(2);
  CboMeasType_Click(t.app);
  auto& m = t.app.st.meas;
  m.dblVar1Stop = 300;
  m.intVar1Nintv = 12;
  f.txtVar2.text = "0 -2 -4";
  ProcessVar2String(t.app);
  CmdMeasStart_Click(t.app);  // heater on
  CmdMeasStart_Click(t.app);  // sweep
  CmdStore_Click(t.app);
  f.txtVar2.text = "-1 -3";
  ProcessVar2String(t.app);
  CmdMeasStart_Click(t.app);
  EnsureTriodeLoaded(t.app);
  t.app.ui.frmQTtriode.txtVa1.text = "290";
  CheckFieldsTriode(t.app, kQTVa1);
  t.app.ui.frmQTtriode.txtGmNom.text = "1.6";
  CheckFieldsTriode(t.app, kQTGmNom);
  f.txtTitle.text = "ECC83, anode curves";
  Put("setup", "anode_curves_stored_and_live.kvs", SetupText(t.app));

  // A grid sweep on hardware version 3 with "Vg low", a pentode quick test
  // and pins chosen.
  test::SimApp g(3);
  CalibrationRecord v3;
  for (int k = 1; k <= 10; ++k) v3.gain(k) = 1.0;
  v3.intVersion = 3;
  v3.dblV3Ra = v3.dblV3Rs = 10;
  std::ofstream(g.dir.path() / v3.strCalibrationFile, std::ios::binary) << CalFileText(v3);
  StartUp(g.app);
  g.app.ui.Form1.ChkVglow.value = true;
  ChkVglow_Click(g.app);
  g.app.st.qt.intQTtype = 2;
  for (int i = 0; i < 13; ++i) g.app.st.intPin[i] = (i * 7) % 15;
  CmdMeasStart_Click(g.app);
  CmdMeasStart_Click(g.app);
  Put("setup", "grid_sweep_version3.kvs", SetupText(g.app));
}

void Pins() {
  Put("pins", "default.kvs", DefaultPinFileText());
  Put("pins", "edited.kvs", "\r\nanode\r\n  screen grid g2\r\ngrid\r\nkathode\r\nH\xC3\xA9izung 1\r\nH2\r\n");
}

void Results() {
  // What the simulated instrument answers at a few set-points of a sweep.
  test::SimApp t;
  StartUp(t.app);
  CmdMeasStart_Click(t.app);
  CmdMeasStart_Click(t.app);
  sim::Instrument replay(2);
  int n = 0;
  for (const std::string& cmd : t.instrument.commands()) {
    std::string out;
    for (char c : cmd) replay.receive(c, 0, out);
    if (out.size() >= 18 + 38 && (n++ % 4) == 0) Put("result", "result" + std::to_string(n) + ".txt", out.substr(out.size() - 38));
  }
}

void Numbers() {
  const char* typed[] = {"4.7", "-1", "0.5", "200", " 6.3 ", "1e-6", "-.25", "1E+3", "0,5", "19.5", "-100", "0.000001"};
  int n = 0;
  for (const char* s : typed) Put("number", "typed" + std::to_string(n++) + ".txt", s);
  for (double v : {1000.0, 0.125, -2.5e-7, 123456789.123})
    Put("number", "field" + std::to_string(n++) + ".txt", FieldText(v));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  gDir = argv[1];
  Calibration();
  Setups();
  Pins();
  Results();
  Numbers();
  return 0;
}
