// SPDX-License-Identifier: GPL-3.0-or-later
// Protection of the tube under test: the limits in force, and the guard that
// decides before every point of a run whether it may be measured.
//
// The guard predicts the anode and screen dissipation and the cathode current
// of the next planned point from the points of the same curve measured so far
// (from the previous curve while the curve has fewer than two), and refuses a
// point whose prediction is over a limit. The run also checks every measured
// point: one over a limit ends its curve.
#pragma once
#include <array>
#include <span>
#include <string>

#include "measure/measurement_record.h"

namespace kelvaro {

enum class LimitKind { None = 0, Anode = 1, Screen = 2, Cathode = 3 };

// The limits of one run; 0 is "no limit".
struct TubeLimits {
  double paMax = 0;      // anode dissipation (W)
  double pg2Max = 0;     // dissipation of the screen channel (W): the screen,
                         // or section 2's anode of a double triode
  double ikMax = 0;      // cathode current (mA): anode and screen channel
  double heaterMax = 0;  // highest heater voltage allowed (V)
  // Where each limit comes from, for the messages: a tube type, "typed" or "Pmax".
  std::string paFrom, pg2From, ikFrom, heaterFrom;

  bool guardsPoints() const { return paMax > 0 || pg2Max > 0 || ikMax > 0; }
  bool any() const { return guardsPoints() || heaterMax > 0; }
};

// What the user chose: a tube type, typed limits (0: none typed), and
// whether the guard is on at all. Typed limits win over the type's ratings.
struct ProtectionSettings {
  bool enabled = true;
  std::string tubeType;
  double paMax = 0, pg2Max = 0, ikMax = 0, heaterMax = 0;
  // The main window's "Pmax:" stands for the anode limit when neither a type
  // nor a typed limit gives one (the command line does not use it).
  bool pmaxIsLimit = false;
  // The last run: points left out for each LimitKind, and its notice.
  std::array<int, 4> skipped{};
  std::string lastNotice;
  // Set when a run or the heater was refused for a heater over its limit.
  bool heaterRefused = false;
};

// The limits in force for a run of measurement type `measType`, from the
// settings, the type's ratings and the "Pmax:" value. Nothing when the guard
// is off. In the "+Vg" types the screen channel drives the grid, so it gets
// no screen limit.
TubeLimits LimitsInForce(const ProtectionSettings& s, int measType, double pmax);

// One planned point: its curve number, its position in the curve as
// planned, and its set-points (V).
struct GuardPlanned {
  int curve = 0;
  int index = 0;
  double vf = 0, vg = 0, vs = 0, va = 0;
};

// One measured point: where it was planned, its set-points (V), its currents
// (mA), and the anode and screen voltages read back when voltage correction
// is on (negative: as set).
struct GuardMeasured {
  int curve = 0;
  int index = 0;
  double vf = 0, vg = 0, vs = 0, va = 0;
  double ia = 0, is = 0;
  double vaRead = -1, vsRead = -1;
};

struct GuardLoad {
  double pa = 0, pg2 = 0, ik = 0;  // W, W, mA
};

struct GuardVerdict {
  LimitKind over = LimitKind::None;  // the first limit the prediction passes
  // The curve rises towards the limit: its remaining points are left out too.
  bool restOfCurve = false;
  bool predicted = false;  // false: nothing to predict from (the point is measured)
  GuardLoad load;
};

// The guard: may `next` be measured, given the points measured so far in this
// run (in the order measured) and the limits?
GuardVerdict GuardNextPoint(const GuardPlanned& next, std::span<const GuardMeasured> measured,
                            const TubeLimits& limits);

// The load of a measured point, and the first limit it is over (None if none).
GuardLoad LoadOf(const GuardMeasured& m);
LimitKind OverLimit(const GuardLoad& load, const TubeLimits& limits);

// "14 points not measured: anode dissipation would exceed 25 W (EL34)", one
// sentence for each kind of limit that left points out; "" when none did.
std::string SkippedNotice(const std::array<int, 4>& skipped, const TubeLimits& limits);

// The highest heater voltage a set-up applies: the stop or start of a heater
// sweep, else its heater constant.
double HighestHeater(const MeasurementSetup& m);
// The refusal for a heater over the limit, or "" when it is within it.
std::string HeaterRefusal(double volts, const TubeLimits& limits);

// "The tube is not protected: ..." when protection is on but no limit is known.
std::string UnprotectedNotice(const TubeLimits& limits, const ProtectionSettings& s);

}  // namespace kelvaro
