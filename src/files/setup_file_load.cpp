// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a set-up file back. The values go in in file order through the
// main window's own change handling; the first damaged line ends the load.
#include <cmath>
#include <cstdint>

#include "common/number_text.h"
#include "files/file_choice.h"
#include "common/text_file.h"
#include "files/setup_file.h"
#include "graph/graph_settings.h"
#include "measure/measurement_setup.h"
#include "measure/measurement_types.h"
#include "quicktest/quicktest_window_logic.h"
#include "measure/heater_supply.h"

namespace kelvaro {
namespace {

// Half a thousandth: a value the file rounded to thousandths still counts as
// inside its limits, and is then held at the limit.
constexpr double kSlack = 0.0005;

class LineReader {
 public:
  LineReader(const std::vector<std::string>& lines, std::string& problem) : lines_(lines), problem_(problem) {}

  // Leading integer of the next line.
  bool value(std::int32_t& v, const std::string& what) {
    if (!present(what)) return false;
    if (!LeadingInt(lines_[next_], v)) return fail("line " + std::to_string(next_ + 1) + " holds no number for " + Q(what));
    ++next_;
    return true;
  }
  // An integer within lo..hi.
  bool value(std::int32_t& v, const std::string& what, std::int32_t lo, std::int32_t hi) {
    if (!value(v, what)) return false;
    if (v < lo || v > hi)
      return fail("line " + std::to_string(next_) + " holds " + std::to_string(v) + " for " + Q(what) + ", outside " +
                  std::to_string(lo) + " to " + std::to_string(hi));
    return true;
  }
  bool flag(bool& b, const std::string& what) {
    std::int32_t v = 0;
    if (!value(v, what, 0, 1)) return false;
    b = v == 1;
    return true;
  }
  // A list position: -1 (nothing selected) or an entry of the list.
  bool position(int& p, const ComboBox& list, const std::string& what) {
    std::int32_t v = 0;
    if (!value(v, what)) return false;
    if (v < -1 || v >= static_cast<std::int32_t>(list.items.size()))
      return fail("line " + std::to_string(next_) + " holds list position " + std::to_string(v) + " for " + Q(what) +
                  ", beyond the " + std::to_string(list.items.size()) + " entries of the list");
    p = v;
    return true;
  }
  // A quantity in thousandths.
  bool milli(double& d, const std::string& what) {
    std::int32_t v = 0;
    if (!value(v, what)) return false;
    d = v / 1000.0;
    return true;
  }
  // A quantity in thousandths within lo..hi.
  bool milli(double& d, const std::string& what, double lo, double hi) {
    double x = 0;
    if (!milli(x, what)) return false;
    if (x < lo - kSlack || x > hi + kSlack)
      return fail("line " + std::to_string(next_) + " holds " + FieldText(x) + " for " + Q(what) + ", outside " +
                  FieldText(lo) + " to " + FieldText(hi));
    d = x < lo ? lo : x > hi ? hi : x;
    return true;
  }
  bool text(std::string& s, const std::string& what) {
    if (!present(what)) return false;
    s = lines_[next_++];
    return true;
  }
  bool skip(int n, const std::string& what) {
    for (int i = 0; i < n; ++i) {
      if (!present(what)) return false;
      ++next_;
    }
    return true;
  }
  // A row line: seven integers.
  bool row(std::int32_t (&v)[7], const std::string& what) {
    if (!present(what)) return false;
    const std::string& line = lines_[next_];
    std::size_t pos = 0;
    for (int i = 0; i < 7; ++i) {
      std::size_t start = line.find_first_not_of(" \t", pos);
      std::size_t end = start == std::string::npos ? std::string::npos : line.find_first_of(" \t", start);
      std::string field = start == std::string::npos ? std::string() : line.substr(start, end - start);
      if (field.empty() || !LeadingInt(field, v[i]) || field.find_first_not_of("+-0123456789") != std::string::npos)
        return fail("line " + std::to_string(next_ + 1) + " of " + what + " does not hold seven whole numbers");
      pos = end;
    }
    ++next_;
    return true;
  }
  bool fail(const std::string& p) {
    problem_ = p;
    return false;
  }
  std::size_t next() const { return next_; }
  const std::vector<std::string>& lines() const { return lines_; }
  // Looks at a later line without moving on.
  bool peek(std::size_t index, std::int32_t& v) const { return index < lines_.size() && LeadingInt(lines_[index], v); }

