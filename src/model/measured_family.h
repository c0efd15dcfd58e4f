// SPDX-License-Identifier: GPL-3.0-or-later
// A measured family as the model fit sees it: the electrode voltages and the
// two currents of every usable point of the live block.
#pragma once
#include <vector>

#include "model/tube_laws.h"
#include "link/calibration_record.h"
#include "measure/measurement_matrix.h"

namespace kelvaro {

struct FamilyPoint {
  int curve = 0;  // curve number of the live block
  Electrodes e;
  double ia = 0, is = 0;  // mA
};

struct MeasuredFamily {
  std::vector<FamilyPoint> points;
  int curves = 0;          // curves with at least one usable point
  int compliance = 0;      // points left out because the instrument reported compliance
  // In the "+Vg" types the screen channel drives the grid positive: the grid
  // sees both channels and the screen channel's current is the grid current.
  bool secondIsGrid = false;
};

// Whether the screen column of a measurement type carries the positive grid
// voltage and the grid current ("+Vg" types).
bool SecondIsGrid(int intMeasType);
// The electrodes of a point from its grid, screen and anode columns.
Electrodes ElectrodesOf(double vg, double vs, double va, bool secondIsGrid);

// The measured points of the live block (rows from 0 up to the first row
// whose marker is not positive), except those marked with compliance. The
// measurement type says what the screen column means.
// A family read from a set-up file has lost the instrument's compliance
// marks: when `complianceLimitMa` is given (not negative), points whose anode
// or screen current reaches it (within the converter's resolution, 1 %) are
// left out as compliance points too.
MeasuredFamily FamilyFromLiveBlock(const MeasurementMatrix& mx, int intMeasType, double complianceLimitMa = -1);

}  // namespace kelvaro
