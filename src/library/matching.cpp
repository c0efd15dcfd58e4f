// SPDX-License-Identifier: GPL-3.0-or-later
// How the grouping is found. Tubes that can share a set at all (a test on
// each pair that every qualifying set passes) form a graph; a set never
// spans two of its connected groups. The tubes are ordered along their
// first scaled figure, so that each one's partners lie in a window of that
// order; each keeps its nearest partners (by the spread of the two).
//
// Start: the best of three greedy groupings - sparsest first (the tube
// with the fewest partners takes its tightest set first), closest first
// (the tightest set of all first), and the best split of the sorted order
// into runs of consecutive tubes (exact for one figure when sets must be
// consecutive; with the spread measured from the mean they need not be).
// Improve, each phase in a fixed order, taking only changes that give more
// sets or a smaller total spread: an exact search over every grouping of a
// small group; local exchanges (a new set from left-over tubes, one set
// and left-over tubes into two sets, a member swapped for a left-over
// tube, two sets regrouped); then a branch-and-bound search of the large
// groups for more sets, bounded by work and by the clock.
#include "library/matching.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numeric>
#include <optional>
#include <queue>
#include <unordered_map>

namespace kelvaro::library {
namespace {

using Values = std::vector<std::vector<double>>;

class Bits {
 public:
  explicit Bits(int n = 0) : w_((n + 63) / 64, 0) {}
  void set(int i) { w_[i >> 6] |= std::uint64_t{1} << (i & 63); }
  void reset(int i) { w_[i >> 6] &= ~(std::uint64_t{1} << (i & 63)); }
  bool test(int i) const { return (w_[i >> 6] >> (i & 63)) & 1; }
  int count() const {
    int c = 0;
    for (auto x : w_) c += std::popcount(x);
    return c;
  }
  int countAnd(const Bits& o) const {
    int c = 0;
    for (std::size_t k = 0; k < w_.size(); ++k) c += std::popcount(w_[k] & o.w_[k]);
    return c;
  }
  Bits operator&(const Bits& o) const {
    Bits r = *this;
    for (std::size_t k = 0; k < w_.size(); ++k) r.w_[k] &= o.w_[k];
    return r;
  }
  // Members above i, in ascending order.
  template <class F>
  void each(F&& f, int above = -1) const {
    for (std::size_t k = 0; k < w_.size(); ++k) {
      std::uint64_t x = w_[k];
      while (x) {
        int i = static_cast<int>(k * 64) + std::countr_zero(x);
        x &= x - 1;
        if (i > above) f(i);
      }
    }
  }

 private:
  std::vector<std::uint64_t> w_;
};

double Spread(const Values& v, const std::vector<int>& members) {
  double worst = 0;
  for (std::size_t f = 0; f < v[members[0]].size(); ++f) {
    double mean = 0;
    for (int m : members) mean += v[m][f];
    mean /= static_cast<double>(members.size());
    double dev = 0;
    for (int m : members) dev = std::max(dev, std::fabs(v[m][f] - mean));
    if (dev == 0) continue;
    if (mean == 0) return std::numeric_limits<double>::infinity();
    worst = std::max(worst, dev / std::fabs(mean) * 100);
  }
  return worst;
}

// Can tubes a and b be in one set whose spread is at most t %? Every member
// lies within d|m| of the mean m (d = t/100), so |m| <= |x|/(1-d) for each
// member and two members differ by at most 2d/(1-d) times the smaller one.
bool MayShare(const std::vector<double>& a, const std::vector<double>& b, double t) {
  double d = t / 100;
  if (d >= 1) return true;
  double r = 2 * d / (1 - d);
  for (std::size_t f = 0; f < a.size(); ++f) {
    if (a[f] == b[f]) continue;
    if ((a[f] < 0) != (b[f] < 0) || a[f] == 0 || b[f] == 0) return false;
    double lim = r * std::min(std::fabs(a[f]), std::fabs(b[f]));
    if (std::fabs(a[f] - b[f]) > lim * (1 + 1e-12)) return false;
  }
  return true;
}

bool Within(double spread, double t, bool strict) { return strict ? spread < t : spread <= t * (1 + 1e-12); }

struct Packing {
  std::vector<MatchSet> sets;
  double worst = 0;
};

class Search {
 public:
  Search(const Values& v, int k, long long& work, long long limit, std::function<bool()> out = {})
      : v_(v), n_(static_cast<int>(v.size())), k_(k), work_(work), limit_(limit), out_(std::move(out)) {}

  bool aborted() const { return aborted_; }
  // Stopped by the clock rather than by the work limit.
  bool timedOut() const { return timedOut_; }

  // The most sets with spreads up to t.
  Packing Maximize(double t) {
    Prepare(t, false);
    target_ = -1;
    best_ = {};
    rootBound_ = Bound(Capable(live_));
    Dfs(live_, 0);
    return best_;
  }

