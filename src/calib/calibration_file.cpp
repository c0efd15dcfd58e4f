// SPDX-License-Identifier: GPL-3.0-or-later
#include "calib/calibration_file.h"

#include <array>
#include <cstdint>
#include <vector>

#include "common/number_text.h"
#include "common/text_file.h"

namespace kelvaro {
namespace {

std::int64_t Thousandths(double v) { return RoundToInt(v * 1000.0); }

const std::array<const char*, 10> kGainComments = {
    "'Va Gain", "'Vs Gain", "'Ia Gain", "'Is Gain", "'Vsupp",
    "'Vgrid Gain (40V)", "'Vsat", "'Vgrid Gain (4V)", "'spare", "'spare"};

}  // namespace

std::string CalFileText(const CalibrationRecord& c) {
  // Values are written whole: a resistor above 32.767 ohm does not fit the
  // 16-bit field of the old reader, but ours reads 32 bits, so it reads back
  // unchanged instead of being wrapped.
  TextWriter w;
  auto line = [&](std::int64_t v, const char* comment) { w.print(ValueLine(v, comment)).endLine(); };
  for (int k = 1; k <= 10; ++k) line(Thousandths(c.gain(k)), kGainComments[k - 1]);
  line(-static_cast<std::int64_t>(c.intCOMport), "'COM port number (negative because this is an extended file");
  line(c.intVersion, "'version number");
  line(1, "'minus one is end file plus one is extended file");
  line(Thousandths(c.dblV1Ra), "'Version one anode current sense resistor");
  line(Thousandths(c.dblV1Rs), "'Version one screen current sense resistor");
  line(Thousandths(c.dblV2Ra), "'Version two anode current sense resistor");
  line(Thousandths(c.dblV2Rs), "'Version two screen current sense resistor");
  line(Thousandths(c.dblV3Ra), "'Version three anode current sense resistor");
  line(Thousandths(c.dblV3Rs), "'Version three screen current sense resistor");
  for (int i = 1; i <= 10; ++i) line(0, ("'save " + std::to_string(i)).c_str());
  line(-1, "'-1 is the end of file");
  return w.contents();
}

bool LoadCalLines(CalibrationRecord& cal, const std::vector<std::string>& lines, std::string& problem) {
  std::size_t next = 0;
  std::int32_t v = 0;
  // Takes the leading integer of the next line; false (with the line named)
  // when the file ends or the line holds no number.
  auto read = [&]() -> bool {
    if (next >= lines.size()) {
      problem = "it ends at line " + std::to_string(next) + ", before all values were read";
      return false;
    }
    if (!LeadingInt(lines[next], v)) {
      problem = "line " + std::to_string(next + 1) + " holds no number";
      return false;
    }
    ++next;
    return true;
  };
  auto outside = [&](const std::string& value, const std::string& what, const std::string& range) {
    problem = "line " + std::to_string(next) + " holds " + what + " " + value + ", outside " + range;
    return false;
  };
  // A value in thousandths within lo..hi (the read integer is exact in a double).
  auto milli = [&](double& into, double lo, double hi, const char* what) -> bool {
    if (!read()) return false;
    double x = v / 1000.0;
    if (x < lo || x > hi) return outside(FieldText(x), what, FieldText(lo) + " to " + FieldText(hi));
    into = x;
    return true;
  };
  for (int k = 1; k <= 10; ++k)
    if (!milli(cal.gain(k), kCalGainMin, kCalGainMax, "gain")) return false;
  if (!read()) return false;
  // The sign only marks the layout; the magnitude is taken in 64 bits, so the
  // smallest 32-bit integer does not overflow.
  const bool extended = v < 0;
  const std::int64_t port = extended ? -static_cast<std::int64_t>(v) : v;
  if (port < 1 || port > 10) return outside(std::to_string(port), "port", "1 to 10");
  cal.intCOMport = static_cast<int>(port);
  if (extended) {
    if (!read()) return false;
    if (v < 1 || v > 3) return outside(std::to_string(v), "version", "1 to 3");
    cal.intVersion = v;
  }
  if (!read()) return false;
  if (v > 0) {
    std::array<double*, 6> res = {&cal.dblV1Ra, &cal.dblV1Rs, &cal.dblV2Ra, &cal.dblV2Rs, &cal.dblV3Ra, &cal.dblV3Rs};
    for (double* r : res)
      if (!milli(*r, kCalResistorMin, kCalResistorMax, "resistor")) return false;
    // The ten reserved lines are read past and their values ignored.
    for (int i = 0; i < 10; ++i)
      if (!read()) return false;
  }
  return true;
}

bool LoadCalFile(CalibrationRecord& cal, const std::filesystem::path& file, std::string& problem) {
  std::vector<std::string> lines;
  std::string err;
  if (!ReadLines(file, lines, err, kCalFileMaxBytes)) {
    problem = "it cannot be read (" + err + ")";
    return false;
  }
  return LoadCalLines(cal, lines, problem);
}

bool SaveCalFile(const CalibrationRecord& cal, const std::filesystem::path& file, std::string& error) {
  return WriteFileAtomically(file, CalFileText(cal), error);
}

void ProcessCalFile(MeasurementSession& session, const std::string& fileName) {
  auto path = session.workPath(fileName);
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    // A gain of 0 is no calibration at all (the decoder would divide by it),
    // so gains the file does not give soundly are 1, as in a new file.
    for (int k = 1; k <= 10; ++k) session.st.cal.gain(k) = 1.0;
    std::vector<std::string> lines;
    std::string error, problem;
    if (!ReadLines(path, lines, error, kCalFileMaxBytes))
      session.warn("The calibration file " + path.string() + " could not be read: " + error +
                   ". The program runs with default calibration values.");
    else if (!LoadCalLines(session.st.cal, lines, problem))
      session.warn("The calibration file " + path.string() + " could not be read completely: " + problem +
                   ". The values from there on keep their start values.");
    return;
  }
  for (int k = 1; k <= 10; ++k) session.st.cal.gain(k) = 1.0;
  std::string error;
  if (!SaveCalFile(session.st.cal, path, error)) {
    session.warn("The calibration file " + path.string() + " could not be created: " + error +
                 ". The program runs with default calibration values.");
    return;
  }
  session.inform("A new calibration file has been created");
}

bool SaveCalFileReporting(MeasurementSession& session) {
  auto path = session.workPath(session.st.cal.strCalibrationFile);
  std::string error;
  if (SaveCalFile(session.st.cal, path, error)) return true;
  session.warn("The calibration file " + path.string() + " could not be written: " + error +
               ". The file on disk was left as it was.");
  return false;
}

}  // namespace kelvaro
