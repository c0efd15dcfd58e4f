// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/setup_file.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "common/number_text.h"
#include "common/text_file.h"

namespace kelvaro {
namespace {

// Collects the lines; the first value that does not fit its field stops the
// text with the quantity named.
class SetupWriter {
 public:
  void line(std::int64_t v, const std::string& label) { w_.print(ValueLine(v, label)).endLine(); }
  void int16(std::int64_t v, const std::string& label) {
    if (!Fits16(v)) fault(label);
    line(v, label);
  }
  void indexed16(std::int64_t v, const std::string& label, int index) {
    if (!Fits16(v)) fault(label);
    indexed(v, label, index);
  }
  static bool Fits16(std::int64_t v) {
    return v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max();
  }
  void flag(bool b, const std::string& label) { line(b ? 1 : 0, label); }
  // A real quantity in thousandths, 32 bits.
  void milli(double v, const std::string& label) { line(Milli(v, label), label); }
  void indexed(std::int64_t v, const std::string& label, int index) { line(v, label + ValueField(index)); }
  void bare(std::int64_t v) { w_.print(ValueField(v)).endLine(); }
  void text(const std::string& s) { w_.print(s).endLine(); }
  void row(const MeasurementMatrix& mx, int r) { w_.print(RowLine(mx, r)).endLine(); }

  std::int64_t Milli(double v, const std::string& label) {
    double t = v * 1000.0;
    if (!std::isfinite(t) || t < -2147483648.0 || t > 2147483647.0) {
      fault(label);
      return 0;
    }
    return RoundToInt(t);
  }
  bool ok() const { return problem_.empty(); }
  const std::string& problem() const { return problem_; }
  const std::string& contents() const { return w_.contents(); }