  // Some grouping with `target` sets, every spread up to t (below t when
  // strict).
  std::optional<Packing> Reach(int target, double t, bool strict) {
    Prepare(t, strict);
    target_ = target;
    best_ = {};
    found_ = false;
    Dfs(live_, 0);
    if (!found_) return std::nullopt;
    return best_;
  }

 private:
  void Prepare(double t, bool strict) {
    t_ = t;
    strict_ = strict;
    adj_.assign(n_, Bits(n_));
    for (int a = 0; a < n_; ++a)
      for (int b = a + 1; b < n_; ++b)
        if (MayShare(v_[a], v_[b], t)) {
          adj_[a].set(b);
          adj_[b].set(a);
        }
    // A tube in no qualifying set at all can only be left over; taking it
    // out at once tightens every bound below.
    live_ = Bits(n_);
    for (int u = 0; u < n_; ++u) {
      std::vector<MatchSet> one;
      SetsOf(u, adj_[u], one, true);
      if (!one.empty()) live_.set(u);
    }
    for (int u = 0; u < n_; ++u) adj_[u] = adj_[u] & live_;
    path_.clear();
  }

  // At most this many sets fit in `cap`: each connected group of tubes
  // holds a whole number of sets.
  int Bound(const Bits& cap) const {
    int sets = 0;
    Bits left = cap;
    for (int s = 0; s < n_; ++s) {
      if (!left.test(s)) continue;
      Bits group(n_), frontier(n_);
      group.set(s);
      frontier.set(s);
      left.reset(s);
      int size = 1;
      while (frontier.count()) {
        Bits next(n_);
        frontier.each([&](int a) {
          (adj_[a] & left).each([&](int b) {
            left.reset(b);
            next.set(b);
            ++size;
          });
        });
        frontier = next;
      }
      sets += size / k_;
    }
    return sets;
  }

  // Tubes of `alive` with enough partners left to complete a set.
  Bits Capable(const Bits& alive) const {
    Bits cap(n_);
    alive.each([&](int i) {
      if (adj_[i].countAnd(alive) >= k_ - 1) cap.set(i);
    });
    return cap;
  }

  bool Tick() {
    if (++work_ > limit_) aborted_ = true;
    if (!aborted_ && (work_ & 1023) == 0 && out_ && out_()) aborted_ = timedOut_ = true;
    return !aborted_;
  }

  bool Done() const { return aborted_ || (target_ >= 0 ? found_ : best_.sets.size() == static_cast<std::size_t>(rootBound_)); }

  void Record(int count) {
    double worst = 0;
    for (const auto& s : path_) worst = std::max(worst, s.spread);
    if (target_ >= 0) {
      if (count == target_) {
        found_ = true;
        best_ = {path_, worst};
      }
    } else if (count > static_cast<int>(best_.sets.size())) {
      best_ = {path_, worst};
    }
  }

  // Every qualifying set of u with members from cand (u itself not in cand).
  void SetsOf(int u, const Bits& cand, std::vector<MatchSet>& out, bool firstOnly = false) {
    std::vector<int> members{u};
    auto grow = [&](auto&& self, const Bits& c, int above) -> void {
      if (static_cast<int>(members.size()) == k_) {
        if (!Tick()) return;
        double s = Spread(v_, members);
        if (Within(s, t_, strict_)) {
          MatchSet m{members, s};
          std::sort(m.members.begin(), m.members.end());
          out.push_back(std::move(m));
        }
        return;
      }
      c.each(
          [&](int w) {
            if (aborted_ || (firstOnly && !out.empty())) return;
            members.push_back(w);
            self(self, c & adj_[w], w);
            members.pop_back();
          },
          above);
    };
    grow(grow, cand, -1);
  }

  void Dfs(const Bits& alive, int count) {
    if (Done() || !Tick()) return;
    Bits cap = Capable(alive);
    if (cap.count() < k_) {
      Record(count);
      return;
    }
    int needed = target_ >= 0 ? target_ : static_cast<int>(best_.sets.size()) + 1;
    // With few tubes to spare, every tube without a qualifying set among
    // the others uses up one of them.
    int slack = cap.count() - k_ * (needed - count);
    if (slack >= 0 && slack <= 4) {
      int dead = 0;
      Bits live = cap;
      cap.each([&](int i) {
        if (dead > slack) return;
        std::vector<MatchSet> one;
        SetsOf(i, adj_[i] & cap, one, true);
        if (one.empty()) {
          ++dead;
          live.reset(i);
        }
      });
      if (aborted_) return;
      if (dead > slack) {
        Record(count);
        return;
      }
      cap = Capable(live);
      if (cap.count() < k_) {
        Record(count);
        return;
      }
    }
    int bound = count + Bound(cap);
    if (bound < needed) {
      Record(count);
      return;
    }
    if (target_ >= 0 && count == target_) {
      Record(count);
      return;
    }
    int u = -1, fewest = n_ + 1;
    cap.each([&](int i) {
      int d = adj_[i].countAnd(cap);
      if (d < fewest) {
        fewest = d;
        u = i;
      }
    });
    std::vector<MatchSet> sets;
    Bits cand = adj_[u] & cap;
    SetsOf(u, cand, sets);
    std::sort(sets.begin(), sets.end(), [](const MatchSet& a, const MatchSet& b) { return a.spread < b.spread; });
    for (const auto& s : sets) {
      Bits rest = cap;
      for (int m : s.members) rest.reset(m);
      path_.push_back(s);
      Dfs(rest, count + 1);
      path_.pop_back();
      if (Done()) return;
    }
    Bits rest = cap;
    rest.reset(u);
    Dfs(rest, count);
  }

