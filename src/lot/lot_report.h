// SPDX-License-Identifier: GPL-3.0-or-later
// The report of a lot: what the PDF (drawn in the Qt layer) and the CSV
// file show, made from the finished run.
#pragma once
#include <string>
#include <vector>

#include "lot/lot_run.h"

namespace kelvaro {

struct LotSticker {
  std::string label, type, ia, gm, verdict;
};

struct LotReport {
  std::string title;  // "Lot test of 12AX7"
  std::string type, date;
  std::vector<std::string> conditions;
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;  // one per tube, as columns
  std::vector<std::string> sets;               // the matched sets, in words
  std::vector<LotSticker> stickers;            // one small label per tube
};

LotReport MakeLotReport(const LotRun& lot, const std::string& date);

// The same as CSV (RFC 4180, CR LF): one line per tube, a column per figure
// and section with its value and percentage of nominal, then the verdict.
std::string LotCsv(const LotRun& lot);

// The figures graded in a lot of this kind, in report order.
std::vector<std::string> LotFigureNames(library::QuickKind kind);

}  // namespace kelvaro