 private:
  static std::string Q(const std::string& s) { return "\"" + s + "\""; }
  bool present(const std::string& what) {
    if (next_ < lines_.size()) return true;
    return fail("the file ends after line " + std::to_string(lines_.size()) + ", where " + Q(what) + " should follow");
  }
  const std::vector<std::string>& lines_;
  std::string& problem_;
  std::size_t next_ = 0;
};

// Reads one block of rows into the matrix from `firstRow` and ends it. A
// block cut short keeps the rows read, ended after them.
bool ReadBlock(App& app, LineReader& in, int firstRow, const char* countName, const char* what, bool live) {
  auto& mx = app.st.mx;
  std::int32_t count = 0;
  if (!in.value(count, countName, 0, 1000)) return false;
  for (int k = 0; k < count; ++k) {
    std::int32_t v[7];
    if (!in.row(v, what)) {
      mx(firstRow + k, 0) = -1;
      return false;
    }
    int r = firstRow + k;
    mx(r, 0) = v[0];
    for (int c = 1; c <= 6; ++c) mx(r, c) = v[c] / 1000.0;
    // The compliance mark is not kept in the file; a loaded point counts as a
    // good one, not as whatever an earlier sweep left in that row.
    if (live) mx(r, 7) = 1;
  }
  if (count < 1000) mx(firstRow + count, 0) = -1;
  return true;
}

bool Apply(App& app, LineReader& in) {
  auto& st = app.st;
  auto& m = st.meas;
  auto& g = st.graph;
  auto& q = st.qt;
  auto& f = app.ui.Form1;
  std::int32_t v = 0;
  bool b = false;

  // 1, 2. Heater supply, through the box's own change handling.
  if (!in.milli(m.dblExtVheat, "external heater voltage (*1000)", 1, 40)) return false;
  if (!in.flag(b, "external heater flag")) return false;
  if (b != f.chkExtVheat.value) {
    f.chkExtVheat.value = b;
    ChkExtVheat_Click(app);
  }
  if (!in.skip(8, "system variable")) return false;

  // 4. Type selection. "Vg low" is taken over first, so the grid limits the
  // type selection sets are those of the file and the values read next stay.
  std::size_t typeLine = in.next();
  if (!in.value(v, "measurement type", 0, kMeasTypeCount - 1)) return false;
  std::int32_t n = 0, vglow = 0;
  if (in.peek(typeLine + 8, n) && n >= 1 && n <= kMaxVar2 && in.peek(typeLine + 8 + 1 + n + 5, vglow) &&
      (vglow == 0 || vglow == 1))
    f.ChkVglow.value = vglow == 1;
  m.intMeasType = v;
  f.cboMeasType.select(v);
  SelectMeas(app);

  // 5. The measurement values, within the limits the type has just set.
  if (!in.milli(m.dblVar1Start, "Variable 1 Start (*1000)", m.dblVar1StartMin, m.dblVar1StopMax)) return false;
  if (!in.milli(m.dblVar1Stop, "Variable 1 Stop (*1000)", m.dblVar1StartMin, m.dblVar1StopMax)) return false;
  if (m.dblVar1Start >= m.dblVar1Stop)
    return in.fail("line " + std::to_string(in.next()) + " holds a stop value not above the start value");
  if (!in.value(v, "Variable 1 number of intervals", 1, m.intVar1NintvMax)) return false;
  m.intVar1Nintv = v;
  if (!in.flag(b, "Variable 1 log/lin")) return false;
  f.chkMeasLog.value = b;
  if (!in.milli(m.dblConst1, "Constant 1 (*1000)", m.dblConst1Min, m.dblConst1Max)) return false;
  if (f.txtConst2.visible) {
    if (!in.milli(m.dblConst2, "Constant 2 (*1000)", m.dblConst2Min, m.dblConst2Max)) return false;
  } else if (!in.milli(m.dblConst2, "Constant 2 (*1000)")) {
    return false;
  }
  if (!in.milli(m.dblDelay, "Delay (*1000)", m.dblDelayMin, m.dblDelayMax)) return false;
  if (!in.value(n, "number of stepping variables", 1, kMaxVar2)) return false;
  for (int i = 0; i < n; ++i) {
    // The values read before a damaged one stay in use.
    if (!in.milli(m.dblVar2[i], "stepping variable", m.dblVar2Min, m.dblVar2Max)) return false;
    m.intVar2Count = i + 1;
  }

  // 6. Instrument options.
  if (!in.position(f.cboIaRange.listIndex, f.cboIaRange, "Ia Range")) return false;
  if (!in.position(f.cboIsRange.listIndex, f.cboIsRange, "Is Range")) return false;
  if (!in.position(f.cboAverage.listIndex, f.cboAverage, "no. Averagings")) return false;
  if (!in.position(f.cboCompliance.listIndex, f.cboCompliance, "Compliance")) return false;
  if (!in.flag(f.chkBeep.value, "to Beep or not to Beep")) return false;
  if (!in.flag(f.ChkVglow.value, "low voltage grid")) return false;
  if (!in.skip(3, "spare measurement variable")) return false;
  UpdateMeasFields(app);

  // 7. Graph settings.
  ComboBox* lists[] = {&f.cboY1Var,  &f.cboY2Var,  &f.cboY1Marker, &f.cboY2Marker, &f.cboY1Line,
                       &f.cboY2Line, &f.cboXScale, &f.cboY1Scale,  &f.cboY2Scale};
  const char* listNames[] = {"Y1 axis variable", "Y2 axis variable", "Y1 marker",       "Y2 marker",      "Y1 line style",
                             "Y2 line style",    "X axis scaling",   "Y1 axis scaling", "Y2 axis scaling"};
  for (int i = 0; i < 9; ++i)
    if (!in.position(lists[i]->listIndex, *lists[i], listNames[i])) return false;
  double* mins[] = {&g.dblXmin, &g.dblY1min, &g.dblY2min};
  double* maxs[] = {&g.dblXmax, &g.dblY1max, &g.dblY2max};
  const char* minNames[] = {"Xmin (*1000)", "Y1min (*1000)", "Y2min (*1000)"};
  const char* maxNames[] = {"Xmax (*1000)", "Y1max (*1000)", "Y2max (*1000)"};
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i)
    if (!in.milli(lo[i], minNames[i])) return false;
  for (int i = 0; i < 3; ++i) {
    if (!in.milli(hi[i], maxNames[i])) return false;
    if (lo[i] >= hi[i])
      return in.fail("line " + std::to_string(in.next()) + " holds a maximum not above the minimum of its axis");
    *mins[i] = lo[i];
    *maxs[i] = hi[i];
  }
  int* ticks[] = {&g.intXmajor, &g.intY1major, &g.intY2major};
  const char* tickNames[] = {"number of X-ticks", "number of Y1-ticks", "number of Y2-ticks"};
  for (int i = 0; i < 3; ++i) {
    if (!in.value(v, tickNames[i], 1, 10)) return false;
    *ticks[i] = v;
  }
  if (!in.value(v, "degree of polynom", 0, 25)) return false;
  f.txtDegree.text = FieldText(v);
  double pmax = 0;
  if (!in.milli(pmax, "Pmax ")) return false;
  f.txtPmax.text = FieldText(pmax);
  if (!in.skip(1, "spare variable")) return false;
  if (!in.flag(f.chkKeepPlot.value, "Keep Plot check box")) return false;
  if (!in.flag(f.chkColor.value, "Color check box")) return false;
  if (!in.flag(f.chkGrid.value, "Grid check box")) return false;

