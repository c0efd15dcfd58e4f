// SPDX-License-Identifier: GPL-3.0-or-later
// Matching into pairs and quads: known best groupings, a check against
// trying every grouping of small random boxes, and boxes of production
// size against the greedy starts.
#include "library/matching.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>

#include "support/tube_box.h"

namespace kelvaro::library {
namespace {

using Values = std::vector<std::vector<double>>;
using Groups = std::vector<std::vector<int>>;

Groups GroupsOf(const MatchResult& r) {
  Groups g;
  for (const auto& s : r.sets) g.push_back(s.members);
  std::sort(g.begin(), g.end());
  return g;
}

// Every set is disjoint from the others, within the tolerance and reported
// with its own spread; every other tube is left over.
void ExpectWellFormed(const Values& v, int k, double tol, const MatchResult& r) {
  std::set<int> seen;
  for (const auto& s : r.sets) {
    ASSERT_EQ(static_cast<int>(s.members.size()), k);
    EXPECT_LE(s.spread, tol + 1e-9);
    EXPECT_DOUBLE_EQ(s.spread, SetSpread(v, s.members));
    for (int m : s.members) EXPECT_TRUE(seen.insert(m).second) << "tube " << m << " in two sets";
  }
  for (int m : r.leftOver) EXPECT_TRUE(seen.insert(m).second);
  EXPECT_EQ(seen.size(), v.size());
}

struct Known {
  const char* what;
  Values v;
  int size;
  double tol;
  Groups best;
};

TEST(Matching, KnownBestGroupings) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Known cases[] = {
      // The closest pair (1, 2) first would leave 0 and 3 apart (4.5 %).
      {"greedy pairing is not best", {{100}, {104}, {105.5}, {109.5}}, 2, 3, {{0, 1}, {2, 3}}},
      // Of the pairings with two sets, the one with the smaller total spread.
      {"smallest total spread", {{100}, {101}, {102}, {103}}, 2, 5, {{0, 1}, {2, 3}}},
      // The tight quad 0-3 first would leave a quad of 3.6 % spread.
      {"greedy quad is not best",
       {{100}, {100.5}, {101}, {101.5}, {97}, {98}, {103.5}, {104}},
       4,
       3,
       {{0, 1, 4, 5}, {2, 3, 6, 7}}},
      // Sections compare with their own kind: 0 and 1 are mirror images.
      {"section by section",
       {{1.0, 1.4}, {1.4, 1.0}, {1.02, 1.38}, {1.38, 1.03}},
       2,
       3,
       {{0, 2}, {1, 3}}},
      {"a tube without the figure takes part in nothing", {{50}, {nan}, {50.5}}, 2, 5, {{0, 2}}},
      {"nothing within the tolerance", {{10}, {12}, {14}}, 2, 5, {}},
      {"too few tubes for a quad", {{10}, {10}, {10}}, 4, 5, {}},
      {"a figure of 0 matches only 0", {{0, 5}, {0, 5.1}, {0.01, 5}}, 2, 5, {{0, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = MatchTubes(c.v, c.size, c.tol);
    EXPECT_TRUE(r.proven);
    EXPECT_EQ(GroupsOf(r), c.best);
    ExpectWellFormed(c.v, c.size, c.tol, r);
  }
}

TEST(Matching, SpreadIsTheLargestDeviationFromTheMean) {
  EXPECT_DOUBLE_EQ(SetSpread({{1}, {2}, {3}}, {0, 1, 2}), 50);
  // The worst figure decides; signs do not matter.
  EXPECT_DOUBLE_EQ(SetSpread({{10, -2}, {10, -2.2}}, {0, 1}), 100.0 * 0.1 / 2.1);
  EXPECT_TRUE(std::isinf(SetSpread({{1}, {-1}}, {0, 1})));
}

// The best grouping by trying all of them: most sets, then smallest total.
void Exhaust(const Values& v, int k, double tol, std::vector<bool>& used, int count, double total, int& bestCount,
             double& bestTotal) {
  int i = 0;
  while (i < static_cast<int>(v.size()) && used[i]) ++i;
  if (i == static_cast<int>(v.size())) {
    if (count > bestCount || (count == bestCount && total < bestTotal)) {
      bestCount = count;
      bestTotal = total;
    }
    return;
  }
  used[i] = true;
  Exhaust(v, k, tol, used, count, total, bestCount, bestTotal);  // i left over
  std::vector<int> set{i};
  auto pick = [&](auto&& self, int from) -> void {
    if (static_cast<int>(set.size()) == k) {
      double s = SetSpread(v, set);
      if (s <= tol) Exhaust(v, k, tol, used, count + 1, total + s, bestCount, bestTotal);
      return;
    }
    for (int j = from; j < static_cast<int>(v.size()); ++j) {
      if (used[j]) continue;
      used[j] = true;
      set.push_back(j);
      self(self, j + 1);
      set.pop_back();
      used[j] = false;
    }
  };
  pick(pick, i + 1);
  used[i] = false;
}

TEST(Matching, AgreesWithTryingEveryGroupingOnRandomBoxes) {
  std::mt19937 rng(7);
  std::normal_distribution<double> spread(0, 0.03);
  int withSets = 0;
  for (int round = 0; round < 300; ++round) {
    int k = round % 2 ? 4 : 2;
    int n = std::uniform_int_distribution<int>(k, k == 2 ? 11 : 10)(rng);
    int figs = std::uniform_int_distribution<int>(1, 3)(rng);
    double tol = std::uniform_real_distribution<double>(1, 6)(rng);
    Values v(n);
    for (auto& t : v)
      for (int f = 0; f < figs; ++f) t.push_back((f + 1) * 10 * (1 + spread(rng)));
    SCOPED_TRACE("round " + std::to_string(round));
    auto r = MatchTubes(v, k, tol);
    ExpectWellFormed(v, k, tol, r);
    ASSERT_TRUE(r.proven);
    std::vector<bool> used(n, false);
    int bestCount = -1;
    double bestTotal = 0;
    Exhaust(v, k, tol, used, 0, 0, bestCount, bestTotal);
    ASSERT_EQ(static_cast<int>(r.sets.size()), bestCount);
    double total = 0;
    for (const auto& s : r.sets) total += s.spread;
    ASSERT_NEAR(total, bestTotal, 1e-9);
    ASSERT_NEAR(r.totalSpread, bestTotal, 1e-9);
    withSets += bestCount > 0;
  }
  EXPECT_GT(withSets, 150) << "the boxes are too spread out to test anything";
}

int Count(const MatchResult& r) { return static_cast<int>(r.sets.size()); }

struct Box {
  int tubes;
  int figures, sections;
  int size;
  double tol;
};

// Boxes spread as production spreads them: the matching never gives fewer
// sets than either greedy start, nor (for one figure) than the best split of
// the sorted values into consecutive runs, and a set is found whenever one
// exists. The improving gets a short time: these hold for any time.
TEST(Matching, ProductionBoxesNeverFewerThanTheGreedyStarts) {
  const Box boxes[] = {
      {200, 1, 1, 2, 0.2}, {200, 1, 1, 4, 0.5}, {200, 2, 2, 4, 5}, {400, 2, 2, 4, 5},  {400, 1, 1, 2, 0.1},
      {400, 3, 1, 2, 2},   {1000, 2, 2, 4, 5},  {1000, 1, 1, 4, 0.3}, {1000, 2, 1, 2, 1}, {200, 2, 2, 4, 1},
  };
  MatchOptions quick;
  quick.timeLimit = 0.3;
  for (const auto& b : boxes) {
    for (unsigned seed : {1u, 2u}) {
      SCOPED_TRACE(std::to_string(b.tubes) + " tubes, " + std::to_string(b.figures * b.sections) + " figures, sets of " +
                   std::to_string(b.size) + " within " + std::to_string(b.tol) + " %, seed " + std::to_string(seed));
      auto v = test::ProductionBox(b.tubes, seed, b.figures, b.sections);
      auto r = MatchTubes(v, b.size, b.tol, quick);
      ExpectWellFormed(v, b.size, b.tol, r);
      auto greedy = MatchGreedy(v, b.size, b.tol);
      auto runs = MatchConsecutiveRuns(v, b.size, b.tol);
      ExpectWellFormed(v, b.size, b.tol, greedy);
      ExpectWellFormed(v, b.size, b.tol, runs);
      EXPECT_GE(Count(r), Count(greedy));
      if (b.figures * b.sections == 1) {
        EXPECT_GE(Count(r), Count(runs));
      }
      EXPECT_GT(Count(r), 0);
      if (Count(r) == Count(greedy)) {
        EXPECT_LE(r.totalSpread, greedy.totalSpread + 1e-9);
      }
    }
  }
}

// Where the greedy starts leave sets on the table, the improving finds
// them: tight quads and pairs of 200 twin triodes, with the time to finish.
TEST(Matching, ImprovingBeatsTheGreedyStartOnTightBoxes) {
  MatchOptions ample;
  ample.timeLimit = 60;
  ample.workLimit = 300'000;
  for (int size : {2, 4}) {
    SCOPED_TRACE("sets of " + std::to_string(size));
    auto v = test::ProductionBox(200, 6, 2, 2);
    const double tol = size == 2 ? 0.8 : 1.5;
    auto r = MatchTubes(v, size, tol, ample);
    auto greedy = MatchGreedy(v, size, tol);
    ExpectWellFormed(v, size, tol, r);
    EXPECT_FALSE(r.stopped);
    EXPECT_GT(Count(r), Count(greedy));
  }
}

// The same box gives the same sets on every run when the improving ends
// within its time, and a time of 0 still gives the greedy start.
TEST(Matching, TheSameBoxGivesTheSameSets) {
  auto v = test::ProductionBox(200, 9, 2, 2);
  MatchOptions ample;
  ample.timeLimit = 60;
  ample.workLimit = 200'000;
  auto a = MatchTubes(v, 4, 5, ample);
  auto b = MatchTubes(v, 4, 5, ample);
  EXPECT_FALSE(a.stopped);
  EXPECT_EQ(GroupsOf(a), GroupsOf(b));
  MatchOptions none;
  none.timeLimit = 0;
  auto c = MatchTubes(v, 4, 5, none);
  EXPECT_GE(Count(c), Count(MatchGreedy(v, 4, 5)));
  EXPECT_EQ(GroupsOf(c), GroupsOf(MatchTubes(v, 4, 5, none)));
  EXPECT_GE(Count(a), Count(c));
}

// "Stop" keeps the best grouping so far: a box that takes the whole time,
// stopped at the first report.
TEST(Matching, StopKeepsTheBestSoFar) {
  auto v = test::ProductionBox(1000, 4, 2, 2);
  MatchOptions stop;
  stop.timeLimit = 60;
  int calls = 0;
  stop.progress = [&](double done) {
    EXPECT_GE(done, 0);
    EXPECT_LT(done, 1);
    ++calls;
    return false;
  };
  auto r = MatchTubes(v, 4, 1.5, stop);
  ExpectWellFormed(v, 4, 1.5, r);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(r.stopped);
  EXPECT_FALSE(r.proven);
  EXPECT_GE(Count(r), Count(MatchGreedy(v, 4, 1.5)));
}

TEST(Matching, AtTheWorkLimitTheBestFoundIsMarkedNotProven) {
  std::mt19937 rng(3);
  std::normal_distribution<double> spread(0, 0.05);
  Values v(60);
  for (auto& t : v) t = {100 * (1 + spread(rng)), 2 * (1 + spread(rng))};
  MatchOptions o;
  o.workLimit = 200;
  auto r = MatchTubes(v, 4, 4, o);
  EXPECT_FALSE(r.proven);
  ExpectWellFormed(v, 4, 4, r);
}

}  // namespace
}  // namespace kelvaro::library
