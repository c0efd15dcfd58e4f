// SPDX-License-Identifier: GPL-3.0-or-later
// The datasheet presets: consistent figures, unique names, user presets.
#include "library/tube_presets.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <set>

#include "support/fakes.h"

namespace kelvaro::library {
namespace {

std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

TEST(Presets, EveryPresetIsAPlausibleDatasheetCondition) {
  const auto& all = BuiltInPresets();
  EXPECT_GE(all.size(), 25u);
  std::set<std::string> names;
  int triodes = 0, pentodes = 0, doubles = 0;
  for (const auto& p : all) {
    SCOPED_TRACE(p.name);
    EXPECT_TRUE(names.insert(Upper(p.name)).second) << "name used twice";
    if (!p.alias.empty()) {
      EXPECT_TRUE(names.insert(Upper(p.alias)).second) << "alias used twice";
    }
    EXPECT_GT(p.vf, 0);
    EXPECT_GT(p.va, 0);
    EXPECT_LT(p.vg, 0);
    EXPECT_GT(p.ia, 0);
    EXPECT_GT(p.gm, 0);
    EXPECT_GT(p.ra, 0);
    EXPECT_FALSE(p.source.empty());
    // The anode dissipation of the condition stays within what such tubes take.
    EXPECT_LT(p.va * p.ia / 1000, 45) << "W";
    if (p.kind == QuickKind::Triode) {
      ++triodes;
      doubles += p.sections == 2;
      EXPECT_EQ(p.vs, 0);
      // mu = gm x Ra (mA/V x kohm) within 10 %.
      EXPECT_NEAR(p.gm * p.ra / p.mu, 1, 0.10) << "gm x Ra = " << p.gm * p.ra << ", mu " << p.mu;
    } else {
      ++pentodes;
      EXPECT_EQ(p.sections, 1);
      EXPECT_GT(p.vs, 0);
      EXPECT_GT(p.is, 0);
      EXPECT_LT(p.is, p.ia) << "screen current above the anode current";
      // A pentode's anode resistance is far above 1/gm times its triode mu.
      EXPECT_GT(p.gm * p.ra, 50);
    }
  }
  EXPECT_GE(doubles, 8);
  EXPECT_GE(triodes - doubles, 3);
  EXPECT_GE(pentodes, 10);
}

TEST(Presets, FoundByNameOrAliasIgnoringCase) {
  const auto& all = BuiltInPresets();
  ASSERT_NE(FindPreset(all, "ecc83"), nullptr);
  EXPECT_EQ(FindPreset(all, "ecc83")->name, "12AX7");
  EXPECT_EQ(FindPreset(all, "El34")->name, "EL34");
  EXPECT_EQ(FindPreset(all, "6CA7")->name, "EL34");
  EXPECT_EQ(FindPreset(all, "6L6"), nullptr) << "no partial names";
}

TEST(Presets, UserPresetsJoinAndReplaceBuiltInOnes) {
  test::TempDir dir;
  Library lib(dir.path() / "lib.sqlite");
  Preset mine = *FindPreset(BuiltInPresets(), "EL84");
  mine.name = "el84";
  mine.va = 300;
  lib.SavePreset(mine);
  Preset extra;
  extra.name = "6P14P";
  extra.kind = QuickKind::Pentode;
  lib.SavePreset(extra);
  auto all = AllPresets(&lib);
  EXPECT_EQ(all.size(), BuiltInPresets().size() + 1);
  EXPECT_EQ(FindPreset(all, "EL84")->va, 300);
  EXPECT_NE(FindPreset(all, "6P14P"), nullptr);
  EXPECT_EQ(AllPresets(nullptr).size(), BuiltInPresets().size());
}

}  // namespace
}  // namespace kelvaro::library
