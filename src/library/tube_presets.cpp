// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/tube_presets.h"

#include <algorithm>
#include <cctype>

namespace kelvaro::library {
namespace {

Preset Triode(const char* name, const char* alias, int sections, double vf, double va, double vg, double ia,
              double gm, double ra, double mu, const char* source) {
  Preset p;
  p.name = name;
  p.alias = alias;
  p.kind = QuickKind::Triode;
  p.sections = sections;
  p.vf = vf;
  p.va = va;
  p.vg = vg;
  p.ia = ia;
  p.gm = gm;
  p.ra = ra;
  p.mu = mu;
  p.source = source;
  return p;
}

// Pentodes and beam tetrodes: the datasheets give no anode mu, so it is 0
// (no nominal) and the window shows no percentage for it.
Preset Pentode(const char* name, const char* alias, double vf, double va, double vs, double vg, double ia,
               double is, double gm, double ra, const char* source) {
  Preset p;
  p.name = name;
  p.alias = alias;
  p.kind = QuickKind::Pentode;
  p.vf = vf;
  p.va = va;
  p.vs = vs;
  p.vg = vg;
  p.ia = ia;
  p.is = is;
  p.gm = gm;
  p.ra = ra;
  p.source = source;
  return p;
}

std::vector<Preset> Table() {
  std::vector<Preset> t = {
      // Small-signal double triodes, one section.
      Triode("12AX7", "ECC83", 2, 6.3, 250, -2, 1.2, 1.6, 62.5, 100, "class A1, Va 250 V, Vg -2 V"),
      Triode("12AT7", "ECC81", 2, 6.3, 250, -2, 10, 5.5, 10.9, 60, "class A1, Va 250 V, Vg -2 V"),
      Triode("12AU7", "ECC82", 2, 6.3, 250, -8.5, 10.5, 2.2, 7.7, 17, "class A1, Va 250 V, Vg -8.5 V"),
      Triode("12AY7", "6072", 2, 6.3, 250, -4, 3, 1.75, 25, 44, "class A1, Va 250 V, Vg -4 V"),
      Triode("12BH7A", "12BH7", 2, 6.3, 250, -10.5, 11.5, 3.1, 5.3, 16.5, "class A1, Va 250 V, Vg -10.5 V"),
      Triode("6SN7GTB", "6SN7", 2, 6.3, 250, -8, 9, 2.6, 7.7, 20, "class A1, Va 250 V, Vg -8 V"),
      Triode("6SL7GT", "6SL7", 2, 6.3, 250, -2, 2.3, 1.6, 44, 70, "class A1, Va 250 V, Vg -2 V"),
      Triode("6CG7", "6FQ7", 2, 6.3, 250, -8, 9, 2.6, 7.7, 20, "class A1, Va 250 V, Vg -8 V (as 6SN7)"),
      Triode("6DJ8", "ECC88", 2, 6.3, 90, -1.3, 15, 12.5, 2.64, 33, "Va 90 V, Vg -1.3 V"),
      Triode("6922", "E88CC", 2, 6.3, 90, -1.3, 15, 12.5, 2.64, 33, "Va 90 V, Vg -1.3 V (as ECC88)"),
      Triode("ECC85", "6AQ8", 2, 6.3, 250, -2.3, 10, 5.9, 9.7, 57, "Va 250 V, Vg -2.3 V"),
      Triode("5687", "", 2, 6.3, 120, -2, 36, 11, 1.56, 17, "Va 120 V, Vg -2 V"),
      Triode("6AS7G", "6080", 2, 6.3, 135, -31, 125, 7, 0.28, 2,
             "Va 135 V, cathode resistor 250 ohm (about -31 V at 125 mA)"),
      // Single small-signal triodes.
      Triode("6J5", "", 1, 6.3, 250, -8, 9, 2.6, 7.7, 20, "class A1, Va 250 V, Vg -8 V"),
      Triode("6C4", "EC90", 1, 6.3, 250, -8.5, 10.5, 2.2, 7.7, 17, "class A1, Va 250 V, Vg -8.5 V"),
      // Power triodes (directly heated).
      Triode("300B", "", 1, 5.0, 300, -61, 60, 5.5, 0.7, 3.85, "class A1, Va 300 V, Vg -61 V"),
      Triode("2A3", "", 1, 2.5, 250, -45, 60, 5.25, 0.8, 4.2, "class A1, Va 250 V, Vg -45 V"),
      Triode("45", "", 1, 2.5, 275, -56, 36, 2.05, 1.7, 3.5, "class A1, Va 275 V, Vg -56 V"),
      // Output pentodes and beam tetrodes.
      Pentode("EL34", "6CA7", 6.3, 250, 250, -12.2, 100, 14.9, 11, 15, "pentode, Va = Vs = 250 V"),
      Pentode("EL84", "6BQ5", 6.3, 250, 250, -7.3, 48, 5.5, 11.3, 38, "Va = Vs = 250 V, Vg -7.3 V"),
      Pentode("6L6GC", "", 6.3, 250, 250, -14, 72, 5, 6, 22.5, "class A1, Va = Vs = 250 V, Vg -14 V"),
      Pentode("6V6GT", "", 6.3, 250, 250, -12.5, 45, 4.5, 4.1, 50, "class A1, Va = Vs = 250 V, Vg -12.5 V"),
      Pentode("6AQ5A", "EL90", 6.3, 250, 250, -12.5, 45, 4.5, 4.1, 52, "class A1, Va = Vs = 250 V, Vg -12.5 V"),
      Pentode("6F6", "", 6.3, 250, 250, -16.5, 34, 6.5, 2.5, 80, "pentode class A1, Va = Vs = 250 V"),
      Pentode("KT88", "", 6.3, 250, 250, -15, 140, 3, 11.5, 12, "Va = Vs = 250 V, Vg -15 V"),
      Pentode("6550A", "6550", 6.3, 250, 250, -14, 140, 12, 11, 15, "class A1, Va = Vs = 250 V, Vg -14 V"),
      // Small pentodes.
      Pentode("EF86", "6267", 6.3, 250, 140, -2, 3, 0.6, 2, 2500, "Va 250 V, Vs 140 V, Vg -2 V"),
      Pentode("6AU6A", "EF94", 6.3, 250, 150, -1, 10.6, 4.3, 5.2, 1000,
              "Va 250 V, Vs 150 V, cathode resistor 68 ohm (about -1 V)"),
      Pentode("6AK5", "EF95", 6.3, 120, 120, -2, 7.5, 2.5, 5, 340,
              "Va = Vs = 120 V, cathode resistor 200 ohm (about -2 V)"),
      Pentode("6BA6", "EF93", 6.3, 250, 100, -1, 11, 4.2, 4.4, 1000, "Va 250 V, Vs 100 V, Vg -1 V"),
      Pentode("6SJ7", "", 6.3, 250, 100, -3, 3, 0.8, 1.65, 1000, "Va 250 V, Vs 100 V, Vg -3 V"),
      Pentode("EF80", "6BX6", 6.3, 170, 170, -2, 10, 2.5, 7.4, 500, "Va = Vs = 170 V, Vg -2 V"),
  };
  std::sort(t.begin(), t.end(), [](const Preset& a, const Preset& b) { return a.name < b.name; });
  return t;
}

TubeRatings Rating(const char* name, double vf, double vfSeries, double pa, double pg2, double ik, double va,
                   const char* source) {
  TubeRatings r;
  r.name = name;
  r.vf = vf;
  r.vfSeries = vfSeries;
  r.paMax = pa;
  r.pg2Max = pg2;
  r.ikMax = ik;
  r.vaMax = va;
  r.source = source;
  return r;
}

// Maximum ratings (design maximum where the sheet gives both systems) from
// the manufacturers' datasheets named beside each line. Double triodes: one
// section; an unknown figure is 0.
std::vector<TubeRatings> RatingsTable() {
  std::vector<TubeRatings> t = {
      //      type      Vf   series  Pa    Pg2   Ik    Va
      Rating("12AX7", 6.3, 12.6, 1.0, 0, 8, 300, "Philips ECC83 data sheet"),
      Rating("12AT7", 6.3, 12.6, 2.5, 0, 15, 300, "Philips ECC81 data sheet"),
      Rating("12AU7", 6.3, 12.6, 2.75, 0, 20, 300, "Philips ECC82 data sheet"),
      Rating("12AY7", 6.3, 12.6, 1.5, 0, 0, 300, "General Electric 12AY7 data sheet"),
      Rating("12BH7A", 6.3, 12.6, 3.5, 0, 0, 300, "RCA 12BH7A data sheet"),
      Rating("6SN7GTB", 6.3, 0, 5.0, 0, 0, 450, "RCA 6SN7GTB data sheet, design maximum"),
      Rating("6SL7GT", 6.3, 0, 1.0, 0, 0, 300, "RCA 6SL7GT data sheet"),
      Rating("6CG7", 6.3, 0, 3.5, 0, 0, 330, "RCA 6CG7 data sheet, design maximum"),
      Rating("6DJ8", 6.3, 0, 1.8, 0, 25, 130, "Philips ECC88 data sheet"),
      Rating("6922", 6.3, 0, 1.5, 0, 20, 220, "Philips E88CC data sheet"),
      Rating("ECC85", 6.3, 0, 2.5, 0, 15, 300, "Philips ECC85 data sheet"),
      Rating("5687", 6.3, 12.6, 4.2, 0, 0, 300, "Tung-Sol 5687 data sheet"),
      Rating("6AS7G", 6.3, 0, 13, 0, 125, 250, "RCA 6AS7G data sheet"),
      Rating("6J5", 6.3, 0, 2.5, 0, 0, 300, "RCA 6J5 data sheet"),
      Rating("6C4", 6.3, 0, 3.5, 0, 25, 300, "RCA 6C4 data sheet"),
      Rating("300B", 5.0, 0, 40, 0, 100, 450, "Western Electric 300B data sheet"),
      Rating("2A3", 2.5, 0, 15, 0, 0, 300, "RCA 2A3 data sheet"),
      // The sheet gives no plate dissipation.
      Rating("45", 2.5, 0, 0, 0, 0, 275, "RCA 45 data sheet"),
      Rating("EL34", 6.3, 0, 25, 8, 150, 800, "Philips EL34 data sheet"),
      Rating("EL84", 6.3, 0, 12, 2, 65, 300, "Philips EL84 data sheet"),
      Rating("6L6GC", 6.3, 0, 30, 5, 0, 500, "RCA 6L6GC data sheet, design maximum"),
      Rating("6V6GT", 6.3, 0, 12, 2, 0, 315, "RCA 6V6GT data sheet, design centre"),
      Rating("6AQ5A", 6.3, 0, 12, 2, 0, 275, "RCA 6AQ5A data sheet, design maximum"),
      Rating("6F6", 6.3, 0, 11, 3.75, 0, 375, "RCA 6F6 data sheet, pentode connection"),
      Rating("KT88", 6.3, 0, 35, 6, 230, 800, "GEC KT88 data sheet"),
      Rating("6550A", 6.3, 0, 42, 6, 190, 660, "General Electric 6550A data sheet, design maximum"),
      Rating("EF86", 6.3, 0, 1.0, 0.2, 6, 300, "Philips EF86 data sheet"),
      Rating("6AU6A", 6.3, 0, 3.5, 0.75, 0, 330, "RCA 6AU6A data sheet, design maximum"),
      Rating("6AK5", 6.3, 0, 1.7, 0.5, 0, 180, "Western Electric 6AK5 data sheet"),
      Rating("6BA6", 6.3, 0, 3.0, 0.6, 0, 300, "RCA 6BA6 data sheet, design centre"),
      Rating("6SJ7", 6.3, 0, 2.5, 0.7, 0, 300, "RCA 6SJ7 data sheet"),
      Rating("EF80", 6.3, 0, 2.5, 0.7, 15, 300, "Philips EF80 data sheet"),
  };
  // Kind and sections as the preset of the same type has them.
  for (auto& r : t)
    for (const auto& p : Table())
      if (p.name == r.name) {
        r.pentode = p.kind == QuickKind::Pentode;
        r.sections = p.sections;
      }
  std::sort(t.begin(), t.end(), [](const TubeRatings& a, const TubeRatings& b) { return a.name < b.name; });
  return t;
}

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::toupper(x) == std::toupper(y); });
}

}  // namespace

