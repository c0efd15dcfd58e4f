// SPDX-License-Identifier: GPL-3.0-or-later
// Number <-> text conversions shared by every window, file and plot.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kelvaro {

// Decimal separator of the user's locale; '.' unless the program sets another.
char DecimalSeparator();
void SetDecimalSeparator(char sep);

// Round to the nearest integer, ties to even (the rounding of every conversion
// from a real number to an integer in this program).
double RoundHalfEven(double v);
std::int64_t RoundToInt(double v);
// Largest integer not above v ("Int" in the conversion formulas).
std::int64_t IntFloor(double v);

// Rounds to n = 0..3 decimals by scaling with 10^n and rounding ties to even;
// any other n gives 0.
double Decimals(double value, int n);

// Field text: shortest form with up to 15 significant digits, no trailing
// zeros, a leading zero below 1 (4.7, 0.5, 200, -1).
std::string FieldText(double v);
// Print text: blank or "-", the digits without a leading zero below 1, then a
// trailing blank (" 1000 ", " .5 ", "-.25 ").
std::string PrintText(double v);

// Reads a typed number: optional blanks, sign, digits with either '.' or the
// locale separator, optional exponent, optional blanks. False when the text is
// not a number (empty text included); `out` is then untouched.
bool ParseNumber(std::string_view text, double& out);

}  // namespace kelvaro
