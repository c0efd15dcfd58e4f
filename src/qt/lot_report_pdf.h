// SPDX-License-Identifier: GPL-3.0-or-later
// A lot's report as PDF with Qt's PDF writer: the pages of the lot (type,
// date, test conditions, one row per tube, the matched sets) and a page of
// small labels to stick on the boxes. A QGuiApplication must exist (the
// offscreen platform will do).
#pragma once
#include <QByteArray>
#include <string>

#include "lot/lot_report.h"

namespace kelvaro::qt {

// The PDF document: with `table` the lot's pages and the labels, without it
// the labels alone.
QByteArray LotPdf(const LotReport& r, bool table);
// Written through a temporary name. False with a reason.
bool WriteLotPdf(const LotReport& r, const std::string& path, bool table, std::string& error);

}  // namespace kelvaro::qt