  // 8. Title: each button in turn is cleared and selected when its line holds
  // 1; selecting one clears the others, as option buttons do.
  OptionButton* opts[] = {&f.optTitleOff, &f.optTitleTop, &f.optTitleGraph};
  const char* optNames[] = {"title off flag", "title top flag", "title top flag"};
  for (int i = 0; i < 3; ++i) {
    if (!in.flag(b, optNames[i])) return false;
    opts[i]->value = false;
    if (b)
      for (int k = 0; k < 3; ++k) opts[k]->value = k == i;
  }
  if (!in.text(f.txtTitle.text, "the title")) return false;
  if (!in.skip(5, "spare graph variable")) return false;
  UpdateGraphFields(app);

  // 9. Pins.
  for (int i = 0; i <= 20; ++i) {
    if (!in.value(v, "pinning position", 0, 14)) return false;
    st.intPin[i] = v;
  }
  if (!in.skip(20, "spare variable")) return false;

  // 10. A shorter file may end here.
  if (!in.value(v, "end-of-file marker")) return false;
  if (v == -1) return true;

  // 11, 12. Quick-test settings and the two "Append" boxes.
  if (!in.value(v, "Quick Test: triode of pentode flag", 1, 2)) return false;
  q.intQTtype = v;
  double* qt[] = {&q.dblQTTVa1,   &q.dblQTTVa1Proc, &q.dblQTTVa2,   &q.dblQTTVa2Proc, &q.dblQTTVg,    &q.dblQTTVgProc,
                  &q.dblQTTIa1Nom, &q.dblQTTIa2Nom, &q.dblQTPVa,    &q.dblQTPVaProc,  &q.dblQTPVs,    &q.dblQTPVsProc,
                  &q.dblQTPVg,    &q.dblQTPVgProc,  &q.dblQTPIaNom, &q.dblQTPIsNom,   &q.dblQTPRaNom, &q.dblQTPGmNom,
                  &q.dblQTPMuNom, &q.dblQTTRaNom,   &q.dblQTTGmNom, &q.dblQTTMuNom};
  for (double* d : qt)
    if (!in.milli(*d, "quick-test value")) return false;
  std::int32_t appendT = 0, appendP = 0;
  if (!in.value(appendT, "Append box of the triode quick test")) return false;
  EnsureTriodeLoaded(app);
  app.ui.frmQTtriode.chkAppend.value = appendT != 0;
  if (!in.value(appendP, "Append box of the pentode quick test")) return false;
  EnsurePentodeLoaded(app);
  app.ui.frmQTpentode.chkAppend.value = appendP != 0;
  UpdateFieldsTriode(app);
  UpdateFieldsPentode(app);
  if (!in.skip(11, "spare variable")) return false;

