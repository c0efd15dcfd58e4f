// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/instrument.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kelvaro::sim {
namespace {

constexpr int kCommandLength = 18;
constexpr int kResultLength = 38;
constexpr char kEscape = '\x27';
// A command whose characters stop for longer than this is dropped, so the
// next command starts clean after a broken exchange.
constexpr double kIdleResetSeconds = 1.0;
// Full-scale voltage of a current range at the converter, and its ceiling.
constexpr double kRangeFullScaleVolts = 3.6;
constexpr int kAdcMax = 1023;
constexpr double kLeadOhms = 6.95;
constexpr double kVneg = -15.0;
constexpr int kGain[8] = {1, 2, 5, 10, 20, 50, 100, 200};

struct Divider {
  double top, bot;
};
Divider SetDivider(int v) { return v == 1 ? Divider{470000, 6800} : v == 2 ? Divider{1000000, 4700} : Divider{75000, 5230}; }
Divider ScreenReadDivider(int v) {
  // Version 1 reads its screen through a larger divider than it sets it with.
  return v == 1 ? Divider{1000000, 6800} : SetDivider(v);
}

int Field(const std::string& cmd, int pos, int len) {
  int v = 0;
  for (int i = pos; i < pos + len && i < static_cast<int>(cmd.size()); ++i) {
    char c = cmd[i];
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : 0;
    v = v * 16 + d;
  }
  return v;
}

std::string Hex(int v, int digits) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%0*X", digits, static_cast<unsigned>(v) & (digits == 2 ? 0xFFu : 0xFFFFu));
  return buf;
}

int Clamp(double v, int lo, int hi) {
  if (std::isnan(v)) return lo;
  return static_cast<int>(std::lround(std::clamp(v, static_cast<double>(lo), static_cast<double>(hi))));
}

// Highest gain whose range still holds the current.
int AutoGainIndex(double ma, double r) {
  for (int g = 7; g > 0; --g)
    if (ma / 1000.0 * r * kGain[g] <= kRangeFullScaleVolts) return g;
  return 0;
}

int AutoAverage(int version, int gainIndex) {
  static const int k12[8] = {1, 1, 1, 1, 2, 2, 4, 8};
  static const int k3[8] = {2, 2, 4, 4, 8, 8, 16, 16};
  return version == 1 || version == 2 ? k12[gainIndex] : k3[gainIndex];
}

}  // namespace

double MaxOutputVolts(int version) { return version == 1 ? 300 : version == 2 ? 1000 : 50; }

Instrument::Instrument(int hardwareVersion) : tube_(KnownTubes().front()) { setVersion(hardwareVersion); }

void Instrument::setVersion(int hardwareVersion) {
  version_ = hardwareVersion;
  // Typical sense resistors: version 2 ships with 4.7 ohm.
  ra_ = rs_ = version_ == 1 ? 18.0 : version_ == 2 ? 4.7 : 10.0;
}

bool Instrument::setTube(std::string name) {
  const TubeSpec* t = FindTube(name);
  if (!t) return false;
  tube_ = *t;
  return true;
}

const Fault* Instrument::faultAt(FaultKind kind, int command) const {
  for (const auto& f : faults_)
    if (f.kind == kind && f.onCommand == command) return &f;
  return nullptr;
}

void Instrument::receive(char c, double t, std::string& out) {
  if (!connected_) return;
  if (!partial_.empty() && t - lastRx_ > kIdleResetSeconds) partial_.clear();
  lastRx_ = t;
  if (c == kEscape) {
    // Abort: drop the command in progress; the escape is not echoed.
    partial_.clear();
    commands_.push_back("'");
    return;
  }
  if (partial_.empty()) {
    commands_.emplace_back();
    current_ = static_cast<int>(commands_.size()) - 1;
  }
  partial_ += c;
  commands_[current_] += c;
  const int pos = static_cast<int>(partial_.size());

  if (const Fault* f = faultAt(FaultKind::Silence, current_); f && f->at <= pos && f->at <= kCommandLength) {
    partial_.clear();  // dead from here on; the command is lost
    return;
  }
  if (const Fault* f = faultAt(FaultKind::WrongEcho, current_); f && f->at == pos) {
    out += c == '0' ? '1' : '0';
    partial_.clear();  // the garbled exchange is abandoned
    return;
  }
  out += c;
  if (pos < kCommandLength) return;

  std::string cmd = partial_;
  partial_.clear();
  std::string reply;
  execute(cmd, reply);
  if (reply.empty()) return;
  if (const Fault* f = faultAt(FaultKind::Silence, current_); f && f->at > kCommandLength) return;
  if (const Fault* f = faultAt(FaultKind::BadHex, current_); f && f->at >= 1 && f->at <= kResultLength)
    reply[f->at - 1] = 'G';
  if (const Fault* f = faultAt(FaultKind::BadGainIndex, current_))
    reply.replace(f->at >= 37 ? 36 : 34, 2, "09");
  if (const Fault* f = faultAt(FaultKind::CutResult, current_); f && f->at >= 0 && f->at < kResultLength)
    reply.resize(f->at);
  out += reply;
}

