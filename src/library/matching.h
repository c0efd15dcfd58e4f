// SPDX-License-Identifier: GPL-3.0-or-later
// Matching tubes into pairs or quads. A set's spread is the largest
// deviation, in % of the set's mean, of any figure of any tube in it; a set
// qualifies when its spread is within the tolerance. The grouping has the
// most qualifying sets and, among those, the smallest total spread; a tube
// is in at most one set.
//
// The matching is anytime: it starts from the best of a few fast greedy
// groupings and improves it for as long as the time allows. Every phase
// runs in a fixed order and only ever replaces the grouping by a better
// one, so the same input gives the same sets every time the work fits in
// the time, and a longer time can only give as good a grouping or better.
#pragma once
#include <functional>
#include <vector>

namespace kelvaro::library {

struct MatchSet {
  std::vector<int> members;  // indices into the tubes given, ascending
  double spread = 0;         // %
};

struct MatchResult {
  std::vector<MatchSet> sets;  // by spread, smallest first
  std::vector<int> leftOver;   // ascending
  // No grouping has more sets, nor as many with a smaller total spread.
  bool proven = true;
  // No grouping has more sets (the total spread may still be lowered).
  bool countProven = true;
  // The time ran out or the caller stopped it before the improving was
  // done: the sets are the best found by then.
  bool stopped = false;
  double totalSpread = 0;  // %, the sum of the sets' spreads
};

struct MatchOptions {
  // Seconds for improving the greedy start (the greedy itself always runs).
  double timeLimit = 1.5;
  // Bounds the exhaustive search of a large group (sets looked at plus
  // branches); the bound, not the clock, makes it give up on the same
  // input at the same point on any machine.
  long long workLimit = 3'000'000;
  // Called now and then with the share of the time used; returning false
  // stops the improving and keeps the best grouping so far.
  std::function<bool(double)> progress;
};

// Spread of one set in % (infinite when a figure's mean is 0 but its values
// are not all 0).
double SetSpread(const std::vector<std::vector<double>>& figures, const std::vector<int>& members);

// `figures[i]` holds the compared values of tube i (every tube the same
// count, section 1's figures before section 2's); a tube with a value that
// is not finite takes part in no set.
MatchResult MatchTubes(const std::vector<std::vector<double>>& figures, int setSize, double tolerancePercent,
                       const MatchOptions& options = {});

// The greedy starts on their own, for comparing: nearest neighbours in the
// scaled figure space (the better of sparsest-first and closest-first),
// and for one figure the best split of the sorted values into consecutive
// runs.
MatchResult MatchGreedy(const std::vector<std::vector<double>>& figures, int setSize, double tolerancePercent);
MatchResult MatchConsecutiveRuns(const std::vector<std::vector<double>>& figures, int setSize,
                                 double tolerancePercent);

}  // namespace kelvaro::library