  const Values& v_;
  int n_, k_;
  long long& work_;
  long long limit_;
  std::function<bool()> out_;
  bool aborted_ = false, timedOut_ = false;
  double t_ = 0;
  bool strict_ = false;
  std::vector<Bits> adj_;
  Bits live_;
  std::vector<MatchSet> path_;
  Packing best_;
  int target_ = -1, rootBound_ = 0;
  bool found_ = false;
};

// The time for improving, and the caller's progress and "Stop".
class Clock {
 public:
  explicit Clock(const MatchOptions& o) : limit_(o.timeLimit), progress_(o.progress) {}

  // True once the time is used up or the caller stopped; stays true.
  bool Out() {
    if (out_) return true;
    double e = Elapsed();
    if (e >= limit_) {
      out_ = true;
    } else if (progress_ && e - reported_ >= 0.05) {
      reported_ = e;
      if (!progress_(limit_ > 0 ? e / limit_ : 1)) out_ = true;
    }
    return out_;
  }
  bool out() const { return out_; }
  void Finish() {
    if (progress_ && !out_) progress_(1);
  }

 private:
  double Elapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  double limit_;
  std::function<bool(double)> progress_;
  double reported_ = 0;
  bool out_ = false;
};

// Strictly better: more sets, or as many with a smaller total spread (by
// more than rounding, so that float noise cannot keep a loop going).
bool Better(int count, double total, int thanCount, double thanTotal) {
  if (count != thanCount) return count > thanCount;
  return total < thanTotal - 1e-9 * std::max(1.0, thanTotal);
}

class Matcher {
 public:
  Matcher(const Values& v, int k, double t) : v_(v), n_(static_cast<int>(v.size())), k_(k), t_(t) {
    Prepare();
    owner_.assign(n_, -1);
  }

  int count() const { return static_cast<int>(sets_.size()); }
  double total() const {
    double s = 0;
    for (const auto& m : sets_) s += m.spread;
    return s;
  }
  const std::vector<MatchSet>& sets() const { return sets_; }
  int components() const { return comps_; }

  // --- greedy starts ---

  std::vector<MatchSet> SparsestFirst() {
    std::vector<int> seeds(n_);
    std::iota(seeds.begin(), seeds.end(), 0);
    std::stable_sort(seeds.begin(), seeds.end(), [&](int a, int b) { return deg_[a] < deg_[b]; });
    std::vector<bool> used(n_, false);
    std::vector<MatchSet> out;
    for (int u : seeds) {
      if (used[u] || deg_[u] < k_ - 1) continue;
      auto s = BuildSet(u, [&](int j) { return !used[j]; });
      if (!s) continue;
      for (int m : s->members) used[m] = true;
      out.push_back(std::move(*s));
    }
    return out;
  }

  std::vector<MatchSet> ClosestFirst() {
    std::vector<bool> used(n_, false);
    auto free = [&](int j) { return !used[j]; };
    using Item = std::pair<double, int>;  // spread, seed
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
    std::vector<MatchSet> best(n_);
    for (int u = 0; u < n_; ++u) {
      if (deg_[u] < k_ - 1) continue;
      if (auto s = BuildSet(u, free)) {
        best[u] = std::move(*s);
        queue.push({best[u].spread, u});
      }
    }
    std::vector<MatchSet> out;
    while (!queue.empty()) {
      int u = queue.top().second;
      queue.pop();
      if (used[u]) continue;
      bool intact = std::all_of(best[u].members.begin(), best[u].members.end(), free);
      if (intact) {
        for (int m : best[u].members) used[m] = true;
        out.push_back(best[u]);
      } else if (auto s = BuildSet(u, free)) {
        best[u] = std::move(*s);
        queue.push({best[u].spread, u});
      }
    }
    return out;
  }

