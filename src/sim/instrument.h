// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated curve tracer: speaks the instrument's serial protocol
// character by character (echo of every command character, 38-character
// results for "10" and "50"), turns the set-point codes back into volts with
// the constants of its hardware version, and answers with the currents of a
// tube model. Faults can be injected for the link's error paths.
#pragma once
#include <string>
#include <vector>

#include "sim/tube_models.h"

namespace kelvaro::sim {

enum class FaultKind {
  Silence,       // from command character `at` on nothing is echoed (at > 18: no result)
  WrongEcho,     // command character `at` is echoed as another character
  CutResult,     // the result stops after `at` characters
  BadHex,        // result character `at` is not a hex (or decimal) digit
  BadGainIndex,  // a gain index outside 0..7 (Is when at >= 37, else Ia)
};

// A fault hits the command with index `onCommand` in commands() (0-based) at
// the 1-based character position `at`.
struct Fault {
  FaultKind kind;
  int onCommand;
  int at;
};

// The tube in the socket as a lot plays it: its emission against the model's
// (1 = the model), per channel, and the shift of its grid's cut-off (V,
// added to the grid voltage), or no tube at all.
struct Specimen {
  bool present = true;
  double anode = 1, screen = 1;
  double gridOffset = 0;
};

class Instrument {
 public:
  explicit Instrument(int hardwareVersion = 2);

  // "twin-triode" (default), "pentode", "twin-triode+vg", "pentode+vg"
  // (screen channel on the grid). False for an unknown name, which changes
  // nothing.
  bool setTube(std::string name);
  const std::string& tube() const { return tube_.name; }
  void setSupplyVolts(double volts) { vsup_ = volts; }
  double supplyVolts() const { return vsup_; }
  // Current sense resistors (ohm) of this instrument.
  void setSenseResistors(double ra, double rs) { ra_ = ra; rs_ = rs; }
  double senseRa() const { return ra_; }
  double senseRs() const { return rs_; }
  int version() const { return version_; }
  // Another hardware version keeps the tube and supply; the sense resistors
  // return to that version's usual values.
  void setVersion(int hardwareVersion);
  // A disconnected instrument hears nothing and says nothing.
  void setConnected(bool on) { connected_ = on; }
  void injectFault(Fault f) { faults_.push_back(f); }
  // Another tube of the same kind in the socket (see sim/lot_play.h).
  void setSpecimen(const Specimen& s) { specimen_ = s; }
  const Specimen& specimen() const { return specimen_; }
  void clearFaults() { faults_.clear(); }

  // Every command received, in order, as far as it got (a command broken off
  // by a fault or an idle gap is shorter than 18); the escape as "'".
  const std::vector<std::string>& commands() const { return commands_; }

  // One character arriving at time `t` (seconds). Whatever the instrument
  // sends back (the echo, then a result) is appended to `out`.
  void receive(char c, double t, std::string& out);

  // What the outputs are set to now.
  struct Outputs {
    double va = 0, vs = 0, vg = 0, vf = 0;
  };
  const Outputs& outputs() const { return out_; }
  // The last settings: range indices (8 = automatic), averaging code,
  // compliance code.
  int iaRange() const { return iaRange_; }
  int isRange() const { return isRange_; }
  int averagingCode() const { return avgCode_; }
  const std::string& complianceCode() const { return compliance_; }

  // The 38-character result for the present outputs (no faults applied).
  std::string measure() const;

 private:
  void execute(const std::string& cmd, std::string& reply);
  void applySetpoints(const std::string& cmd);
  const Fault* faultAt(FaultKind kind, int command) const;
  double complianceLimitMa() const;

  int version_;
  TubeSpec tube_;
  Specimen specimen_;
  double vsup_ = 19.5;
  double ra_, rs_;
  bool connected_ = true;
  std::vector<Fault> faults_;
  std::vector<std::string> commands_;
  std::string partial_;
  int current_ = -1;  // index in commands_ of the command being received
  double lastRx_ = 0;
  Outputs out_;
  int iaRange_ = 8, isRange_ = 8, avgCode_ = 1;
  std::string compliance_ = "00";
};

// Set-point and read-back constants of the hardware versions.
double MaxOutputVolts(int version);

// Makes the simulated instrument the one a calibration file describes: its
// hardware version and, when both are set, its sense resistors (ohm).
void MatchCalibration(Instrument& instrument, int version, double senseRa, double senseRs);

}  // namespace kelvaro::sim
