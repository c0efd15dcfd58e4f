// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/lot_play.h"

#include <gtest/gtest.h>

namespace kelvaro::sim {
namespace {

struct CentreCase {
  const char* tube;
  double va, vs, vg, ia, gm;
};

// The middle tube of a type has the type's nominal Ia and gm on the model.
TEST(LotPlay, TypeCentreMeetsTheNominalFigures) {
  const CentreCase cases[] = {
      {"twin-triode", 250, 250, -2, 1.2, 1.6},
      {"twin-triode", 250, 250, -8.5, 10.5, 2.2},
      {"pentode", 250, 250, -7.3, 48, 11.3},
  };
  for (const auto& c : cases) {
    Specimen s = TypeCentre(c.tube, c.va, c.vs, c.vg, 6.3, c.ia, c.gm);
    const TubeSpec* t = FindTube(c.tube);
    auto ia = [&](double vg) { return s.anode * TubeCurrents(*t, c.va, c.vs, vg + s.gridOffset, 6.3).ia; };
    EXPECT_NEAR(ia(c.vg), c.ia, c.ia * 0.01) << c.tube << " " << c.vg;
    EXPECT_NEAR((ia(c.vg + 0.05) - ia(c.vg - 0.05)) / 0.1, c.gm, c.gm * 0.02) << c.tube << " " << c.vg;
  }
  // Nothing to reach: the model as it is.
  EXPECT_EQ(TypeCentre("no such tube", 250, 250, -2, 6.3, 1, 1).anode, 1);
}

TEST(LotPlay, SeededBoxWithEmptySockets) {
  auto play = [](unsigned seed) {
    Instrument in;
    LotPlay box(in, seed);
    box.emptyAt({2});
    std::vector<Specimen> got;
    for (int i = 0; i < 4; ++i) {
      box.insert();
      got.push_back(in.specimen());
      box.remove();
      EXPECT_FALSE(in.specimen().present);
    }
    return got;
  };
  auto a = play(3), b = play(3), c = play(4);
  EXPECT_FALSE(a[1].present);
  EXPECT_TRUE(a[0].present && a[2].present && a[3].present);
  EXPECT_NE(a[0].anode, a[2].anode) << "each tube another one";
  EXPECT_NE(a[0].anode, a[0].screen) << "the sections of a twin triode differ";
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a[i].anode, b[i].anode) << "the same seed, the same box";
  EXPECT_NE(a[0].anode, c[0].anode);

  // An empty socket draws nothing, whatever the outputs.
  Instrument in;
  Specimen none;
  none.present = false;
  in.setSpecimen(none);
  EXPECT_EQ(in.measure().substr(2, 4), "0000");
}

}  // namespace
}  // namespace kelvaro::sim
