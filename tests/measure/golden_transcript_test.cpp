// SPDX-License-Identifier: GPL-3.0-or-later
// The program's observable behaviour, byte for byte: for a heater ramp and a
// sweep, both quick tests and link faults, every command string the
// instrument received, every message, the captions and texts of the windows
// involved and the files they write, compared with a transcript kept beside
// this test. Any change to what goes over the line or what a user sees shows
// up here as a diff. After a change that is meant, rewrite the transcript
// with KELVARO_UPDATE_GOLDEN=1 and review the diff before committing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/number_text.h"
#include "windows/files_window_logic.h"
#include "windows/setup_file_window_logic.h"
#include "measure/measurement_run.h"
#include "measure/measurement_setup.h"
#include "files/data_export.h"
#include "files/setup_file.h"
#include "windows/measure_controls.h"
#include "windows/measure_setup_frame.h"
#include "measure/measurement_types.h"
#include "quicktest/quicktest_report.h"
#include "windows/quicktest_window_logic.h"
#include "support/sim_app.h"

namespace kelvaro {
namespace {

namespace fs = std::filesystem;

// Writes every control a window's visit() lists, one line each.
struct ControlDump {
  // Borrowed from the Transcript that creates the dump, so a dump must not outlive it.
  std::ostringstream& o;
  std::string window;
  // Only departures from visible and enabled are noted, so an ordinary control gets no suffix. A
  // hidden, disabled start button reads: Form1.cmdMeasStart "Measure Curve" hidden disabled.
  void line(const char* name, const std::string& what, const Control& c) {
    o << "  " << window << '.' << name << ' ' << what;
    if (!c.visible) o << " hidden";
    if (!c.enabled) o << " disabled";
    o << '\n';
  }
  // The quotes make empty text and trailing blanks show in a diff. Nothing is escaped, so a text
  // holding line breaks spans several transcript lines.
  static std::string q(const std::string& s) { return '"' + s + '"'; }
  void operator()(const char* n, const Label& c) { line(n, q(c.caption), c); }
  void operator()(const char* n, const Button& c) { line(n, q(c.caption), c); }
  void operator()(const char* n, const TextBox& c) { line(n, q(c.text), c); }
  void operator()(const char* n, const CheckBox& c) { line(n, q(c.caption) + (c.value ? " [x]" : " [ ]"), c); }
  void operator()(const char* n, const OptionButton& c) { line(n, q(c.caption) + (c.value ? " (o)" : " ( )"), c); }
  void operator()(const char* n, const ComboBox& c) { line(n, q(c.text()) + " #" + std::to_string(c.listIndex), c); }
  void operator()(const char* n, const ProgressBar& c) {
    // Streamed because std::to_string would write a floating-point 100 as 100.000000.
    std::ostringstream v;
    v << c.value << " of " << c.min << ".." << c.max << ' ' << q(c.text);
    line(n, v.str(), c);
  }
  // Takes whatever else visit() passes and writes nothing. A new kind of control needs its own
  // overload to appear in the transcript; even a class derived from Label would land here, as the
  // template matches it exactly.
  template <class T>
  void operator()(const char*, const T&) {}
};

struct Transcript {
  std::ostringstream o;
  // Positions in the logs of one SimApp, not tied to it. They must go back to zero when another
  // SimApp takes over.
  std::size_t commandsSeen = 0, messagesSeen = 0;

