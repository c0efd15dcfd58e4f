// SPDX-License-Identifier: GPL-3.0-or-later
// The grouping is found by an exact branch-and-bound search. Tubes that can
// share a set at all (a test on each pair that every qualifying set passes)
// form a graph; its connected components are searched one by one. In a
// component the search first finds the most sets within the tolerance, then
// lowers the allowed spread until no grouping with that many sets is left.
// Each branch takes the tube with the fewest partners and either puts it in
// one of its qualifying sets (smallest spread first) or leaves it out; a
// branch ends when even pairing off every tube that still has partners
// cannot reach the count needed. The work is bounded: past the limit the
// best grouping found so far is returned and marked as not proven.
#include "library/matching.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>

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
  Search(const Values& v, int k, long long& work, long long limit) : v_(v), n_(static_cast<int>(v.size())), k_(k),
                                                                     work_(work), limit_(limit) {}

  bool aborted() const { return aborted_; }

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
  bool aborted_ = false;
  double t_ = 0;
  bool strict_ = false;
  std::vector<Bits> adj_;
  Bits live_;
  std::vector<MatchSet> path_;
  Packing best_;
  int target_ = -1, rootBound_ = 0;
  bool found_ = false;
};

// Lowest worst spread for the component's count of sets: halve the gap to
// a proven-impossible spread a few times, then lower it step by step until
// no grouping below the current worst is left.
Packing Tighten(Search& s, Packing best, int count, double& lo) {
  lo = 0;
  for (int round = 0; round < 12 && best.worst - lo > 1e-6 * std::max(1.0, best.worst) && !s.aborted(); ++round) {
    double mid = (lo + best.worst) / 2;
    auto r = s.Reach(count, mid, false);
    if (s.aborted()) break;
    if (r)
      best = std::move(*r);
    else
      lo = mid;
  }
  while (!s.aborted() && best.worst > 0) {
    auto r = s.Reach(count, best.worst, true);
    if (!r || s.aborted()) break;
    best = std::move(*r);
  }
  return best;
}

}  // namespace

double SetSpread(const std::vector<std::vector<double>>& figures, const std::vector<int>& members) {
  if (members.empty()) return 0;
  return Spread(figures, members);
}

MatchResult MatchTubes(const std::vector<std::vector<double>>& figures, int setSize, double tolerancePercent,
                       long long workLimit) {
  MatchResult result;
  const int n = static_cast<int>(figures.size());
  std::vector<int> valid;
  for (int i = 0; i < n; ++i) {
    bool ok = !figures[i].empty() && figures[i].size() == figures[0].size();
    for (double x : figures[i]) ok = ok && std::isfinite(x);
    if (ok) valid.push_back(i);
  }
  std::vector<bool> used(n, false);
  if (setSize >= 2 && tolerancePercent >= 0 && std::isfinite(tolerancePercent)) {
    // Components of the may-share graph at the tolerance.
    const int m = static_cast<int>(valid.size());
    std::vector<int> comp(m, -1);
    int comps = 0;
    for (int s = 0; s < m; ++s) {
      if (comp[s] >= 0) continue;
      std::vector<int> stack{s};
      comp[s] = comps;
      while (!stack.empty()) {
        int a = stack.back();
        stack.pop_back();
        for (int b = 0; b < m; ++b)
          if (comp[b] < 0 && MayShare(figures[valid[a]], figures[valid[b]], tolerancePercent)) {
            comp[b] = comps;
            stack.push_back(b);
          }
      }
      ++comps;
    }
    long long work = 0;
    for (int c = 0; c < comps; ++c) {
      std::vector<int> ids;
      for (int a = 0; a < m; ++a)
        if (comp[a] == c) ids.push_back(valid[a]);
      if (static_cast<int>(ids.size()) < setSize) continue;
      Values local;
      for (int id : ids) local.push_back(figures[id]);
      Search search(local, setSize, work, workLimit);
      Packing best = search.Maximize(tolerancePercent);
      int count = static_cast<int>(best.sets.size());
      double lo = 0;
      if (count > 0) best = Tighten(search, std::move(best), count, lo);
      if (search.aborted()) {
        result.exact = false;
        result.provenAbove = std::max(result.provenAbove, lo);
      }
      for (auto& s : best.sets) {
        MatchSet g;
        for (int l : s.members) g.members.push_back(ids[l]);
        std::sort(g.members.begin(), g.members.end());
        g.spread = Spread(figures, g.members);
        for (int id : g.members) used[id] = true;
        result.sets.push_back(std::move(g));
      }
    }
  }
  std::stable_sort(result.sets.begin(), result.sets.end(),
                   [](const MatchSet& a, const MatchSet& b) { return a.spread < b.spread; });
  for (int i = 0; i < n; ++i)
    if (!used[i]) result.leftOver.push_back(i);
  return result;
}

}  // namespace kelvaro::library