 private:
  void fault(const std::string& label) {
    if (problem_.empty()) problem_ = label;
  }
  TextWriter w_;
  std::string problem_;
};

// The title is one line of the file: a line break in it would shift every
// later line, so it is written as a blank.
std::string OneLine(std::string s) {
  for (char& c : s)
    if (c == '\r' || c == '\n') c = ' ';
  return s;
}

}  // namespace

int BlockRowCount(const MeasurementMatrix& mx, int firstRow) {
  int n = 0;
  while (n < 1000) {
    ++n;
    if (mx.marker(firstRow + n - 1) <= 0) break;
  }
  return n;
}

std::string RowLine(const MeasurementMatrix& mx, int row) {
  auto milli = [](double v) -> std::int64_t {
    double t = v * 1000.0;
    // Readings beyond the 32-bit field (not produced by the instrument) are
    // held at its ends rather than wrapped.
    if (!std::isfinite(t)) return 0;
    if (t > 2147483647.0) return 2147483647;
    if (t < -2147483648.0) return -2147483648LL;
    return RoundToInt(t);
  };
  std::string s = ValueField(mx.marker(row));
  for (int c = 1; c <= 6; ++c) s += " " + ValueField(milli(mx(row, c)));
  return s;
}

bool SetupFileText(const SetupFileRecord& f, const MeasurementMatrix& mx, std::string& out, std::string& problem) {
  const auto& m = f.meas;
  const auto& g = f.graph;
  const auto& q = f.qt;
  SetupWriter w;

  w.milli(m.dblExtVheat, "external heater voltage (*1000)");
  w.flag(f.extHeater, "external heater flag");
  for (int i = 3; i <= 10; ++i) w.line(0, "system variable " + std::to_string(i));

  w.int16(m.intMeasType, "measurement type");
  w.milli(m.dblVar1Start, "Variable 1 Start (*1000)");
  w.milli(m.dblVar1Stop, "Variable 1 Stop (*1000)");
  w.int16(m.intVar1Nintv, "Variable 1 number of intervals");
  w.flag(f.measLog, "Variable 1 log/lin");
  w.milli(m.dblConst1, "Constant 1 (*1000)");
  w.milli(m.dblConst2, "Constant 2 (*1000)");
  w.milli(m.dblDelay, "Delay (*1000)");
  int n = m.intVar2Count < 0 ? 0 : m.intVar2Count > 21 ? 21 : m.intVar2Count;
  w.line(n, "number of stepping variables");
  for (int i = 1; i <= n; ++i) w.indexed(w.Milli(m.dblVar2[i - 1], "stepping variable"), "stepping variable:  ", i);

  w.int16(f.iaRange, "Ia Range");
  w.int16(f.isRange, "Is Range");
  w.int16(f.average, "no. Averagings");
  w.int16(f.compliance, "Compliance");
  w.flag(f.beep, "to Beep or not to Beep");
  w.flag(f.vgLow, "low voltage grid");
  for (int i = 3; i <= 5; ++i) w.line(0, "spare measurement variable " + std::to_string(i));

  w.int16(f.graphLists[0], "Y1 axis variable");
  w.int16(f.graphLists[1], "Y2 axis variable");
  w.int16(f.graphLists[2], "Y1 marker");
  w.int16(f.graphLists[3], "Y2 marker");
  w.int16(f.graphLists[4], "Y1 line style");
  w.int16(f.graphLists[5], "Y2 line style");
  w.int16(f.graphLists[6], "X axis scaling");
  w.int16(f.graphLists[7], "Y1 axis scaling");
  w.int16(f.graphLists[8], "Y2 axis scaling");
  w.milli(g.dblXmin, "Xmin (*1000)");
  w.milli(g.dblY1min, "Y1min (*1000)");
  w.milli(g.dblY2min, "Y2min (*1000)");
  w.milli(g.dblXmax, "Xmax (*1000)");
  w.milli(g.dblY1max, "Y1max (*1000)");
  w.milli(g.dblY2max, "Y2max (*1000)");
  w.int16(g.intXmajor, "number of X-ticks");
  w.int16(g.intY1major, "number of Y1-ticks");
  w.int16(g.intY2major, "number of Y2-ticks");
  const double degree = f.degree;
  w.int16(std::fabs(degree) < 1e9 ? RoundToInt(degree) : std::numeric_limits<std::int64_t>::max(), "degree of polynom");
  w.milli(f.pmax, "Pmax ");
  w.line(0, "spare variable");
  w.flag(f.keepPlot, "Keep Plot check box");
  w.flag(f.color, "Color check box");
  w.flag(f.grid, "Grid check box");
  w.flag(f.titleFlags[0], "title off flag");
  w.flag(f.titleFlags[1], "title top flag");
  w.flag(f.titleFlags[2], "title top flag");
  w.text(OneLine(f.title));
  for (int i = 1; i <= 5; ++i) w.line(0, "spare graph variable " + std::to_string(i));

  for (int i = 0; i <= 20; ++i) w.indexed16(f.pins[i], "pinning position ", i);
  for (int i = 1; i <= 20; ++i) w.indexed(0, "spare variable ", i);
  w.line(0, " 0 means this is not yet the end of file");

  w.int16(q.intQTtype, "Quick Test: triode of pentode flag");
  w.milli(q.dblQTTVa1, "Quick Test: triode anode voltage setpoint (*1000)");
  w.milli(q.dblQTTVa1Proc, "Quick Test: triode anode voltage step in procenten (*1000)");
  w.milli(q.dblQTTVa2, "Quick Test: triode screen voltage setpoint (*1000)");
  w.milli(q.dblQTTVa2Proc, "Quick Test: triode screen voltage step in procenten (*1000)");
  w.milli(q.dblQTTVg, "Quick Test: triode grid voltage setpoint (*1000)");
  w.milli(q.dblQTTVgProc, "Quick Test: triode grid voltage step in procenten (*1000)");
  w.milli(q.dblQTTIa1Nom, "Quick Test: triode nominal anode1 current (*1000)");
  w.milli(q.dblQTTIa2Nom, "Quick Test: triode nominal anode2 current (*1000)");
  w.milli(q.dblQTPVa, "Quick Test: pentode anode voltage setpoint (*1000)");
  w.milli(q.dblQTPVaProc, "Quick Test: pentode anode voltage step in procenten (*1000)");
  w.milli(q.dblQTPVs, "Quick Test: pentode screen voltage setpoint (*1000)");
  w.milli(q.dblQTPVsProc, "Quick Test: pentode screen voltage step in procenten (*1000)");
  w.milli(q.dblQTPVg, "Quick Test: pentode grid voltage setpoint (*1000)");
  w.milli(q.dblQTPVgProc, "Quick Test: pentode grid voltage step in procenten (*1000)");
  w.milli(q.dblQTPIaNom, "Quick Test: pentode nominal anode current (*1000)");
  w.milli(q.dblQTPIsNom, "Quick Test: pentode nominal screen current (*1000)");
  w.milli(q.dblQTPRaNom, "Quick Test: pentode nominal anode resistance (*1000)");
  w.milli(q.dblQTPGmNom, "Quick Test: pentode nominal transconductance (*1000)");
  w.milli(q.dblQTPMuNom, "Quick Test: pentode nominal Mu (*1000)");
  w.milli(q.dblQTTRaNom, "Quick Test: triode nominal anode resistance (*1000)");
  w.milli(q.dblQTTGmNom, "Quick Test: triode nominal tranconductance (*1000)");
  w.milli(q.dblQTTMuNom, "Quick Test: triode nominal Mu (*1000)");
  w.bare(f.appendTriode ? 1 : 0);
  w.bare(f.appendPentode ? 1 : 0);
  for (int i = 1; i <= 11; ++i) w.indexed(0, "spare variable ", i);
  w.line(0, " 0 means this is not yet end of file");

  int s = BlockRowCount(mx, MeasurementMatrix::kStored);
  w.line(s, "number of points in stored curve");
  for (int r = 0; r < s; ++r) w.row(mx, MeasurementMatrix::kStored + r);
  w.line(0, " 0 means this is not yet end of file");
  int l = BlockRowCount(mx, MeasurementMatrix::kLive);
  w.line(l, "number of points in actual curve");
  for (int r = 0; r < l; ++r) w.row(mx, MeasurementMatrix::kLive + r);
  w.line(-1, " -1 means this is the end of file");

  if (!w.ok()) {
    problem = w.problem();
    return false;
  }
  out = w.contents();
  return true;
}

}  // namespace kelvaro
