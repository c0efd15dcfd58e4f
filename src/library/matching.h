// SPDX-License-Identifier: GPL-3.0-or-later
// Matching tubes into pairs or quads. A set's spread is the largest
// deviation, in % of the set's mean, of any figure of any tube in it; a set
// qualifies when its spread is within the tolerance. The grouping has the
// most qualifying sets and, among those, the smallest worst spread; a tube
// is in at most one set.
#pragma once
#include <vector>

namespace kelvaro::library {

struct MatchSet {
  std::vector<int> members;  // indices into the tubes given, ascending
  double spread = 0;         // %
};

struct MatchResult {
  std::vector<MatchSet> sets;  // by spread, smallest first
  std::vector<int> leftOver;   // ascending
  // False when the search stopped at its work limit: the sets are then the
  // best found, not proven the best grouping.
  bool exact = true;
  // When not exact: no grouping with as many sets has a worst spread at or
  // below this (%), as far as the search got.
  double provenAbove = 0;
};

// Spread of one set in % (infinite when a figure's mean is 0 but its values
// are not all 0).
double SetSpread(const std::vector<std::vector<double>>& figures, const std::vector<int>& members);

// `figures[i]` holds the compared values of tube i (every tube the same
// count, section 1's figures before section 2's); a tube with a value that
// is not finite takes part in no set. `workLimit` bounds the search (sets
// looked at plus branches).
MatchResult MatchTubes(const std::vector<std::vector<double>>& figures, int setSize, double tolerancePercent,
                       long long workLimit = 3'000'000);

}  // namespace kelvaro::library
