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

}  // namespace kelvaro::library