  // The best choice of runs of k tubes that follow each other in the order
  // along the scaled figures (the sorted values for one figure): most runs,
  // then the smallest total spread.
  std::vector<MatchSet> ConsecutiveRuns() {
    std::vector<int> line(n_);
    std::iota(line.begin(), line.end(), 0);
    std::vector<double> key(n_, 0);
    for (int i = 0; i < n_; ++i)
      for (double x : z_[i]) key[i] += x;
    std::stable_sort(line.begin(), line.end(), [&](int a, int b) { return key[a] < key[b]; });
    struct Cell {
      int count = 0;
      double total = 0;
      bool run = false;  // the prefix ends with a run
      double spread = 0;
    };
    std::vector<Cell> best(n_ + 1);
    std::vector<int> members(k_);
    for (int i = 1; i <= n_; ++i) {
      best[i] = best[i - 1];
      best[i].run = false;
      if (i < k_) continue;
      for (int m = 0; m < k_; ++m) members[m] = line[i - k_ + m];
      double s = Spread(v_, members);
      if (!Within(s, t_, false)) continue;
      const Cell& before = best[i - k_];
      if (Better(before.count + 1, before.total + s, best[i].count, best[i].total))
        best[i] = {before.count + 1, before.total + s, true, s};
    }
    std::vector<MatchSet> out;
    for (int i = n_; i >= k_;) {
      if (!best[i].run) {
        --i;
        continue;
      }
      MatchSet m;
      m.members.assign(line.begin() + (i - k_), line.begin() + i);
      std::sort(m.members.begin(), m.members.end());
      m.spread = best[i].spread;
      out.push_back(std::move(m));
      i -= k_;
    }
    std::reverse(out.begin(), out.end());
    return out;
  }

  // Takes `sets` as the grouping when better than the one held.
  bool Offer(std::vector<MatchSet> sets) {
    double tot = 0;
    for (const auto& s : sets) tot += s.spread;
    if (!Better(static_cast<int>(sets.size()), tot, count(), total())) return false;
    sets_ = std::move(sets);
    Reown();
    return true;
  }

  // --- improving ---

  // Groups small enough to try every grouping of. Those done are proven.
  void SolveSmallGroups(Clock& clock) {
    for (int c = 0; c < comps_ && !clock.Out(); ++c) {
      const auto& ids = members_[c];
      if (static_cast<int>(ids.size()) < k_ || ids.size() > kExactGroup) continue;
      auto exact = Exact(ids, clock);
      if (!exact) continue;
      ReplaceGroup(c, std::move(*exact));
      proven_[c] = countProven_[c] = true;
    }
  }

  // Local exchanges until none helps or the time is out.
  void Exchange(Clock& clock) {
    for (bool changed = true; changed && !clock.Out();) {
      changed = false;
      changed |= NewSets(clock);
      changed |= SplitIntoTwo(clock);
      changed |= SwapLeftOver(clock);
      changed |= Regroup(clock);
    }
  }

  // The branch-and-bound search on each large group not proven yet: its
  // sets replace the group's when it finds more. Gives up on a group at the
  // shared work limit; a group it finishes has the most sets possible.
  bool SearchGroups(Clock& clock, long long workLimit) {
    bool changed = false;
    long long work = 0;
    for (int c = 0; c < comps_ && !clock.Out() && work < workLimit; ++c) {
      const auto& ids = members_[c];
      if (countProven_[c] || static_cast<int>(ids.size()) < k_ || GroupCount(c) == static_cast<int>(ids.size()) / k_)
        continue;
      Values local;
      for (int id : ids) local.push_back(v_[id]);
      Search search(local, k_, work, workLimit, [&] { return clock.Out(); });
      auto found = search.Maximize(t_);
      // A search cut short by the clock is dropped: what it found would
      // depend on the machine's speed.
      if (search.timedOut()) break;
      if (!search.aborted()) countProven_[c] = true;
      int have = GroupCount(c);
      if (static_cast<int>(found.sets.size()) > have) {
        std::vector<MatchSet> sets;
        for (auto& s : found.sets) {
          MatchSet g;
          for (int l : s.members) g.members.push_back(ids[l]);
          std::sort(g.members.begin(), g.members.end());
          g.spread = Spread(v_, g.members);
          sets.push_back(std::move(g));
        }
        ReplaceGroup(c, std::move(sets));
        changed = true;
      }
    }
    return changed;
  }

  // When nothing was found: a look, past the time limit, for any one set.
  // Its own work bound (seconds at most) keeps a box built to defeat it
  // from hanging the caller.
  void FindAnySet() {
    if (!sets_.empty()) return;
    for (int c = 0; c < comps_; ++c) {
      const auto& ids = members_[c];
      if (static_cast<int>(ids.size()) < k_) continue;
      Values local;
      for (int id : ids) local.push_back(v_[id]);
      long long work = 0;
      Search search(local, k_, work, 100'000'000);
      auto one = search.Reach(1, t_, false);
      if (!one) continue;
      MatchSet g;
      for (int l : one->sets[0].members) g.members.push_back(ids[l]);
      std::sort(g.members.begin(), g.members.end());
      g.spread = Spread(v_, g.members);
      sets_.push_back(std::move(g));
      Reown();
      return;
    }
  }

  // Which groups are settled: too small for a set, searched to the end, or
  // as full as their size allows.
  void Settle(bool& proven, bool& countProven) {
    proven = countProven = true;
    for (int c = 0; c < comps_; ++c) {
      int size = static_cast<int>(members_[c].size());
      int have = GroupCount(c);
      if (size < k_) continue;
      bool cp = countProven_[c] || have == size / k_;
      bool p = proven_[c] || (cp && have == 0);
      countProven = countProven && cp;
      proven = proven && p;
    }
  }

 private:
  static constexpr std::size_t kExactGroup = 16;

