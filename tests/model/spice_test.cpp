// SPDX-License-Identifier: GPL-3.0-or-later
// The exported subcircuits, run by ngspice at every measured point, give the
// currents of the fitted model.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "model/model_fit.h"
#include "model/ngspice_run.h"
#include "model/sim_family.h"
#include "model/spice_export.h"
#include "support/fakes.h"

namespace kelvaro {
namespace {

using test::GridSteps;

// One subcircuit instance per measured point, every pin on its own source.
std::string DcDeck(const ModelFit& fit, const MeasuredFamily& fam, const std::string& lib) {
  const bool pentode = LawInfoOf(fit.law).pentode;
  std::string d = "* every measured point\n" + lib + test::kTightOptions;
  std::string prints;
  for (std::size_t i = 0; i < fam.points.size(); ++i) {
    const auto& e = fam.points[i].e;
    const std::string n = std::to_string(i);
    d += "VA" + n + " a" + n + " 0 " + std::to_string(e.va) + "\n";
    d += "VG" + n + " g" + n + " 0 " + std::to_string(e.vg) + "\n";
    if (pentode) {
      d += "VS" + n + " s" + n + " 0 " + std::to_string(e.vs) + "\n";
      d += "X" + n + " a" + n + " s" + n + " g" + n + " 0 TUBE\n";
      prints += "print i(vs" + n + ")\n";
    } else {
      d += "X" + n + " a" + n + " g" + n + " 0 TUBE\n";
      prints += "print i(vg" + n + ")\n";
    }
    prints += "print i(va" + n + ")\n";
  }
  return d + ".control\nop\n" + prints + "quit 0\n.endc\n.end\n";
}

TEST(SpiceExport, NgspiceReproducesTheModelAtEveryMeasuredPoint) {
  struct Case {
    const char* name;
    TubeLaw law;
    int type;
    std::function<void(MeasurementMatrix&)> fill;
  };
  const Case cases[] = {
      {"Koren triode", TubeLaw::KorenTriode, 2,
       [](MeasurementMatrix& mx) { test::FillSimTriode(mx, GridSteps(1, -4, -0.5)); }},
      {"Koren pentode", TubeLaw::KorenPentode, 2,
       [](MeasurementMatrix& mx) { test::FillSimPentode(mx, GridSteps(0, -20, -2.5), 250); }},
      {"Dempwolf triode with grid current", TubeLaw::DempwolfTriode, 7,
       [](MeasurementMatrix& mx) {
         test::FillSimTriode(mx, GridSteps(2, -3, -0.5));
         for (int r = 0; mx.marker(r) > 0; ++r) mx(r, 2) = sim::GridCurrent(mx(r, 4));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeasurementMatrix mx;
    c.fill(mx);
    const auto fam = FamilyFromLiveBlock(mx, c.type);
    ModelFit fit;
    std::vector<std::string> msg;
    ASSERT_TRUE(FitTubeModel(fam, c.law, fit, msg)) << (msg.empty() ? "" : msg[0]);
    const std::string lib = SpiceSubcircuit(fit, "TUBE", {"set-up: a test family"});
    test::TempDir dir;
    auto v = test::PrintedValues(test::RunNgspice(dir.path(), DcDeck(fit, fam, lib)));
    double largestSecond = 0;
    for (const auto& p : fam.points) largestSecond = std::max(largestSecond, fit.secondCurrent(p.e));
    for (std::size_t i = 0; i < fam.points.size(); ++i) {
      SCOPED_TRACE(i);
      const auto& e = fam.points[i].e;
      const std::string n = std::to_string(i);
      ASSERT_TRUE(v.count("i(va" + n + ")"));
      // A source's current runs from its + pin through itself: into the tube
      // is minus that.
      EXPECT_NEAR(-1000 * v["i(va" + n + ")"], fit.anodeCurrent(e), 0.005 * fit.largestMa);
      const std::string second = LawInfoOf(c.law).pentode ? "i(vs" + n + ")" : "i(vg" + n + ")";
      // The pin resistors (1 Gohm) add a nanoampere per volt.
      EXPECT_NEAR(-1000 * v[second], fit.secondCurrent(e), 0.005 * largestSecond + 1e-5);
    }
  }
}

TEST(SpiceExport, HeaderPinsAndDigits) {
  ModelFit fit;
  fit.law = TubeLaw::KorenPentode;
  fit.params = {10.987654321, 1.35, 650.123456, 4200, 60, 24};
  fit.points = 369;
  fit.curves = 9;
  fit.rmsMa = 0.0123456789;
  fit.rmsPercent = 0.05;
  fit.largestMa = 250;
  fit.validated = true;
  fit.validationPercent = 4.5;
  fit.verdict = FitVerdict::Poor;
  fit.reasons = {"the validation error is 4.5 %", "the parameter kvb sits at its bound 0.01"};
  const std::string s = SpiceSubcircuit(fit, "EL 34/x", {"I (Va , Vg) with Vs, Vh constant", "two\nlines"});
  EXPECT_NE(s.find(".SUBCKT EL_34_x A G2 G1 K\n"), std::string::npos) << s;
  EXPECT_NE(s.find(".ENDS EL_34_x\n"), std::string::npos);
  EXPECT_NE(s.find("* I (Va , Vg) with Vs, Vh constant\n* two lines\n"), std::string::npos);
  EXPECT_NE(s.find("RMS error 0.0123457 mA (0.05 %"), std::string::npos);
  // A model written although it is poor says so, and why.
  EXPECT_NE(s.find("* Verdict poor; validation error 4.5 %"), std::string::npos) << s;
  EXPECT_NE(s.find("* - the validation error is 4.5 %\n* - the parameter kvb sits at its bound 0.01\n"),
            std::string::npos)
      << s;
  EXPECT_NE(s.find("mu=10.9877 ex=1.35 kg1=650.123 kg2=4200 kp=60 kvb=24\n"), std::string::npos);
  // Every line that is not a comment is part of the subcircuit.
  std::istringstream in(s);
  std::string line;
  while (std::getline(in, line)) EXPECT_TRUE(line[0] == '*' || line[0] == '.' || line[0] == 'B' || line[0] == 'R') << line;
}

}  // namespace
}  // namespace kelvaro
