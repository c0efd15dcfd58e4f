// SPDX-License-Identifier: GPL-3.0-or-later
// Tube models of the simulated instrument (the usual Koren equations), with
// an emission that follows the heater.
#pragma once
#include <string>
#include <vector>

namespace kelvaro::sim {

struct TriodeParams {
  double mu, ex, kg1, kp, kvb;
};
struct PentodeParams {
  double mu, ex, kg1, kg2, kp, kvb;
};

inline constexpr TriodeParams kSmallTriode{100, 1.4, 1060, 600, 300};   // high-mu signal triode
inline constexpr PentodeParams kPowerPentode{11, 1.35, 650, 4200, 60, 24};  // output pentode

// Anode current in mA of a triode at anode voltage va and grid voltage vg.
double TriodeCurrent(const TriodeParams& p, double va, double vg);
// Anode and screen currents in mA of a pentode.
double PentodeAnodeCurrent(const PentodeParams& p, double va, double vs, double vg);
double PentodeScreenCurrent(const PentodeParams& p, double vs, double vg);
// Current in mA into a positive grid (none below 0 V).
double GridCurrent(double vg);
// Fraction of full emission at heater voltage vf for a heater rated vNominal:
// nothing from a cold cathode, a steep rise past two thirds of the rating,
// saturation above it. 1 at the rating.
double EmissionFactor(double vf, double vNominal);

// How the tube under test is wired to the channels.
enum class Wiring {
  TwinTriode,        // section 1 on the anode channel, section 2 on the screen channel
  Pentode,           // anode, screen and control grid on their own channels
  TriodePositiveGrid,   // screen channel drives the grid positive ("+Vg" types)
  PentodePositiveGrid,  // the same, screen strapped to the anode
};

struct TubeSpec {
  std::string name;
  Wiring wiring;
  double heaterVolts;  // rated heater voltage
};

// Known tubes; the first is the default.
const std::vector<TubeSpec>& KnownTubes();
const TubeSpec* FindTube(const std::string& name);

struct ChannelCurrents {
  double ia, is;  // mA into the anode and screen channels
};
// Currents at the electrodes' voltages (after the sense-resistor drop), with
// the screen channel's voltage vs and the grid channel's vg.
ChannelCurrents TubeCurrents(const TubeSpec& tube, double va, double vs, double vg, double vf);

}  // namespace kelvaro::sim