  void Prepare() {
    const int figs = n_ ? static_cast<int>(v_[0].size()) : 0;
    std::vector<double> ref(figs, 0);
    for (const auto& t : v_)
      for (int f = 0; f < figs; ++f) ref[f] += std::fabs(t[f]);
    for (auto& r : ref) r = r > 0 ? r / n_ : 1;
    z_.assign(n_, std::vector<double>(figs));
    for (int i = 0; i < n_; ++i)
      for (int f = 0; f < figs; ++f) z_[i][f] = v_[i][f] / ref[f];
    order_.resize(n_);
    std::iota(order_.begin(), order_.end(), 0);
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) { return z_[a][0] < z_[b][0]; });
    pos_.resize(n_);
    for (int p = 0; p < n_; ++p) pos_[order_[p]] = p;

    // Partners, the nearest kept, and the groups (union-find).
    std::vector<int> parent(n_);
    std::iota(parent.begin(), parent.end(), 0);
    auto root = [&](int a) {
      while (parent[a] != a) a = parent[a] = parent[parent[a]];
      return a;
    };
    near_.assign(n_, {});
    deg_.assign(n_, 0);
    std::vector<std::pair<double, int>> found;
    for (int u = 0; u < n_; ++u) {
      found.clear();
      EachPartner(u, [&](int j) {
        found.push_back({PairSpread(u, j), j});
        int a = root(u), b = root(j);
        if (a != b) parent[std::max(a, b)] = std::min(a, b);
      });
      deg_[u] = static_cast<int>(found.size());
      Keep(found, u);
    }
    comp_.assign(n_, -1);
    std::vector<int> index(n_, -1);
    comps_ = 0;
    for (int i = 0; i < n_; ++i) {
      int r = root(i);
      if (index[r] < 0) {
        index[r] = comps_++;
        members_.emplace_back();
      }
      comp_[i] = index[r];
      members_[comp_[i]].push_back(i);
    }
    proven_.assign(comps_, false);
    countProven_.assign(comps_, false);
  }

  // Every partner of u (a tube it may share a set with), from the window
  // of the order along the first scaled figure that can hold one.
  template <class F>
  void EachPartner(int u, F&& f) const {
    const double d = t_ / 100;
    const double zu = z_[u][0];
    const double reach = d >= 1 ? std::numeric_limits<double>::infinity()
                                : 2 * d / (1 - d) * std::fabs(zu) * (1 + 1e-9) + 1e-300;
    for (int p = pos_[u] - 1; p >= 0 && zu - z_[order_[p]][0] <= reach; --p)
      if (MayShare(v_[u], v_[order_[p]], t_)) f(order_[p]);
    for (int p = pos_[u] + 1; p < n_ && z_[order_[p]][0] - zu <= reach; ++p)
      if (MayShare(v_[u], v_[order_[p]], t_)) f(order_[p]);
  }

  double PairSpread(int a, int b) const {
    double worst = 0;
    for (std::size_t f = 0; f < v_[a].size(); ++f) {
      double x = v_[a][f], y = v_[b][f];
      if (x == y) continue;
      worst = std::max(worst, std::fabs(x - y) / std::fabs(x + y) * 100);
    }
    return worst;
  }

  // The nearest partners, nearest first (the index breaks ties).
  void Keep(std::vector<std::pair<double, int>>& found, int u) {
    const std::size_t keep = std::min<std::size_t>(found.size(), 4 * (k_ - 1) + 8);
    std::partial_sort(found.begin(), found.begin() + keep, found.end());
    near_[u].clear();
    for (std::size_t i = 0; i < keep; ++i) near_[u].push_back(found[i].second);
  }

  // Partners of u that `free` allows, nearest first; when too few of the
  // kept ones are free, the window is looked through again.
  template <class Free>
  std::vector<int> FreePartners(int u, Free&& free) const {
    std::vector<int> out;
    for (int j : near_[u])
      if (free(j)) out.push_back(j);
    if (static_cast<int>(out.size()) >= 2 * (k_ - 1) || deg_[u] == static_cast<int>(near_[u].size())) return out;
    std::vector<std::pair<double, int>> found;
    EachPartner(u, [&](int j) {
      if (free(j)) found.push_back({PairSpread(u, j), j});
    });
    const std::size_t keep = std::min<std::size_t>(found.size(), 4 * (k_ - 1) + 8);
    std::partial_sort(found.begin(), found.begin() + keep, found.end());
    out.clear();
    for (std::size_t i = 0; i < keep; ++i) out.push_back(found[i].second);
    return out;
  }