void Instrument::applySetpoints(const std::string& cmd) {
  const Divider d = SetDivider(version_);
  const double perVolt = d.bot / (d.bot + d.top) * (1024.0 / 5.0);
  const double vmax = MaxOutputVolts(version_);
  // The outputs are referred to the negative rail, hence the supply.
  out_.va = std::clamp(Field(cmd, 2, 4) / perVolt - vsup_, 0.0, vmax);
  out_.vs = std::clamp(Field(cmd, 6, 4) / perVolt - vsup_, 0.0, vmax);
  int g = Field(cmd, 10, 4);
  double mag = (g & 0x7FFF) / 32767.0 * 100.0;
  out_.vg = (g & 0x8000) ? mag : -mag;
  int h = Field(cmd, 14, 4);
  // The heater is pulse-width driven from the supply: the code is the power.
  out_.vf = std::min(std::sqrt(h / 1024.0), 1.0) * vsup_;
}

void Instrument::execute(const std::string& cmd, std::string& reply) {
  const std::string code = cmd.substr(0, 2);
  if (code == "00") {
    compliance_ = cmd.substr(10, 2);
    avgCode_ = Field(cmd, 12, 2);
    isRange_ = std::min(Field(cmd, 14, 2), 8);
    iaRange_ = std::min(Field(cmd, 16, 2), 8);
  } else if (code == "10") {
    applySetpoints(cmd);
    reply = measure();
  } else if (code == "20") {
    applySetpoints(cmd);
  } else if (code == "30") {
    // End of sweep: high voltages and grid off, the heater stays.
    out_.va = out_.vs = out_.vg = 0;
  } else if (code == "40") {
    int h = Field(cmd, 14, 4);
    out_.vf = std::min(std::sqrt(h / 1024.0), 1.0) * vsup_;
  } else if (code == "50") {
    reply = measure();
  }
}

double Instrument::complianceLimitMa() const {
  // The same current steps the program lists for each code.
  if (version_ == 1 || version_ == 2) {
    static const char* codes[] = {"8F", "8C", "AD", "AB", "84", "81", "A4", "A2"};
    static const double caps[] = {200, 175, 150, 125, 100, 75, 50, 25};
    for (int i = 0; i < 8; ++i)
      if (compliance_ == codes[i]) return 18.0 / ra_ * caps[i];
  } else {
    static const char* codes[] = {"8F", "85", "A7", "A5", "A2", "A1"};
    static const double caps[] = {35, 20, 15, 10, 4, 2};
    for (int i = 0; i < 6; ++i)
      if (compliance_ == codes[i]) return 100.0 / ra_ * caps[i];
  }
  return -1;  // off
}

std::string Instrument::measure() const {
  // The electrodes see the outputs less the drop across sense resistor and
  // leads; a few rounds of substitution settle it.
  double va = out_.va, vs = out_.vs;
  ChannelCurrents c{0, 0};
  for (int i = 0; i < 6; ++i) {
    c = TubeCurrents(tube_, std::max(va, 0.0), std::max(vs, 0.0), out_.vg + specimen_.gridOffset, out_.vf);
    c.ia *= specimen_.present ? specimen_.anode : 0;
    c.is *= specimen_.present ? specimen_.screen : 0;
    va = 0.5 * va + 0.5 * (out_.va - c.ia / 1000.0 * (ra_ + kLeadOhms));
    vs = 0.5 * vs + 0.5 * (out_.vs - c.is / 1000.0 * (rs_ + kLeadOhms));
  }
  bool compliance = false;
  const double limit = complianceLimitMa();
  if (limit >= 0) {
    if (c.ia > limit) { c.ia = limit; compliance = true; }
    if (c.is > limit) { c.is = limit; compliance = true; }
  }
  const int gIa = iaRange_ >= 0 && iaRange_ <= 7 ? iaRange_ : AutoGainIndex(c.ia, ra_);
  const int gIs = isRange_ >= 0 && isRange_ <= 7 ? isRange_ : AutoGainIndex(c.is, rs_);
  int avg = 1;
  if (avgCode_ == 0x40) avg = AutoAverage(version_, std::max(gIa, gIs));
  else if (avgCode_ >= 1 && avgCode_ <= 32 && (avgCode_ & (avgCode_ - 1)) == 0) avg = avgCode_;

  // Samples are summed; the fraction below one count survives the sum.
  auto sum = [&](double ma, double r, int g) {
    double counts = std::min(ma / 1000.0 * r * kGain[g] * 1024.0 / 5.0, static_cast<double>(kAdcMax));
    return Clamp(counts * avg, 0, 0x7FFF);
  };
  auto reading = [](double volts, Divider d) { return Clamp(volts * d.bot / (d.top + d.bot) * 1024.0 / 5.0, 0, kAdcMax); };
  const Divider ad = SetDivider(version_), sd = ScreenReadDivider(version_);

  std::string r = compliance ? "11" : "00";
  r += Hex(sum(c.ia, ra_, gIa), 4);
  r += Hex(limit >= 0 ? sum(limit, ra_, gIa) : 0, 4);
  r += Hex(sum(c.is, rs_, gIs), 4);
  r += Hex(limit >= 0 ? sum(limit, rs_, gIs) : 0, 4);
  r += Hex(reading(out_.va + vsup_, ad), 4);
  r += Hex(reading(out_.vs + vsup_, sd), 4);
  r += Hex(Clamp(vsup_ * 1024.0 / 55.0, 0, kAdcMax), 4);
  r += Hex(Clamp(((kVneg - 5.0) / 55.0 + 1.0) * 1024.0, 0, kAdcMax), 4);
  char gains[8];
  std::snprintf(gains, sizeof gains, "%02d%02d", gIa, gIs);
  r += gains;
  return r;
}

void MatchCalibration(Instrument& instrument, int version, double senseRa, double senseRs) {
  instrument.setVersion(version);
  if (senseRa > 0 && senseRs > 0) instrument.setSenseResistors(senseRa, senseRs);
}

}  // namespace kelvaro::sim