  void heading(const std::string& name) { o << "== " << name << '\n'; }
  // The commands and messages since the last call.
  void traffic(test::SimApp& s) {
    // All new commands come before all new messages, so the transcript does not record how the two
    // interleaved between calls.
    const auto& cmds = s.instrument.commands();
    for (; commandsSeen < cmds.size(); ++commandsSeen) o << "> " << cmds[commandsSeen] << '\n';
    const auto& shown = s.msg.shown;
    for (; messagesSeen < shown.size(); ++messagesSeen)
      o << "! " << shown[messagesSeen].caption << " | " << shown[messagesSeen].text << '\n';
    // The state is written as its number, so renumbering the state constants changes the
    // transcript.
    o << "  state " << s.app.st.intMeasStat << (s.port.isOpen() ? " port open" : " port closed") << '\n';
  }
  template <class W>
  void controls(const std::string& name, W& w) {
    ControlDump d{o, name};
    w.visit(d);
  }
  void file(const std::string& name, const std::string& bytes) {
    o << "-- " << name << " (" << bytes.size() << " bytes)\n" << bytes;
    // The byte count above is taken before this line break is added: "abc" and "abc" with a final
    // newline look alike below the heading but count 3 and 4 bytes.
    if (!bytes.empty() && bytes.back() != '\n') o << "\n";
    o << "-- end\n";
  }
};

// Gives nintv + 1 points for each value in steps: 10 intervals with "0 -1 -2 -3" make 4 curves of
// 11 points, 44 in all. The type is clicked before the numbers are stored, so nothing the click
// sets can replace them.
void SetUpSweep(App& app, int type, double start, double stop, int nintv, const std::string& steps) {
  app.st.blnFormReady = true;
  FillMeasTypeList(app);
  app.ui.Form1.cboMeasType.select(type);
  CboMeasType_Click(app);
  auto& m = app.st.meas;
  m.dblVar1Start = start;
  m.dblVar1Stop = stop;
  m.intVar1Nintv = nintv;
  app.ui.Form1.txtVar2.text = steps;
  ProcessVar2String(app);
}

// Fixed and handed to the report, so its bytes do not depend on the day of the run.
constexpr const char* kReportDate = "26-12-2026 12:00:00";

// Each scenario starts from a fresh SimApp, so no state carries over, but all share one Transcript
// and their order is part of the compared text.
std::string Record() {
  Transcript t;

  {
    t.heading("heater ramp and anode sweep, twin triode");
    test::SimApp s;
    // This path differs between machines, so it must not find its way into the transcript.
    s.app.workDir = fs::temp_directory_path();
    SetUpSweep(s.app, kTypeVaVg, 0, 250, 10, "0 -1 -2 -3");
    s.msg.clear();
    CmdMeasStart_Click(s.app);  // ping and heater ramp
    t.traffic(s);
    t.controls("Form1", s.app.ui.Form1);
    CmdMeasStart_Click(s.app);  // the sweep
    t.traffic(s);
    t.controls("Form1", s.app.ui.Form1);
    std::string text, problem;
    EXPECT_TRUE(SetupFileText(s.app, text, problem)) << problem;
    t.file("set-up file", text);
    t.file("curves as a matrix", MeasMXText(s.app.st.mx));
    t.file("csv", DataCsvText(s.app));
    std::string list;
    // When the function returns false the section is left out, so a change in that result shows up
    // as a missing or extra block.
    if (DataListText(s.app, list)) t.file("data list", list);
    std::string block;
    if (DataBlockText(s.app, block)) t.file("data block", block);
    CmdMeasStop_Click(s.app);  // heater off
    t.traffic(s);
  }
  for (const bool pentode : {false, true}) {
    t.heading(pentode ? "pentode quick test" : "triode quick test");
    test::SimApp s;
    if (pentode) s.instrument.setTube("pentode");
    s.app.workDir = fs::temp_directory_path();
    SetUpSweep(s.app, kTypeVaVg, 0, 200, 4, "-1");
    s.msg.clear();
    // One click only: it ramps the heater and leaves the sweep unstarted, so the quick test begins
    // from the ready state.
    CmdMeasStart_Click(s.app);
    // The first section leaves this count far above the 12 commands of a full ramp; without the
    // reset the new instrument's ramp would be skipped.
    t.commandsSeen = 0;
    t.messagesSeen = 0;
    t.traffic(s);
    auto& q = s.app.st.qt;
    if (pentode) {
      q.dblQTPVg = -12;
      q.dblQTPIaNom = 40;
      q.dblQTPIsNom = 5;
      q.dblQTPRaNom = 20000;
      q.dblQTPGmNom = 9;
      q.dblQTPMuNom = 180;
      EnsurePentodeLoaded(s.app);
      QTPCmdTest_Click(s.app);
      t.traffic(s);
      t.controls("frmQTpentode", s.app.ui.frmQTpentode);
      t.file("pentode report", QuickTestReportText(s.app, QuickTestKind::Pentode, kReportDate));
    } else {
      q.dblQTTVa1 = q.dblQTTVa2 = 200;
      q.dblQTTVg = -1.5;
      q.dblQTTIa1Nom = q.dblQTTIa2Nom = 1.2;
      q.dblQTTRaNom = 62.5;
      q.dblQTTGmNom = 1.6;
      q.dblQTTMuNom = 100;
      EnsureTriodeLoaded(s.app);
      QTTCmdTest_Click(s.app);
      t.traffic(s);
      t.controls("frmQTtriode", s.app.ui.frmQTtriode);
      t.file("triode report", QuickTestReportText(s.app, QuickTestKind::Triode, kReportDate));
    }
  }
  const struct {
    const char* name;
    // The fault's second field counts commands from 0. A ramp takes 0 to 11 and the sweep's ping
    // is 12, so with no delay commands 16 falls on the fourth point. Adding or removing an earlier
    // command moves the fault.
    sim::Fault fault;
  } faults[] = {
      {"link fault: no ping echo", {sim::FaultKind::Silence, 1, 1}},
      {"link fault: result cut mid sweep", {sim::FaultKind::CutResult, 16, 20}},
      {"link fault: wrong echo in the ramp", {sim::FaultKind::WrongEcho, 5, 3}},
  };
  for (const auto& f : faults) {
    t.heading(f.name);
    test::SimApp s;
    s.app.workDir = fs::temp_directory_path();
    SetUpSweep(s.app, kTypeVaVg, 0, 200, 4, "-1 -2");
    s.msg.clear();
    // Injected before the first click because two of the faults strike during the ping or ramp.
    s.instrument.injectFault(f.fault);
    t.commandsSeen = 0;
    t.messagesSeen = 0;
    CmdMeasStart_Click(s.app);
    // After a failed ping the state is idle, where another click would start a new ramp instead of
    // the sweep.
    if (s.app.st.intMeasStat == kReady) CmdMeasStart_Click(s.app);
    t.traffic(s);
    t.controls("Form1", s.app.ui.Form1);
  }
  return t.o.str();
}

TEST(GoldenTranscript, RampSweepQuickTestsAndFaultsAreUnchanged) {
  // Found through the source path given to the compiler; if that is relative, it resolves against
  // the working directory.
  const fs::path golden = fs::path(__FILE__).parent_path() / "golden" / "transcript.txt";
  const std::string now = Record();
  // Only the exact value "1" rewrites; "0" or "yes" still compares.
  if (const char* u = std::getenv("KELVARO_UPDATE_GOLDEN"); u && std::string(u) == "1") {
    fs::create_directories(golden.parent_path());
    // Binary here and on reading, so no platform translates line ends. The temporary stream closes
    // at the end of the statement.
    std::ofstream(golden, std::ios::binary) << now;
    GTEST_SKIP() << "transcript rewritten: " << golden;
  }
  std::ifstream in(golden, std::ios::binary);
  ASSERT_TRUE(in) << "no transcript at " << golden;
  std::stringstream kept;
  kept << in.rdbuf();
  const std::string before = kept.str();
  if (before == now) return;
  // Name the first line that differs, with its neighbours, rather than
  // printing two transcripts of several thousand lines.
  std::istringstream a(before), b(now);
  std::string la, lb;
  int line = 0;
  std::vector<std::string> context;
  while (true) {
    // Both sides are read on every pass, so they stay on the same line number even when one ends
    // first.
    const bool ga = static_cast<bool>(std::getline(a, la));
    const bool gb = static_cast<bool>(std::getline(b, lb));
    ++line;
    if (!ga && !gb) break;
    if (!ga || !gb || la != lb) {
      std::string around;
      for (auto& c : context) around += "    " + c + "\n";
      // FAIL returns from the test, so only the first difference is reported.
      FAIL() << "transcript differs at line " << line << "\n  kept: " << (ga ? la : "(end)")
             << "\n  now:  " << (gb ? lb : "(end)") << "\n  before it:\n" << around;
    }
    // Both lines are equal here, so one copy serves for both sides.
    context.push_back(la);
    if (context.size() > 4) context.erase(context.begin());
  }
}

}  // namespace
}  // namespace kelvaro