  // A tight qualifying set of u among free tubes: u and one of its three
  // nearest free partners, then each time the partner that keeps the
  // spread smallest. The tightest of those tries.
  template <class Free>
  std::optional<MatchSet> BuildSet(int u, Free&& free) const {
    auto cand = FreePartners(u, free);
    if (static_cast<int>(cand.size()) < k_ - 1) return std::nullopt;
    std::optional<MatchSet> best;
    const int starts = k_ == 2 ? 1 : std::min<int>(3, static_cast<int>(cand.size()));
    std::vector<int> members;
    for (int first = 0; first < starts; ++first) {
      members = {u};
      if (k_ > 2) members.push_back(cand[first]);
      while (static_cast<int>(members.size()) < k_) {
        int pick = -1;
        double pickSpread = 0;
        for (int c : cand) {
          if (std::find(members.begin(), members.end(), c) != members.end()) continue;
          members.push_back(c);
          double s = Spread(v_, members);
          members.pop_back();
          if (pick < 0 || s < pickSpread) {
            pick = c;
            pickSpread = s;
          }
        }
        if (pick < 0) break;
        members.push_back(pick);
      }
      if (static_cast<int>(members.size()) < k_) continue;
      double s = Spread(v_, members);
      if (!Within(s, t_, false) || (best && s >= best->spread)) continue;
      best = MatchSet{members, s};
      std::sort(best->members.begin(), best->members.end());
    }
    return best;
  }

  void Reown() {
    std::fill(owner_.begin(), owner_.end(), -1);
    for (int s = 0; s < count(); ++s)
      for (int m : sets_[s].members) owner_[m] = s;
  }

  int GroupCount(int c) const {
    int have = 0;
    for (const auto& s : sets_) have += comp_[s.members[0]] == c;
    return have;
  }

  void ReplaceGroup(int c, std::vector<MatchSet> sets) {
    std::vector<MatchSet> kept;
    for (auto& s : sets_)
      if (comp_[s.members[0]] != c) kept.push_back(std::move(s));
    for (auto& s : sets) kept.push_back(std::move(s));
    sets_ = std::move(kept);
    Reown();
  }

