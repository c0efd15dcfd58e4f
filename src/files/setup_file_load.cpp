// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a set-up file back: the file is read and checked whole into a
// record, which the windows apply only when it is sound.
#include <cmath>
#include <cstdint>

#include "common/number_text.h"
#include "common/text_file.h"
#include "files/setup_file.h"
#include "graph/regression.h"
#include "measure/measurement_setup.h"
#include "measure/measurement_types.h"
#include "quicktest/quicktest_settings.h"

namespace kelvaro {
namespace {

// Half a thousandth: a value the file rounded to thousandths still counts as
// inside its limits, and is then held at the limit.
constexpr double kSlack = 0.0005;
// The largest quantity a 32-bit field in thousandths holds.
constexpr double kMilliMax = 2147483.647;

class LineReader {
 public:
  LineReader(const std::vector<std::string>& lines, std::string& problem) : lines_(lines), problem_(problem) {}

  // Leading integer of the next line.
  bool value(std::int32_t& v, const std::string& what) {
    if (!present(what)) return false;
    if (!LeadingInt(lines_[next_], v)) return fail("line " + std::to_string(next_ + 1) + " holds no number for " + Quoted(what));
    ++next_;
    return true;
  }
  // An integer within lo..hi.
  bool value(std::int32_t& v, const std::string& what, std::int32_t lo, std::int32_t hi) {
    if (!value(v, what)) return false;
    if (v < lo || v > hi)
      return fail("line " + std::to_string(next_) + " holds " + std::to_string(v) + " for " + Quoted(what) + ", outside " +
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
  bool position(int& p, int entries, const std::string& what) {
    std::int32_t v = 0;
    if (!value(v, what)) return false;
    if (v < -1 || v >= entries)
      return fail("line " + std::to_string(next_) + " holds list position " + std::to_string(v) + " for " + Quoted(what) +
                  ", beyond the " + std::to_string(entries) + " entries of the list");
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
      return fail("line " + std::to_string(next_) + " holds " + FieldText(x) + " for " + Quoted(what) + ", outside " +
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
      // One whole number: a sign only in front ("5-3" is no number, not 5).
      std::size_t digits = field.empty() || (field[0] != '-' && field[0] != '+') ? 0 : 1;
      if (digits >= field.size() || field.find_first_not_of("0123456789", digits) != std::string::npos ||
          !LeadingInt(field, v[i]))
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
  static std::string Quoted(const std::string& s) { return "\"" + s + "\""; }
  bool present(const std::string& what) {
    if (next_ < lines_.size()) return true;
    return fail("the file ends after line " + std::to_string(lines_.size()) + ", where " + Quoted(what) + " should follow");
  }
  const std::vector<std::string>& lines_;
  std::string& problem_;
  std::size_t next_ = 0;
};

// The rows of one block: its count, then exactly that many row lines.
bool ReadBlock(LineReader& in, std::vector<SetupRecord::Row>& rows, const char* countName, const char* what) {
  std::int32_t count = 0;
  if (!in.value(count, countName, 0, 1000)) return false;
  rows.assign(static_cast<std::size_t>(count), {});
  for (auto& r : rows) {
    std::int32_t v[7];
    if (!in.row(v, what)) return false;
    for (int c = 0; c < 7; ++c) r[c] = v[c];
  }
  return true;
}

// One quick-test voltage with its step: the centre within its range, the
// percentage not negative (at most 100 for anode and screen) and the two
// step points within the range, as the quick-test window keeps them. A value
// the file rounded to thousandths past an end is held there, and the step cut
// to fit, as the window would.
bool QuickTestVoltage(LineReader& in, double& v, double& p, VoltageRange r, bool grid, const std::string& centreName,
                      const std::string& percentName) {
  if (!in.milli(v, centreName, r.min, r.max)) return false;
  std::size_t centreLine = in.next();
  // The grid's percentage has no upper end of its own: a step typed in volts
  // around a small grid voltage is many times 100 % of it.
  if (!in.milli(p, percentName, 0, grid ? kMilliMax : 100)) return false;
  const double s = grid ? std::fabs(v / 100 * p) : v / 100 * p;
  const double room = std::fmin(r.max - v, v - r.min);
  if (s > room + kSlack + std::fabs(v) / 100 * kSlack)
    return in.fail("line " + std::to_string(centreLine) + " holds " + FieldText(v) + " V with a step of " +
                   FieldText(Decimals(s, 3)) + " V (line " + std::to_string(in.next()) + "), which leaves the range " +
                   FieldText(r.min) + " to " + FieldText(r.max) + " V");
  if (s > room && v != 0) p = std::fabs(room / v * 100);
  return true;
}

bool ReadRecord(int version, const SetupFileLists& lists, LineReader& in, SetupRecord& r, const bool* extHeaterAs) {
  std::int32_t v = 0;

  // 1, 2. Heater supply.
  if (!in.milli(r.dblExtVheat, "external heater voltage (*1000)", 1, 40)) return false;
  if (!in.flag(r.extHeater, "external heater flag")) return false;
  if (!in.skip(8, "system variable")) return false;

  // 4. The type. Its limits depend on "Vg low", which the file holds further
  // on; it is looked at here and read in its place below.
  std::size_t typeLine = in.next();
  if (!in.value(v, "measurement type", 0, kMeasTypeCount - 1)) return false;
  r.intMeasType = v;
  std::int32_t n = 0, vglow = 0;
  bool vgLow = in.peek(typeLine + 8, n) && n >= 1 && n <= kMaxVar2 && in.peek(typeLine + 8 + 1 + n + 5, vglow) &&
               vglow == 1;
  const MeasLimits lim = MeasLimitsOf(r.intMeasType, version, vgLow,
                                      extHeaterAs ? *extHeaterAs : r.extHeater, r.dblExtVheat);

  // 5. The measurement values, as the main window checks typed ones.
  if (!in.milli(r.dblVar1Start, "Variable 1 Start (*1000)", lim.var1StartMin, lim.var1StopMax)) return false;
  if (!in.milli(r.dblVar1Stop, "Variable 1 Stop (*1000)", lim.var1StartMin, lim.var1StopMax)) return false;
  if (r.dblVar1Start >= r.dblVar1Stop)
    return in.fail("line " + std::to_string(in.next()) + " holds a stop value not above the start value");
  if (!in.value(v, "Variable 1 number of intervals", 1, lim.var1NintvMax)) return false;
  r.intVar1Nintv = v;
  if (!in.flag(r.measLog, "Variable 1 log/lin")) return false;
  if (!in.milli(r.dblConst1, "Constant 1 (*1000)", lim.const1Min, lim.const1Max)) return false;
  if (lim.const2Used) {
    if (!in.milli(r.dblConst2, "Constant 2 (*1000)", lim.const2Min, lim.const2Max)) return false;
  } else if (!in.milli(r.dblConst2, "Constant 2 (*1000)")) {
    return false;
  }
  if (!in.milli(r.dblDelay, "Delay (*1000)", lim.delayMin, lim.delayMax)) return false;
  if (!in.value(n, "number of stepping variables", 1, kMaxVar2)) return false;
  r.intVar2Count = n;
  for (int i = 0; i < n; ++i)
    if (!in.milli(r.dblVar2[i], "stepping variable", lim.var2Min, lim.var2Max)) return false;

  // 6. Instrument options.
  if (!in.position(r.iaRange, lists.iaRange, "Ia Range")) return false;
  if (!in.position(r.isRange, lists.isRange, "Is Range")) return false;
  if (!in.position(r.average, lists.average, "no. Averagings")) return false;
  if (!in.position(r.compliance, lists.compliance, "Compliance")) return false;
  if (!in.flag(r.beep, "to Beep or not to Beep")) return false;
  if (!in.flag(r.vgLow, "low voltage grid")) return false;
  if (!in.skip(3, "spare measurement variable")) return false;

  // 7. Graph settings, as the main window checks typed ones.
  const char* listNames[] = {"Y1 axis variable", "Y2 axis variable", "Y1 marker",       "Y2 marker",      "Y1 line style",
                             "Y2 line style",    "X axis scaling",   "Y1 axis scaling", "Y2 axis scaling"};
  for (int i = 0; i < 9; ++i)
    if (!in.position(r.graphLists[i], lists.graphLists[i], listNames[i])) return false;
  // With X on "Track" the range follows the sweep at every redraw (a heater
  // sweep on an external supply goes past the preset's limit), so only a
  // manual X range is held to the limits.
  const bool xTracks = r.graphLists[6] == 0;
  const double xLo = xTracks ? -kMilliMax - 0.001 : lim.xMinLimit, xHi = xTracks ? kMilliMax : lim.xMaxLimit;
  const double maxY = 1000000;
  if (!in.milli(r.xMin, "Xmin (*1000)", xLo, xHi)) return false;
  if (!in.milli(r.y1Min, "Y1min (*1000)", 0, maxY)) return false;
  if (!in.milli(r.y2Min, "Y2min (*1000)", 0, maxY)) return false;
  const double mins[] = {r.xMin, r.y1Min, r.y2Min};
  double* maxs[] = {&r.xMax, &r.y1Max, &r.y2Max};
  const char* maxNames[] = {"Xmax (*1000)", "Y1max (*1000)", "Y2max (*1000)"};
  for (int i = 0; i < 3; ++i) {
    if (!in.milli(*maxs[i], maxNames[i], i == 0 ? xLo : 0, i == 0 ? xHi : maxY)) return false;
    if (mins[i] >= *maxs[i])
      return in.fail("line " + std::to_string(in.next()) + " holds a maximum not above the minimum of its axis");
  }
  int* ticks[] = {&r.xMajor, &r.y1Major, &r.y2Major};
  const char* tickNames[] = {"number of X-ticks", "number of Y1-ticks", "number of Y2-ticks"};
  for (int i = 0; i < 3; ++i) {
    if (!in.value(v, tickNames[i], 1, 10)) return false;
    *ticks[i] = v;
  }
  if (!in.value(v, "degree of polynom", 0, RegressionObject::kMaxDegree)) return false;
  r.degree = v;
  if (!in.milli(r.pmax, "Pmax ")) return false;
  if (!in.skip(1, "spare variable")) return false;
  if (!in.flag(r.keepPlot, "Keep Plot check box")) return false;
  if (!in.flag(r.color, "Color check box")) return false;
  if (!in.flag(r.grid, "Grid check box")) return false;

  // 8. Title.
  const char* optNames[] = {"title off flag", "title top flag", "title top flag"};
  for (int i = 0; i < 3; ++i)
    if (!in.flag(r.titleFlags[i], optNames[i])) return false;
  if (!in.text(r.title, "the title")) return false;
  if (!in.skip(5, "spare graph variable")) return false;

  // 9. Pins: positions in the pin window's lists.
  for (int i = 0; i <= 20; ++i) {
    if (!in.value(v, "pinning position", 0, 14)) return false;
    r.pins[i] = v;
  }
  if (!in.skip(20, "spare variable")) return false;

  // 10. A shorter file may end here.
  if (!in.value(v, "end-of-file marker")) return false;
  if (v == -1) return true;

  // 11, 12. Quick-test settings, with the quick-test window's limits for the
  // hardware version in use and the file's "Vg low".
  r.hasQuickTest = true;
  auto& q = r.qt;
  if (!in.value(v, "Quick Test: triode of pentode flag", 1, 2)) return false;
  q.intQTtype = v;
  const VoltageRange anode = QTAnodeRange(version);
  const VoltageRange gridRange = QTGridRange(r.vgLow);
  const std::string t = "Quick Test: triode ", pe = "Quick Test: pentode ";
  auto nominal = [&](double& d, const std::string& name, double max) { return in.milli(d, name, 0, max); };
  if (!QuickTestVoltage(in, q.dblQTTVa1, q.dblQTTVa1Proc, anode, false, t + "anode voltage setpoint (*1000)",
                        t + "anode voltage step in procenten (*1000)") ||
      !QuickTestVoltage(in, q.dblQTTVa2, q.dblQTTVa2Proc, anode, false, t + "screen voltage setpoint (*1000)",
                        t + "screen voltage step in procenten (*1000)") ||
      !QuickTestVoltage(in, q.dblQTTVg, q.dblQTTVgProc, gridRange, true, t + "grid voltage setpoint (*1000)",
                        t + "grid voltage step in procenten (*1000)") ||
      !nominal(q.dblQTTIa1Nom, t + "nominal anode1 current (*1000)", 1000) ||
      !nominal(q.dblQTTIa2Nom, t + "nominal anode2 current (*1000)", 1000) ||
      !QuickTestVoltage(in, q.dblQTPVa, q.dblQTPVaProc, anode, false, pe + "anode voltage setpoint (*1000)",
                        pe + "anode voltage step in procenten (*1000)") ||
      !QuickTestVoltage(in, q.dblQTPVs, q.dblQTPVsProc, anode, false, pe + "screen voltage setpoint (*1000)",
                        pe + "screen voltage step in procenten (*1000)") ||
      !QuickTestVoltage(in, q.dblQTPVg, q.dblQTPVgProc, gridRange, true, pe + "grid voltage setpoint (*1000)",
                        pe + "grid voltage step in procenten (*1000)") ||
      !nominal(q.dblQTPIaNom, pe + "nominal anode current (*1000)", 1000) ||
      !nominal(q.dblQTPIsNom, pe + "nominal screen current (*1000)", 1000) ||
      !nominal(q.dblQTPRaNom, pe + "nominal anode resistance (*1000)", 1000) ||
      !nominal(q.dblQTPGmNom, pe + "nominal transconductance (*1000)", 100) ||
      !nominal(q.dblQTPMuNom, pe + "nominal Mu (*1000)", 1000) ||
      !nominal(q.dblQTTRaNom, t + "nominal anode resistance (*1000)", 1000) ||
      !nominal(q.dblQTTGmNom, t + "nominal tranconductance (*1000)", 100) ||
      !nominal(q.dblQTTMuNom, t + "nominal Mu (*1000)", 1000))
    return false;
  std::int32_t appendT = 0, appendP = 0;
  if (!in.value(appendT, "Append box of the triode quick test")) return false;
  if (!in.value(appendP, "Append box of the pentode quick test")) return false;
  r.appendTriode = appendT != 0;
  r.appendPentode = appendP != 0;
  if (!in.skip(11, "spare variable")) return false;

  // 13, 14. The stored and the live curve set.
  if (!in.value(v, "end-of-file marker")) return false;
  if (v == -1) return true;
  r.hasStored = true;
  if (!ReadBlock(in, r.stored, "number of points in stored curve", "the stored curve")) return false;
  if (!in.value(v, "end-of-file marker")) return false;
  if (v == -1) return true;
  r.hasLive = true;
  return ReadBlock(in, r.live, "number of points in actual curve", "the actual curve");
}

void LoadBlock(const std::vector<SetupRecord::Row>& rows, MeasurementMatrix& mx, int firstRow, bool live) {
  int k = 0;
  for (const auto& row : rows) {
    int r = firstRow + k++;
    mx(r, 0) = row[0];
    for (int c = 1; c <= 6; ++c) mx(r, c) = row[c] / 1000.0;
    // The compliance mark is not kept in the file; a loaded point counts as a
    // good one, not as whatever an earlier sweep left in that row.
    if (live) mx(r, 7) = 1;
  }
  if (k < 1000) mx(firstRow + k, 0) = -1;
}

}  // namespace

bool ReadSetupRecord(int version, const SetupFileLists& lists, const std::vector<std::string>& lines,
                     SetupRecord& rec, std::string& problem, const bool* extHeaterAs) {
  LineReader in(lines, problem);
  rec = SetupRecord{};
  return ReadRecord(version, lists, in, rec, extHeaterAs);
}

void LoadSetupBlocks(const SetupRecord& rec, MeasurementMatrix& mx) {
  if (rec.hasStored) LoadBlock(rec.stored, mx, MeasurementMatrix::kStored, false);
  if (rec.hasLive) LoadBlock(rec.live, mx, MeasurementMatrix::kLive, true);
}

}  // namespace kelvaro
