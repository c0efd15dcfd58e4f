// SPDX-License-Identifier: GPL-3.0-or-later
// A box of tubes for the simulated instrument: every insertion puts another
// tube of the same kind in the socket, drawn from a seeded spread of its
// emission, or leaves the socket empty when asked to. The same seed gives
// the same box.
#pragma once
#include <random>
#include <set>

#include "sim/instrument.h"

namespace kelvaro::sim {

class LotPlay {
 public:
  // `centre` is the type's middle tube (the model as it is by default);
  // `spreadPercent` the standard deviation of the emission around it.
  LotPlay(Instrument& instrument, unsigned seed, Specimen centre = {}, double spreadPercent = 12);
  // The insertions (1-based, counting every one) that find an empty socket.
  void emptyAt(std::set<int> insertions) { empty_ = std::move(insertions); }
  // A tube goes in: the next one of the box, or none.
  void insert();
  // The tube comes out: the socket is empty until the next insertion.
  void remove();
  int insertions() const { return insertions_; }

 private:
  double draw();
  Instrument& instrument_;
  std::mt19937 random_;
  Specimen centre_;
  double spread_;
  std::set<int> empty_;
  int insertions_ = 0;
};

// The middle tube of a type: the grid shift and emission that give the
// model the type's nominal anode current and transconductance (mA, mA/V) at
// its operating point. The model as it is when it cannot reach them.
Specimen TypeCentre(const std::string& tube, double va, double vs, double vg, double vf, double ia, double gm);

}  // namespace kelvaro::sim
