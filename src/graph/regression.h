// SPDX-License-Identifier: GPL-3.0-or-later
// Least-squares polynomial fit: points go into running power sums, the
// coefficients are solved from the normal equations on the first request
// after the data changed.
#pragma once
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace kelvaro {

// Raised by RegressionObject::Degree for a degree outside 0..25 (error 6000).
class RegressionError : public std::invalid_argument {
 public:
  explicit RegressionError(const std::string& description) : std::invalid_argument(description) {}
  int number() const { return 6000; }
  const char* source() const { return "RegressionObject"; }
  std::string description() const { return what(); }
};

class RegressionObject {
 public:
  static constexpr std::int32_t kMaxDegree = 25;

  RegressionObject();

  // Empties the sums and coefficients; the degree stays.
  void Init();
  std::int32_t Degree() const { return lngDegree; }
  // 0..25: empties the object and sets the degree; otherwise throws
  // RegressionError and nothing changes.
  void Degree(std::int32_t NewVal);
  std::int32_t XYCount() const;
  void XYAdd(double NewX, double NewY);
  // Coefficient of x^|Exponent|; 0 above the effective degree.
  double Coeff(int Exponent);
  // The fitted polynomial at x.
  double RegVal(double x);

 private:
  int effectiveDegree() const;
  void solve();
  // One elimination pass at degree n from a freshly filled matrix; false on a
  // zero pivot or a result that is not finite.
  bool solveAt(int n);

  std::int32_t lngDegree = 2;
  std::array<double, 2 * kMaxDegree + 1> dblPowerSums{};
  std::array<double, kMaxDegree + 1> dblMomentSums{};
  std::array<std::array<double, kMaxDegree + 2>, kMaxDegree + 1> dblNormal{};
  std::array<double, kMaxDegree + 1> dblCoef{};
  bool blnSolved = false;
};

}  // namespace kelvaro
