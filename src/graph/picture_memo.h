// SPDX-License-Identifier: GPL-3.0-or-later
// What the picture on the canvas was last drawn from in full, so that during
// a sweep a new point can be drawn onto the kept picture alone: everything
// else it shows must be as it was.
#pragma once
#include <array>

#include "distortion/distortion_settings.h"
#include "graph/graph_record.h"

namespace kelvaro {

struct PictureMemo {
  bool valid = false;
  const void* canvas = nullptr;
  GraphSettings graph;
  DistortionSettings dist;
  bool compliance = false;
  double const1 = 0;
  std::array<double, 21> var2{};
  int liveRows = 0;  // measured rows of the live block in the picture
  int curves = 0;    // curves among them (the last one's colour)

  bool operator==(const PictureMemo&) const = default;
};

}  // namespace kelvaro
