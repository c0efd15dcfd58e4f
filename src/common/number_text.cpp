// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/number_text.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace kelvaro {
namespace {
char gSeparator = '.';

// "%.15G" gives at most 15 significant digits without trailing zeros; the C
// library always uses '.', which is swapped for the locale separator below.
std::string Shortest(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
  if (v == 0) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15G", v);
  std::string s(buf);
  // Small values read better in plain digits ("0.000001", not "1E-6"); only
  // below 1E-9 does the exponent form take over. The digits are those of the
  // 15-digit form, moved behind the decimal point.
  if (auto e = s.find('E'); e != std::string::npos && std::fabs(v) < 1 && std::fabs(v) >= 1e-9) {
    int ex = std::atoi(s.c_str() + e + 1);
    std::string mant = s.substr(0, e);
    bool neg = mant[0] == '-';
    if (neg) mant.erase(0, 1);
    std::string digits;
    for (char c : mant)
      if (c != '.') digits += c;
    s = std::string(neg ? "-" : "") + "0." + std::string(static_cast<std::size_t>(-ex - 1), '0') + digits;
  }
  // Exponent form: drop the leading zero of a two-digit exponent ("1E+016" never
  // occurs with glibc, but "1E-05" does) so it reads "1E-5".
  auto e = s.find('E');
  if (e != std::string::npos) {
    std::string mant = s.substr(0, e);
    std::string ex = s.substr(e + 1);
    char sign = ex[0];
    std::string digits = ex.substr(1);
    while (digits.size() > 1 && digits[0] == '0') digits.erase(0, 1);
    s = mant + "E" + sign + digits;
  }
  for (char& c : s)
    if (c == '.') c = gSeparator;
  return s;
}
}  // namespace

char DecimalSeparator() { return gSeparator; }
void SetDecimalSeparator(char sep) { gSeparator = sep; }

double RoundHalfEven(double v) {
  // nearbyint follows the current rounding mode, which is round-to-nearest-even
  // unless someone changed it; this program never does.
  return std::nearbyint(v);
}

std::int64_t RoundToInt(double v) {
  double r = RoundHalfEven(v);
  if (!(r > -9.2e18)) return std::numeric_limits<std::int64_t>::min();
  if (!(r < 9.2e18)) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(r);
}

std::int64_t IntFloor(double v) {
  double r = std::floor(v);
  if (!(r > -9.2e18)) return std::numeric_limits<std::int64_t>::min();
  if (!(r < 9.2e18)) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(r);
}

double Decimals(double value, int n) {
  if (n < 0 || n > 3) return 0;
  static const double kScale[] = {1, 10, 100, 1000};
  return RoundHalfEven(value * kScale[n]) / kScale[n];
}

std::string FieldText(double v) { return Shortest(v); }

std::string PrintText(double v) {
  std::string s = Shortest(v);
  bool neg = !s.empty() && s[0] == '-';
  if (neg) s.erase(0, 1);
  if (s.size() >= 2 && s[0] == '0' && s[1] == gSeparator) s.erase(0, 1);
  return (neg ? "-" : " ") + s + " ";
}

bool ParseNumber(std::string_view text, double& out) {
  std::string s;
  s.reserve(text.size());
  std::size_t i = 0, n = text.size();
  while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  while (n > i && (text[n - 1] == ' ' || text[n - 1] == '\t')) --n;
  if (i == n) return false;
  bool digits = false, point = false, exp = false;
  std::size_t j = i;
  if (text[j] == '+' || text[j] == '-') s += text[j++];
  for (; j < n; ++j) {
    char c = text[j];
    if (c >= '0' && c <= '9') {
      digits = true;
      s += c;
    } else if ((c == '.' || c == gSeparator) && !point && !exp) {
      point = true;
      s += '.';
    } else if ((c == 'e' || c == 'E') && digits && !exp) {
      exp = true;
      s += 'e';
      if (j + 1 < n && (text[j + 1] == '+' || text[j + 1] == '-')) s += text[++j];
      if (j + 1 >= n) return false;
    } else {
      return false;
    }
  }
  if (!digits) return false;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

}  // namespace kelvaro