  // Every grouping of a small group, remembered by the tubes still free:
  // most sets, then the smallest total spread. Nothing when out of time.
  std::optional<std::vector<MatchSet>> Exact(const std::vector<int>& ids, Clock& clock) {
    const int m = static_cast<int>(ids.size());
    // The qualifying sets by their lowest member, as bit masks over ids.
    std::vector<std::vector<std::pair<std::uint32_t, double>>> lowest(m);
    std::vector<int> pick;
    auto grow = [&](auto&& self, int from) -> void {
      if (static_cast<int>(pick.size()) == k_) {
        std::vector<int> members;
        for (int p : pick) members.push_back(ids[p]);
        double s = Spread(v_, members);
        if (!Within(s, t_, false)) return;
        std::uint32_t mask = 0;
        for (int p : pick) mask |= std::uint32_t{1} << p;
        lowest[pick[0]].push_back({mask, s});
        return;
      }
      for (int j = from; j < m; ++j) {
        bool ok = true;
        for (int p : pick) ok = ok && MayShare(v_[ids[p]], v_[ids[j]], t_);
        if (!ok) continue;
        pick.push_back(j);
        self(self, j + 1);
        pick.pop_back();
      }
    };
    grow(grow, 0);
    struct Best {
      int count = -1;
      double total = 0;
      std::uint32_t take = 0;  // the set of the lowest free tube, 0 = left over
    };
    std::unordered_map<std::uint32_t, Best> memo;
    bool out = false;
    auto solve = [&](auto&& self, std::uint32_t left) -> Best {
      if (left == 0 || out) return {0, 0, 0};
      if (auto it = memo.find(left); it != memo.end()) return it->second;
      if ((memo.size() & 1023) == 0 && clock.Out()) {
        out = true;
        return {0, 0, 0};
      }
      const int low = std::countr_zero(left);
      Best best = self(self, left & ~(std::uint32_t{1} << low));
      best.take = 0;
      for (const auto& [mask, s] : lowest[low]) {
        if ((mask & left) != mask) continue;
        Best rest = self(self, left & ~mask);
        if (Better(rest.count + 1, rest.total + s, best.count, best.total)) best = {rest.count + 1, rest.total + s, mask};
      }
      memo[left] = best;
      return best;
    };
    const std::uint32_t all = m == 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << m) - 1;
    solve(solve, all);
    if (out) return std::nullopt;
    std::vector<MatchSet> sets;
    for (std::uint32_t left = all; left;) {
      const Best& b = memo.at(left);
      if (!b.take) {
        left &= ~(std::uint32_t{1} << std::countr_zero(left));
        continue;
      }
      MatchSet g;
      for (int p = 0; p < m; ++p)
        if (b.take >> p & 1) g.members.push_back(ids[p]);
      std::sort(g.members.begin(), g.members.end());
      g.spread = Spread(v_, g.members);
      sets.push_back(std::move(g));
      left &= ~b.take;
    }
    return sets;
  }

  bool Free(int j) const { return owner_[j] < 0; }

  // A new set of left-over tubes.
  bool NewSets(Clock& clock) {
    bool changed = false;
    for (int u = 0; u < n_ && !clock.Out(); ++u) {
      if (!Free(u) || deg_[u] < k_ - 1) continue;
      auto s = BuildSet(u, [&](int j) { return Free(j); });
      if (!s) continue;
      for (int m : s->members) owner_[m] = count();
      sets_.push_back(std::move(*s));
      changed = true;
    }
    return changed;
  }

  // Left-over tubes near a set's members, nearest to the set first.
  std::vector<int> FreeNear(const MatchSet& s, std::size_t most) const {
    std::vector<std::pair<double, int>> found;
    for (int m : s.members)
      for (int j : near_[m])
        if (Free(j) && std::none_of(found.begin(), found.end(), [&](const auto& f) { return f.second == j; })) {
          double d = 0;
          for (int o : s.members) d = std::max(d, PairSpread(o, j));
          found.push_back({d, j});
        }
    std::sort(found.begin(), found.end());
    std::vector<int> out;
    for (std::size_t i = 0; i < found.size() && i < most; ++i) out.push_back(found[i].second);
    return out;
  }

  // The best two disjoint qualifying sets of the pool (smallest total).
  std::optional<std::pair<MatchSet, MatchSet>> TwoSets(const std::vector<int>& pool) const {
    const int p = static_cast<int>(pool.size());
    std::vector<std::pair<std::vector<int>, double>> sets;
    std::vector<int> pick;
    auto grow = [&](auto&& self, int from) -> void {
      if (static_cast<int>(pick.size()) == k_) {
        std::vector<int> members;
        for (int i : pick) members.push_back(pool[i]);
        double s = Spread(v_, members);
        if (Within(s, t_, false)) sets.push_back({pick, s});
        return;
      }
      for (int j = from; j < p; ++j) {
        pick.push_back(j);
        self(self, j + 1);
        pick.pop_back();
      }
    };
    grow(grow, 0);
    std::optional<std::pair<MatchSet, MatchSet>> best;
    double bestTotal = 0;
    for (std::size_t a = 0; a < sets.size(); ++a)
      for (std::size_t b = a + 1; b < sets.size(); ++b) {
        std::uint32_t ma = 0, mb = 0;
        for (int i : sets[a].first) ma |= std::uint32_t{1} << i;
        for (int i : sets[b].first) mb |= std::uint32_t{1} << i;
        if (ma & mb) continue;
        double tot = sets[a].second + sets[b].second;
        if (best && tot >= bestTotal) continue;
        auto make = [&](const auto& s) {
          MatchSet g;
          for (int i : s.first) g.members.push_back(pool[i]);
          std::sort(g.members.begin(), g.members.end());
          g.spread = s.second;
          return g;
        };
        best = std::make_pair(make(sets[a]), make(sets[b]));
        bestTotal = tot;
      }
    return best;
  }

  // One set and left-over tubes near it into two sets.
  bool SplitIntoTwo(Clock& clock) {
    bool changed = false;
    for (int s = 0; s < count() && !clock.Out(); ++s) {
      auto extra = FreeNear(sets_[s], k_ == 2 ? 4 : 6);
      if (static_cast<int>(extra.size()) < k_) continue;
      std::vector<int> pool = sets_[s].members;
      pool.insert(pool.end(), extra.begin(), extra.end());
      auto two = TwoSets(pool);
      if (!two) continue;
      for (int m : sets_[s].members) owner_[m] = -1;
      sets_[s] = std::move(two->first);
      sets_.push_back(std::move(two->second));
      for (int m : sets_[s].members) owner_[m] = s;
      for (int m : sets_.back().members) owner_[m] = count() - 1;
      changed = true;
    }
    return changed;
  }

  // A member swapped for a left-over tube when the set gets tighter.
  bool SwapLeftOver(Clock& clock) {
    bool changed = false;
    for (int s = 0; s < count() && !clock.Out(); ++s) {
      for (bool better = true; better;) {
        better = false;
        auto extra = FreeNear(sets_[s], 8);
        MatchSet& set = sets_[s];
        for (std::size_t m = 0; m < set.members.size() && !better; ++m)
          for (int j : extra) {
            std::vector<int> trial = set.members;
            trial[m] = j;
            double sp = Spread(v_, trial);
            if (!Within(sp, t_, false) || !Better(1, sp, 1, set.spread)) continue;
            owner_[set.members[m]] = -1;
            owner_[j] = s;
            std::sort(trial.begin(), trial.end());
            set = {trial, sp};
            better = changed = true;
            break;
          }
      }
    }
    return changed;
  }

  // Two sets near each other regrouped into the two tightest of their
  // tubes when that lowers the total.
  bool Regroup(Clock& clock) {
    bool changed = false;
    for (int s = 0; s < count() && !clock.Out(); ++s) {
      std::vector<int> others;
      for (int m : sets_[s].members)
        for (int j : near_[m])
          if (owner_[j] > s && std::find(others.begin(), others.end(), owner_[j]) == others.end())
            others.push_back(owner_[j]);
      std::sort(others.begin(), others.end());
      for (int o : others) {
        std::vector<int> pool = sets_[s].members;
        pool.insert(pool.end(), sets_[o].members.begin(), sets_[o].members.end());
        auto two = TwoSets(pool);
        if (!two || !Better(2, two->first.spread + two->second.spread, 2, sets_[s].spread + sets_[o].spread))
          continue;
        sets_[s] = std::move(two->first);
        sets_[o] = std::move(two->second);
        for (int m : sets_[s].members) owner_[m] = s;
        for (int m : sets_[o].members) owner_[m] = o;
        changed = true;
      }
    }
    return changed;
  }

  const Values& v_;
  int n_, k_;
  double t_;
  Values z_;                            // figures over their mean size
  std::vector<int> order_, pos_;        // along the first scaled figure
  std::vector<std::vector<int>> near_;  // nearest partners
  std::vector<int> deg_;                // count of partners
  std::vector<int> comp_;               // group of each tube
  std::vector<std::vector<int>> members_;
  int comps_ = 0;
  std::vector<bool> proven_, countProven_;
  std::vector<MatchSet> sets_;
  std::vector<int> owner_;  // set of each tube, -1 = left over
};

