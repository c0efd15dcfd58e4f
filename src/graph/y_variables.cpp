// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/y_variables.h"

#include "graph/derived_traces.h"

namespace kelvaro {
namespace {
// Turns a Y-variable index into its table row and its column in the point store. Rows are found by
// position, so a row moved here changes what an index means, including the 5 that YColumn tests
// for.
constexpr YVariable kTable[kYVariableCount] = {
    {"  none", 0, 0, "", ""},
    {"  Ia", 0, 1, "mA", "Ia (mA)"},
    {"  Is", 0, 2, "mA", "Is (ma)"},
    {"  Ia fit", 2000, 1, "mA", "Ia fit (mA)"},
    {"  dIa/dV", 2000, 2, "mA/V", "dIa/dV (mA/V)"},
    {"  dV/dIa", 2000, 3, "kohm", "dV/dIa (kohm)"},
    {"  stored Ia", 1000, 1, "mA", "stored Ia (mA)"},
    {"  stored Is", 1000, 2, "mA", "stored Is (mA)"},
};
}  // namespace

const YVariable& YVariableOf(int intYVar) {
  if (intYVar < 0 || intYVar >= kYVariableCount) intYVar = 0;
  return kTable[intYVar];
}

// Only dV/dIa depends on the X column; the table's 3 is not used for it here.
int YColumn(int intYVar, int intXcol) {
  if (intYVar == 5) return DerivedReciprocalColumn(intXcol);
  return YVariableOf(intYVar).column;
}

}  // namespace kelvaro
