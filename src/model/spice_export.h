// SPDX-License-Identifier: GPL-3.0-or-later
// A fitted model as a SPICE subcircuit: behavioural current sources in the
// functions both ngspice and LTspice know (uramp, ln, exp, abs, atan, sqrt,
// pwr), a large resistor on every pin so no node floats, a header comment
// with the measurement and the fit's error.
#pragma once
#include <string>
#include <vector>

#include "model/model_fit.h"

namespace kelvaro {

// A parameter with 6 significant digits, as the export writes it ("1060.59",
// "1e-09").
std::string ParameterText(double v);

// A subcircuit name SPICE reads as one word: letters, digits, '_' and '-'
// kept, anything else becomes '_'; empty gives "TUBE".
std::string SpiceName(const std::string& requested);

// The subcircuit: ".subckt NAME A G K" for the triode laws, ".subckt NAME A
// G2 G1 K" for the pentode. `notes` become comment lines of the header (the
// measurement set-up, for instance). Parameters with 6 significant digits.
std::string SpiceSubcircuit(const ModelFit& fit, const std::string& name, const std::vector<std::string>& notes);

}  // namespace kelvaro