// The valid tubes (every figure finite, as many as the first tube's), or
// nothing to match.
std::vector<int> ValidTubes(const Values& figures) {
  std::vector<int> valid;
  for (int i = 0; i < static_cast<int>(figures.size()); ++i) {
    bool ok = !figures[i].empty() && figures[i].size() == figures[0].size();
    for (double x : figures[i]) ok = ok && std::isfinite(x);
    if (ok) valid.push_back(i);
  }
  return valid;
}

MatchResult Finish(const Values& figures, const std::vector<int>& valid, std::vector<MatchSet> sets) {
  MatchResult r;
  std::vector<bool> used(figures.size(), false);
  for (auto& s : sets) {
    MatchSet g;
    for (int l : s.members) g.members.push_back(valid[l]);
    std::sort(g.members.begin(), g.members.end());
    g.spread = Spread(figures, g.members);
    for (int id : g.members) used[id] = true;
    r.totalSpread += g.spread;
    r.sets.push_back(std::move(g));
  }
  std::stable_sort(r.sets.begin(), r.sets.end(), [](const MatchSet& a, const MatchSet& b) {
    return a.spread != b.spread ? a.spread < b.spread : a.members < b.members;
  });
  for (int i = 0; i < static_cast<int>(figures.size()); ++i)
    if (!used[i]) r.leftOver.push_back(i);
  return r;
}

bool Matchable(int setSize, double tolerancePercent) {
  return setSize >= 2 && tolerancePercent >= 0 && std::isfinite(tolerancePercent);
}

Values Pick(const Values& figures, const std::vector<int>& valid) {
  Values local;
  local.reserve(valid.size());
  for (int id : valid) local.push_back(figures[id]);
  return local;
}

}  // namespace

double SetSpread(const std::vector<std::vector<double>>& figures, const std::vector<int>& members) {
  if (members.empty()) return 0;
  return Spread(figures, members);
}

MatchResult MatchGreedy(const std::vector<std::vector<double>>& figures, int setSize, double tolerancePercent) {
  auto valid = ValidTubes(figures);
  if (!Matchable(setSize, tolerancePercent) || static_cast<int>(valid.size()) < setSize)
    return Finish(figures, valid, {});
  Values local = Pick(figures, valid);
  Matcher m(local, setSize, tolerancePercent);
  m.Offer(m.SparsestFirst());
  m.Offer(m.ClosestFirst());
  auto r = Finish(figures, valid, m.sets());
  r.proven = r.countProven = false;
  return r;
}

MatchResult MatchConsecutiveRuns(const std::vector<std::vector<double>>& figures, int setSize,
                                 double tolerancePercent) {
  auto valid = ValidTubes(figures);
  if (!Matchable(setSize, tolerancePercent) || static_cast<int>(valid.size()) < setSize)
    return Finish(figures, valid, {});
  Values local = Pick(figures, valid);
  Matcher m(local, setSize, tolerancePercent);
  auto r = Finish(figures, valid, m.ConsecutiveRuns());
  r.proven = r.countProven = false;
  return r;
}

MatchResult MatchTubes(const std::vector<std::vector<double>>& figures, int setSize, double tolerancePercent,
                       const MatchOptions& options) {
  auto valid = ValidTubes(figures);
  if (!Matchable(setSize, tolerancePercent) || static_cast<int>(valid.size()) < setSize)
    return Finish(figures, valid, {});
  Clock clock(options);
  Values local = Pick(figures, valid);
  Matcher m(local, setSize, tolerancePercent);
  m.Offer(m.SparsestFirst());
  m.Offer(m.ClosestFirst());
  m.Offer(m.ConsecutiveRuns());
  m.SolveSmallGroups(clock);
  m.Exchange(clock);
  if (m.SearchGroups(clock, options.workLimit)) m.Exchange(clock);
  const bool stopped = clock.out();
  m.FindAnySet();
  auto r = Finish(figures, valid, m.sets());
  m.Settle(r.proven, r.countProven);
  r.stopped = stopped && !r.proven;
  clock.Finish();
  return r;
}

}  // namespace kelvaro::library