  // 13, 14. The stored and the live curve set.
  if (!in.value(v, "end-of-file marker")) return false;
  if (v == -1) return true;
  if (!ReadBlock(app, in, MeasurementMatrix::kStored, "number of points in stored curve", "the stored curve", false))
    return false;
  if (!in.value(v, "end-of-file marker")) return false;
  if (v == -1) return true;
  return ReadBlock(app, in, MeasurementMatrix::kLive, "number of points in actual curve", "the actual curve", true);
}

}  // namespace

bool ApplySetupLines(App& app, const std::vector<std::string>& lines, std::string& problem) {
  LineReader in(lines, problem);
  return Apply(app, in);
}

void LoadSetupFile(App& app) {
  auto s = app.st.intMeasStat;
  if (s == kHeating || s == kFullHeat || s == kHeaterOff || s == kMeasuring) {
    // Loading replaces the sweep plan under a running loop, which would send
    // the file's set-points to the tube half-way through.
    app.warn("A set-up file cannot be opened while the heater is being switched or a curve is being measured. "
             "Wait until it has finished, or abort it, and open the file again.");
    Redraw(app);
    return;
  }
  // The file's curves take the place of the live block.
  if (app.st.blnCurvesUnsaved && app.st.mx.marker(MeasurementMatrix::kLive) > 0 &&
      !app.askDefaultNo(kOpenOverUnsavedCurves))
    return;
  std::string path = ChooseFileToOpen(app, kSetupFileFilter);
  if (!path.empty()) {
    std::vector<std::string> lines;
    std::string error, problem;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
      app.warn("The set-up file " + path + " could not be opened: it is not a file.");
    else if (!ReadLines(path, lines, error))
      app.warn("The set-up file " + path + " could not be opened: " + error + ".");
    else if (!ApplySetupLines(app, lines, problem))
      app.warn("The set-up file " + path + " could not be read completely: " + problem +
               ". The values before that line have been loaded.");
    else
      SetupFileInUse(app, path);
  }
  Redraw(app);
}

}  // namespace kelvaro
