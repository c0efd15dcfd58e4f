// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/regression.h"

#include <cmath>
#include <utility>

#include "common/number_text.h"

namespace kelvaro {

// Fits a polynomial by least squares without keeping the points. XYAdd folds each point into the
// sums and clears blnSolved; the next Coeff or RegVal then runs solve, which tries solveAt at
// falling degrees. The sums survive solving because solveAt works on a copy in dblNormal, so
// points can still be added after a result was read.
RegressionObject::RegressionObject() {
  Init();
  lngDegree = 2;
}

void RegressionObject::Init() {
  dblPowerSums.fill(0);
  dblMomentSums.fill(0);
  dblCoef.fill(0);
  blnSolved = false;
}

void RegressionObject::Degree(std::int32_t NewVal) {
  if (NewVal < 0 || NewVal > kMaxDegree) {
    throw RegressionError(std::to_string(NewVal) + " is an invalid property value! Use 0<= Degree <= " +
                          std::to_string(kMaxDegree));
  }
  // The sums reach only to twice the old degree, so points added before the change cannot serve
  // the new one.
  Init();
  lngDegree = NewVal;
}

std::int32_t RegressionObject::XYCount() const { return static_cast<std::int32_t>(RoundToInt(dblPowerSums[0])); }

void RegressionObject::XYAdd(double NewX, double NewY) {
  dblPowerSums[0] += 1;
  dblMomentSums[0] += NewY;
  double p = 1;
  for (int k = 1; k <= lngDegree; ++k) {
    p *= NewX;
    dblPowerSums[k] += p;
    dblMomentSums[k] += NewY * p;
  }
  // The matrix needs powers of x up to twice the degree: degree 2 sums up to x^4, but y moments
  // only up to x^2.
  for (int k = lngDegree + 1; k <= 2 * lngDegree; ++k) {
    p *= NewX;
    dblPowerSums[k] += p;
  }
  blnSolved = false;
}

// Two points at degree 2 give 1, a straight line; no points give -1, for which Coeff and RegVal
// return 0.
int RegressionObject::effectiveDegree() const {
  int n = lngDegree;
  int count = XYCount();
  if (n >= count) n = count - 1;
  return n;
}

double RegressionObject::Coeff(int Exponent) {
  if (!blnSolved) solve();
  int e = Exponent < 0 ? -Exponent : Exponent;
  if (e > effectiveDegree()) return 0;
  return dblCoef[e];
}

double RegressionObject::RegVal(double x) {
  if (!blnSolved) solve();
  double sum = 0, p = 1;
  for (int k = 0; k <= effectiveDegree(); ++k) {
    sum += dblCoef[k] * p;
    p *= x;
  }
  return sum;
}

void RegressionObject::solve() {
  int n = effectiveDegree();
  if (n < 0) return;
  // A singular or overflowing system is refitted one degree lower, each time
  // from the sums, so every curve still gets a usable polynomial.
  for (; n >= 0; --n) {
    if (solveAt(n)) {
      blnSolved = true;
      return;
    }
  }
  dblCoef.fill(0);
  blnSolved = true;
}

bool RegressionObject::solveAt(int n) {
  auto& a = dblNormal;
  for (int i = 0; i <= n; ++i) {
    for (int j = 0; j <= n; ++j) a[i][j] = dblPowerSums[i + j];
    a[i][n + 1] = dblMomentSums[i];
  }
  for (int i = 0; i <= n; ++i) {
    int g = i;
    // The largest remaining entry of the column becomes the pivot, which keeps the factors f at 1
    // or below in size.
    for (int j = i + 1; j <= n; ++j)
      if (std::fabs(a[j][i]) > std::fabs(a[g][i])) g = j;
    if (g > i)
      for (int k = i; k <= n + 1; ++k) std::swap(a[i][k], a[g][k]);
    if (a[i][i] == 0 || !std::isfinite(a[i][i])) return false;
    for (int j = i + 1; j <= n; ++j) {
      double f = a[j][i] / a[i][i];
      a[j][i] = 0;
      for (int k = i + 1; k <= n + 1; ++k) a[j][k] -= f * a[i][k];
    }
  }
  // Clears what a failed try at a higher degree left, since RegVal still sums up to
  // effectiveDegree.
  for (int k = n + 1; k <= kMaxDegree; ++k) dblCoef[k] = 0;
  for (int i = n; i >= 0; --i) {
    double s = a[i][n + 1];
    for (int k = i + 1; k <= n; ++k) s -= a[i][k] * dblCoef[k];
    dblCoef[i] = s / a[i][i];
    if (!std::isfinite(dblCoef[i])) return false;
  }
  return true;
}

}  // namespace kelvaro
