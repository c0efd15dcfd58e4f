// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_checks.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "calib/calibration_file.h"
#include "common/number_text.h"
#include "common/text_file.h"
#include "files/pins.h"
#include "windows/setup_file_window_logic.h"
#include "link/result_decoding.h"
#include "windows/measure_setup_frame.h"
#include "support/fakes.h"
#include "windows/startup.h"
#include "windows/setup_file_window_logic.h"

namespace kelvaro::checks {
namespace {

// Both loaders must say where a refused file is wrong. This is a plain substring test, so a loader
// message reworded without "line " makes every refusal count as a failure.
bool NamesALine(const std::string& problem) { return problem.find("line ") != std::string::npos; }

// An empty string means the check passed and any other text is the complaint. The other checks
// here follow the same convention, so the first complaint can be handed straight up. NaN and
// infinities are complaints too, because the finite test comes first.
std::string Within(const char* what, double v, double lo, double hi) {
  // A quantity read in thousandths may sit half a thousandth past an end
  // before it is held there; anything further is out of range.
  if (std::isfinite(v) && v >= lo - 1e-9 && v <= hi + 1e-9) return {};
  return std::string(what) + " is " + FieldText(v) + ", outside " + FieldText(lo) + " to " + FieldText(hi);
}

// ---- calibration ---------------------------------------------------------

// The record before the file is read, as start-up has it.
CalibrationRecord StartRecord() {
  // The ranges are also checked after a refused file, so a gain the loader never reached must
  // already lie within 0.8 to 1.25. The gains are numbered from 1 to 10.
  CalibrationRecord c;
  for (int k = 1; k <= 10; ++k) c.gain(k) = 1.0;
  return c;
}

// Returns the first field found out of range. It runs on whatever the loader left in the record,
// whether the file was taken or refused.
std::string CalibrationRanges(const CalibrationRecord& c) {
  for (int k = 1; k <= 10; ++k)
    if (auto e = Within(("gain " + std::to_string(k)).c_str(), c.gain(k), 0.8, 1.25); !e.empty()) return e;
  if (c.intCOMport < 1 || c.intCOMport > 10) return "port " + std::to_string(c.intCOMport);
  if (c.intVersion < 1 || c.intVersion > 3) return "version " + std::to_string(c.intVersion);
  const double res[] = {c.dblV1Ra, c.dblV1Rs, c.dblV2Ra, c.dblV2Rs, c.dblV3Ra, c.dblV3Rs};
  for (double r : res)
    if (auto e = Within("a sense resistor", r, 0, 1000); !e.empty()) return e;
  return {};
}

// A mid-scale result decoded with the calibration: every value finite.
std::string DecodesFinite(const CalibrationRecord& c) {
  // A resistor of 0 passes the range check but cannot be decoded with, so such a record is let
  // through here. Writing it as "not above 0" catches NaN as well.
  if (!(c.activeRa() > 0) || !(c.activeRs() > 0)) return {};  // refused with its own message
  // The 38 characters split into status 10, the fields 0200 0200 0100 0100 0400 0300 0800 0400,
  // and the two decimal codes 01 and 01, which satisfies WellFormedResult.
  const DecodedResult r = DecodeResult("10020002000100010004000300080004000101", c, 19.0, 6, true);
  if (!r.ok()) return "a mid-scale result is refused: " + r.error;
  for (double v : {r.ia, r.is, r.va, r.vs, r.vaMeas, r.vsMeas, r.vsupMeas})
    if (!std::isfinite(v)) return "the decoder gives " + FieldText(v);
  return {};
}

// ---- set-up --------------------------------------------------------------

// A program after start-up; each input starts from a copy of its state.
struct SetupRig {
  // StartUp runs on base alone, and base is then only copied from. An input is loaded into work,
  // and the text saved from work is loaded into again. Those two never go through StartUp, so the
  // constructor gives them the drawing hook that Redraw needs.
  test::TestApp base, work, again;
  SetupRig() {
    StartUp(base.app);
    for (test::TestApp* t : {&work, &again}) t->app.drawPicture = base.app.drawPicture;
  }
  // Copies just the state, the controls and the distribution data, then empties the recorders and
  // leaves one prepared answer. Anything else in App that a load can change would carry over from
  // one input to the next and must be added here.
  void Reset(test::TestApp& t, bool answer) {
    t.app.st = base.app.st;
    t.app.ui = base.app.ui;
    t.app.dist = base.app.dist;
    t.msg.clear();
    t.msg.answers = {answer};
    t.canvas.ops.clear();
  }
};

// Built on the first call and kept, so start-up is paid for once per process. All set-up checks
// share this one rig, so two of them must not run at the same time.
SetupRig& Rig() {
  static SetupRig rig;
  return rig;
}

// The saved text comes back through the parameter; the return value is the complaint, empty on
// success.
std::string SaveText(const App& app, std::string& text) {
  std::string problem;
  if (!SetupFileText(app, text, problem)) return "the set-up cannot be saved (" + problem + ")";
  return {};
}

// Whatever the windows would correct or clamp in the applied set-up.
std::string SetupRanges(test::TestApp& t) {
  // The checks run from the main window's fields through the graph and the pins to the quick test,
  // and the first complaint ends them.
  App& app = t.app;
  const auto& st = app.st;
  const auto& f = app.ui.Form1;
  // The main window's own checks of the measurement set-up and the stepping
  // values: they warn about anything they would correct.
  t.msg.clear();
  // These two may write corrections into the application, so the caller takes its saved text
  // before coming here. The recorder is emptied first, so a message shown during loading is not
  // mistaken for a correction.
  CheckMeasFields(app);
  ProcessVar2String(app);
  if (!t.msg.shown.empty()) return "the main window corrects a loaded value: " + t.msg.shown[0].text;

  const auto& g = st.graph;
  // With the first entry of the X scale list chosen, the X limits are not applied; the ends must
  // still be in order.
  const bool xTracks = f.cboXScale.listIndex == 0;
  // Written as a negated "less than" so that a NaN at either end fails too.
  if (!(g.dblXmin < g.dblXmax)) return "X min not below X max";
  if (!xTracks) {
    if (auto e = Within("X min", g.dblXmin, g.dblXminLimit, g.dblXmaxLimit); !e.empty()) return e;
    if (auto e = Within("X max", g.dblXmax, g.dblXminLimit, g.dblXmaxLimit); !e.empty()) return e;
  }
  if (!(g.dblY1min < g.dblY1max) || !(g.dblY2min < g.dblY2max)) return "a Y min not below its max";
  for (double y : {g.dblY1min, g.dblY1max, g.dblY2min, g.dblY2max})
    if (auto e = Within("a Y axis end", y, 0, 1000000); !e.empty()) return e;
  for (int n : {g.intXmajor, g.intY1major, g.intY2major})
    if (n < 1 || n > 10) return "a tick count of " + std::to_string(n);
  double degree = 0;
  // The degree is kept as text in its box, so it has to parse before its range can be tested.
  if (!ParseNumber(f.txtDegree.text, degree) || degree < 0 || degree > 25) return "degree \"" + f.txtDegree.text + "\"";
  for (const ComboBox* c : {&f.cboIaRange, &f.cboIsRange, &f.cboAverage, &f.cboCompliance, &f.cboY1Var, &f.cboY2Var,
                            &f.cboY1Marker, &f.cboY2Marker, &f.cboY1Line, &f.cboY2Line, &f.cboXScale, &f.cboY1Scale,
                            &f.cboY2Scale})
    if (c->listIndex < -1 || c->listIndex >= static_cast<int>(c->items.size()))
      return "list position " + std::to_string(c->listIndex);
  for (int p : st.intPin)
    if (p < 0 || p > 14) return "pin entry " + std::to_string(p);

  // The quick-test window's ranges (anode by hardware version, grid by "Vg
  // low"): centre and both step points inside, percentages not negative.
  const auto& q = st.qt;
  // These limits must agree with those of the quick-test window; a range changed there has to be
  // changed here as well.
  if (q.intQTtype != 1 && q.intQTtype != 2) return "quick-test type " + std::to_string(q.intQTtype);
  const int ver = st.cal.intVersion;
  const double aLo = ver == 1 || ver == 2 ? 2 : 0, aHi = ver == 1 ? 300 : ver == 2 ? 1000 : 50;
  const double gLo = f.ChkVglow.value ? -10 : -100, gHi = f.ChkVglow.value ? 5 : 0;
  struct V {
    const char* what;
    double v, p, lo, hi;
    bool grid;
  };
  // Each row holds the name, the centre voltage, the step in percent, the two limits and whether
  // it is a grid.
  const V volts[] = {{"triode Va1", q.dblQTTVa1, q.dblQTTVa1Proc, aLo, aHi, false},
                     {"triode Va2", q.dblQTTVa2, q.dblQTTVa2Proc, aLo, aHi, false},
                     {"triode Vg", q.dblQTTVg, q.dblQTTVgProc, gLo, gHi, true},
                     {"pentode Va", q.dblQTPVa, q.dblQTPVaProc, aLo, aHi, false},
                     {"pentode Vs", q.dblQTPVs, q.dblQTPVsProc, aLo, aHi, false},
                     {"pentode Vg", q.dblQTPVg, q.dblQTPVgProc, gLo, gHi, true}};
  for (const V& x : volts) {
    // The step is a percentage of the centre, made positive because grid voltages are negative. An
    // anode at 250 V with 10 % gives 25 V and the points 225 and 275, inside 2 to 300. With 25 %
    // it gives 62.5 V, and the upper point 312.5 is refused.
    const double s = std::fabs(x.v / 100 * x.p);
    if (auto e = Within(x.what, x.v, x.lo, x.hi); !e.empty()) return "quick test: " + e;
    // A grid step may exceed 100 %, since its voltage is small and the limits on the step points
    // still bound it.
    if (x.p < 0 || (!x.grid && x.p > 100)) return std::string("quick test: ") + x.what + " step of " + FieldText(x.p) + " %";
    if (auto e = Within(x.what, x.v - s, x.lo, x.hi); !e.empty()) return "quick test, lower step point: " + e;
    if (auto e = Within(x.what, x.v + s, x.lo, x.hi); !e.empty()) return "quick test, upper step point: " + e;
  }
  const double noms[] = {q.dblQTTIa1Nom, q.dblQTTIa2Nom, q.dblQTTRaNom, q.dblQTTMuNom, q.dblQTPIaNom,
                         q.dblQTPIsNom,  q.dblQTPRaNom,  q.dblQTPMuNom};
  for (double n : noms)
    if (auto e = Within("quick test: a nominal value", n, 0, 1000); !e.empty()) return e;
  for (double n : {q.dblQTTGmNom, q.dblQTPGmNom})
    if (auto e = Within("quick test: a nominal gm", n, 0, 100); !e.empty()) return e;
  return {};
}

// A row field as the file format defines it: one whole number, a sign only
// in front.
bool WholeNumber(const std::string& t) {
  // The sign is skipped only if something follows it, so a lone "-" reaches the digit loop and
  // fails. "+5" passes and "5-" does not.
  std::size_t i = t.size() > 1 && (t[0] == '-' || t[0] == '+') ? 1 : 0;
  if (i >= t.size()) return false;
  for (; i < t.size(); ++i)
    if (t[i] < '0' || t[i] > '9') return false;
  return true;
}

// The row lines of a loaded input, found where the saved file has its block
// counts (the lines before them are laid out alike), each of whose first
// seven fields must be a whole number.
std::string RowFields(const std::vector<std::string>& in, const std::vector<std::string>& saved) {
  // An input that ends at its first marker holds no blocks.
  std::size_t first = 0;
  while (first < saved.size() && saved[first].find("not yet the end of file") == std::string::npos) ++first;
  // The saved text serves as a map: its labels give the line positions, and the input is read at
  // the same positions. A -1 at the first marker means the input ends there.
  std::int32_t end = 0;
  if (first >= in.size() || !LeadingInt(in[first], end) || end == -1) return {};
  std::size_t count = 0;
  while (count < saved.size() && saved[count].find("number of points in stored curve") == std::string::npos) ++count;
  for (int block = 0; block < 2 && count < in.size(); ++block) {
    std::int32_t marker = 0, rows = 0;
    // The line before a count is its end marker. The test for 0 comes first because count - 1
    // would otherwise wrap round.
    if (count == 0 || !LeadingInt(in[count - 1], marker) || marker == -1 || !LeadingInt(in[count], rows)) break;
    // The row lines follow their count directly. The second condition stops at the end of an input
    // that promises more rows than it has.
    for (std::int32_t k = 1; k <= rows && count + k < in.size(); ++k) {
      const std::string& line = in[count + k];
      std::size_t pos = 0;
      for (int field = 0; field < 7; ++field) {
        std::size_t a = line.find_first_not_of(" \t", pos);
        // A row with fewer than seven fields is not reported here; only the fields present are
        // judged.
        if (a == std::string::npos) break;
        std::size_t b = line.find_first_of(" \t", a);
        std::string t = line.substr(a, b == std::string::npos ? std::string::npos : b - a);
        if (!WholeNumber(t)) return "row line " + std::to_string(count + k + 1) + " was taken with the field \"" + t + "\"";
        pos = b;
      }
    }
    // Steps over the rows and the next marker to the next count. With the count at index 40 and 3
    // rows, the rows are 41 to 43, the marker is 44 and the next count is 45.
    count += static_cast<std::size_t>(rows) + 2;
  }
  return {};
}

// ---- pins ----------------------------------------------------------------

int Utf8Chars(const std::string& s) {
  // Counts the bytes that do not continue a UTF-8 character, so "é", stored as C3 A9, counts once.
  int n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// ---- result strings ------------------------------------------------------

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// The form of a result as the instrument's protocol defines it.
bool WellFormedResult(const std::string& r) {
  // The length is tested first, so the indexing below stays inside the string. The first 34
  // characters are the status byte and eight four-digit fields, in hex of either case.
  if (r.size() != 38) return false;
  for (int i = 0; i < 34; ++i)
    if (!IsHexDigit(r[i])) return false;
  for (int i = 34; i < 38; ++i)
    if (r[i] < '0' || r[i] > '9') return false;
  // The last four digits are two decimal codes of 00 to 07 each: "0107" is accepted, "0108" is
  // not.
  return (r[34] - '0') * 10 + (r[35] - '0') <= 7 && (r[36] - '0') * 10 + (r[37] - '0') <= 7;
}

}  // namespace

// Loads the bytes, checks the ranges and a decode whatever the outcome, and then takes one of two
// ways: a refusal must name a line, and an accepted record must survive saving and loading.
std::string CheckCalibrationInput(const std::string& bytes) {
  CalibrationRecord rec = StartRecord();
  std::string problem;
  const bool ok = LoadCalLines(rec, SplitLines(bytes), problem);
  if (auto e = CalibrationRanges(rec); !e.empty()) return (ok ? "loaded: " : "read before the damage: ") + e;
  if (auto e = DecodesFinite(rec); !e.empty()) return e;
  if (!ok) return NamesALine(problem) ? std::string() : "the refusal names no line: " + problem;
  const std::string text = CalFileText(rec);
  CalibrationRecord back = StartRecord();
  if (!LoadCalLines(back, SplitLines(text), problem)) return "the saved file does not load: " + problem;
  // Texts are compared rather than records, so digits lost in the first writing do not count as a
  // change.
  if (CalFileText(back) != text) return "save and load again change the record";
  return {};
}

// A refused input must leave the set-up as it was. An accepted one must save, lie within the
// ranges, and save to the same text after being loaded a second time.
std::string CheckSetupInput(const std::string& bytes) {
  SetupRig& rig = Rig();
  // Half the inputs answer No to the heater-source question.
  rig.Reset(rig.work, bytes.size() % 2 == 0);
  // Taken before loading, as the reference that shows whether a refused file altered anything.
  std::string before, problem;
  if (auto e = SaveText(rig.work.app, before); !e.empty()) return "start state: " + e;
  if (!OpenSetupLines(rig.work.app, SplitLines(bytes), problem)) {
    if (!NamesALine(problem)) return "the refusal names no line: " + problem;
    std::string after;
    SaveText(rig.work.app, after);
    return after == before ? std::string() : "a refused file changed the set-up";
  }
  Redraw(rig.work.app);  // as "Open Setup" ends
  std::string first;
  if (auto e = SaveText(rig.work.app, first); !e.empty()) return "loaded: " + e;
  if (auto e = RowFields(SplitLines(bytes), SplitLines(first)); !e.empty()) return e;
  // Comes after the first save, because the window checks inside may change the fields.
  if (auto e = SetupRanges(rig.work); !e.empty()) return e;
  // The second load starts from a fresh copy of the start state, so a value missing from the saved
  // text shows up as a difference.
  rig.Reset(rig.again, true);
  if (!OpenSetupLines(rig.again.app, SplitLines(first), problem)) return "the saved set-up does not load: " + problem;
  Redraw(rig.again.app);
  std::string second;
  if (auto e = SaveText(rig.again.app, second); !e.empty()) return "loaded again: " + e;
  return second == first ? std::string() : "save and load again change the set-up";
}

std::string CheckPinInput(const std::string& bytes) {
  const auto names = PinNamesOf(SplitLines(bytes));
  // The number of names is fixed whatever the file holds, so short and overlong inputs must both
  // yield kPinNames entries.
  if (names.size() != static_cast<std::size_t>(kPinNames)) return "the lists get " + std::to_string(names.size()) + " names";
  std::string text;
  for (const auto& n : names) {
    // The limit is in characters, not bytes: ten "é" take 20 bytes and still pass.
    if (Utf8Chars(n) > 10) return "a name of " + std::to_string(Utf8Chars(n)) + " characters";
    if (!n.empty() && (n[0] == ' ' || n[0] == '\t')) return "a name with a leading blank";
    if (n.find('\n') != std::string::npos) return "a name holding a line end";
    text += n + "\r\n";
  }
  return PinNamesOf(SplitLines(text)) == names ? std::string() : "the names written and read again differ";
}

std::string CheckResultInput(const std::string& bytes) {
  // The calibration and the choices vary with the input's length.
  CalibrationRecord cal = StartRecord();
  cal.intVersion = 1 + static_cast<int>(bytes.size() % 3);
  // The sense resistors must be above 0, or the decoder would refuse even a well-formed string and
  // the comparison below would fail.
  cal.dblV1Ra = cal.dblV1Rs = 18;
  cal.dblV3Ra = cal.dblV3Rs = 10;
  const int averageIndex = static_cast<int>(bytes.size() % 7);
  const DecodedResult r = DecodeResult(bytes, cal, 19.0, averageIndex, bytes.size() % 2 == 0);
  const bool wellFormed = WellFormedResult(bytes);
  // Checks both directions: the decoder must accept exactly the strings that WellFormedResult
  // accepts.
  if (r.ok() != wellFormed) return wellFormed ? "a well-formed result is refused: " + r.error : "a malformed result is taken";
  if (!r.ok()) return {};
  for (double v : {r.ia, r.is, r.va, r.vs, r.iaComp, r.isComp, r.vaMeas, r.vsMeas, r.vsupMeas, r.vneg})
    if (!std::isfinite(v)) return "the decoder gives " + FieldText(v);
  if (r.compliance != (bytes.compare(0, 2, "11") == 0)) return "compliance not as the status byte says";
  // Field k starts at 4k - 2, after the two status characters: field 1 at offset 2, field 8 at
  // offset 30, ending just before the codes at 34.
  for (int k = 1; k <= 8; ++k)
    if (r.fieldText[k] != bytes.substr(4 * k - 2, 4)) return "field " + std::to_string(k) + " shown as " + r.fieldText[k];
  const int f = r.averagingFactor;
  if (f != 1 && f != 2 && f != 4 && f != 8 && f != 16 && f != 32) return "an averaging factor of " + std::to_string(f);
  return {};
}

std::string CheckNumberInput(const std::string& bytes) {
  // A marker value: if ParseNumber refuses the text, v must still hold exactly this.
  const double untouched = 12345.678;
  double v = untouched;
  if (!ParseNumber(bytes, v)) return v == untouched ? std::string() : "a refused text changed the value";
  if (!std::isfinite(v)) return "a text read as " + FieldText(v);
  for (char c : bytes)
    if (!std::strchr(" \t+-.0123456789eE", c) && c != DecimalSeparator())
      return "a text with the character code " + std::to_string(static_cast<unsigned char>(c)) + " is taken";
  // The field text of the value reads back as the value (to its 15 digits).
  double back = 0;
  if (!ParseNumber(FieldText(v), back)) return "the field text \"" + FieldText(v) + "\" is not read back";
  // The tolerance is relative, about 2e-12 for a value of 200. The tiny constant keeps the bound
  // above zero when v is 0.
  if (std::fabs(back - v) > 1e-14 * std::fabs(v) + 1e-300) return "\"" + FieldText(v) + "\" reads back as another value";
  return {};
}

// Each name here needs its branch in CheckInput, spelled alike.
const std::vector<std::string>& TargetNames() {
  static const std::vector<std::string> names = {"calibration", "setup", "pins", "result", "number"};
  return names;
}

// An unknown target returns a complaint instead of passing, so a misspelt name cannot look like a
// successful check.
std::string CheckInput(const std::string& target, const std::string& bytes) {
  if (target == "calibration") return CheckCalibrationInput(bytes);
  if (target == "setup") return CheckSetupInput(bytes);
  if (target == "pins") return CheckPinInput(bytes);
  if (target == "result") return CheckResultInput(bytes);
  if (target == "number") return CheckNumberInput(bytes);
  return "no check named " + target;
}

}  // namespace kelvaro::checks
