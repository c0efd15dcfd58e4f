// SPDX-License-Identifier: GPL-3.0-or-later
// The tube laws a measured family can be fitted with: each a plain function
// of its parameters and the electrode voltages, with the bounds that keep
// every parameter physical. Parameters are in the units the laws are
// published and simulated with (currents in amperes, voltages in volts);
// the currents returned here are in mA, as everywhere in the program.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace kelvaro {

enum class TubeLaw {
  KorenTriode,
  KorenPentode,
  // Cathode current with a soft knee at cut-off and a grid current that
  // takes its share of the cathode current when the grid goes positive.
  DempwolfTriode,
};

struct LawParameter {
  const char* name;
  double lower, upper;  // bounds of the fit
};

struct LawInfo {
  TubeLaw law;
  const char* key;      // as on the command line and in JSON: "koren-triode"
  const char* caption;  // as in the Model window's list
  bool pentode;         // fits anode and screen current against Va, Vs, Vg
  std::vector<LawParameter> parameters;
};

const std::vector<LawInfo>& TubeLaws();
const LawInfo& LawInfoOf(TubeLaw law);
std::optional<TubeLaw> LawFromKey(const std::string& key);

// The electrode voltages of one point, against the cathode.
struct Electrodes {
  double va = 0, vs = 0, vg = 0;
};

// Anode current (mA) of the law with parameters `p` (in the order of its
// LawInfo) at `e`. For the triode laws `e.vs` is not used.
double LawAnodeCurrent(TubeLaw law, const double* p, const Electrodes& e);
// The second current the law predicts (mA): the screen current of the
// pentode, the grid current of the Dempwolf triode, 0 for the Koren triode.
double LawSecondCurrent(TubeLaw law, const double* p, const Electrodes& e);

// Parameter indices, for the code that derives start values and writes
// SPICE expressions.
namespace koren_triode { enum : int { mu, ex, kg1, kp, kvb, count }; }
namespace koren_pentode { enum : int { mu, ex, kg1, kg2, kp, kvb, count }; }
namespace dempwolf { enum : int { G, mu, gamma, C, Gg, xi, Cg, count }; }

}  // namespace kelvaro