const std::vector<Preset>& BuiltInPresets() {
  static const std::vector<Preset> table = Table();
  return table;
}

std::vector<Preset> AllPresets(Library* lib) {
  std::vector<Preset> out = BuiltInPresets();
  if (!lib) return out;
  for (auto& u : lib->UserPresets()) {
    auto same = std::find_if(out.begin(), out.end(), [&](const Preset& p) { return SameName(p.name, u.name); });
    if (same != out.end())
      *same = std::move(u);
    else
      out.push_back(std::move(u));
  }
  std::sort(out.begin(), out.end(), [](const Preset& a, const Preset& b) { return a.name < b.name; });
  return out;
}

const Preset* FindPreset(const std::vector<Preset>& presets, const std::string& type) {
  for (const auto& p : presets)
    if (SameName(p.name, type)) return &p;
  for (const auto& p : presets)
    if (!p.alias.empty() && SameName(p.alias, type)) return &p;
  return nullptr;
}

const std::vector<TubeRatings>& BuiltInRatings() {
  static const std::vector<TubeRatings> table = RatingsTable();
  return table;
}

const TubeRatings* FindRatings(const std::string& type) {
  const Preset* p = FindPreset(BuiltInPresets(), type);
  if (!p) return nullptr;
  for (const auto& r : BuiltInRatings())
    if (r.name == p->name) return &r;
  return nullptr;
}

}  // namespace kelvaro::library
