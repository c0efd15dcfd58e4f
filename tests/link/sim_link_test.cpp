// SPDX-License-Identifier: GPL-3.0-or-later
// The link against the in-process simulated instrument: whole exchanges and
// each injected fault.
#include <gtest/gtest.h>

#include "measure/instrument_link.h"
#include "support/sim_app.h"

namespace kelvaro {
namespace {

using sim::Fault;
using sim::FaultKind;
using test::SimApp;

// One measured point at the given set-points; returns the fault flag.
bool MeasureAt(SimApp& s, double va, double vs, double vg, double vf, int row = 0) {
  auto& mx = s.app.st.mx;
  mx(row, 6) = va; mx(row, 5) = vs; mx(row, 4) = vg; mx(row, 3) = vf;
  bool fault = false;
  SndSettings(s.app, fault);
  std::string cmd, result;
  ComposeMeasString(s.app, row, cmd, "10", fault);
  SndString(s.app, cmd, fault);
  RecString(s.app, result, fault);
  DeComposeString(s.app, row, result, fault);
  return fault;
}

TEST(SimLink, PingReadsTheSupplyAndEchoesEveryCharacter) {
  SimApp s;
  s.instrument.setSupplyVolts(19.5);
  s.app.st.cal.intCOMport = 3;
  bool fault = false;
  SndSettings(s.app, fault);
  SndString(s.app, kPingCommand, fault);
  std::string result;
  RecString(s.app, result, fault);
  ASSERT_FALSE(fault);
  ASSERT_EQ(result.size(), 38u);
  DeComposeString(s.app, 999, result, fault);
  EXPECT_FALSE(fault);
  EXPECT_NEAR(s.app.st.dblVsupMeas, 19.5, 0.06);
  EXPECT_TRUE(s.msg.shown.empty());
  EXPECT_EQ(s.port.openedPorts(), std::vector<int>{3});
  EXPECT_EQ(s.instrument.commands(), (std::vector<std::string>{"00000000008F400808", kPingCommand}));
  EXPECT_EQ(s.app.ui.frmCom.lblStringSend.caption, kPingCommand);
  EXPECT_EQ(s.app.ui.frmCom.lblStringEcho.caption, kPingCommand);
  // one repaint per character sent and per echo, at least
  EXPECT_GE(s.view.repaints["frmCom"], 2 * 36);
}

TEST(SimLink, TriodePointFollowsTheTubeModel) {
  SimApp s;
  s.instrument.setSupplyVolts(19.0);
  ASSERT_FALSE(MeasureAt(s, 250, 100, -1, 6.3));
  const auto& mx = s.app.st.mx;
  // Through codes, ranges, averaging and decoding the model's currents come
  // back within the converter's resolution (section 2 sits on the screen).
  EXPECT_NEAR(mx(0, 1), sim::TriodeCurrent(sim::kSmallTriode, mx(0, 6), -1), 0.01);
  EXPECT_NEAR(mx(0, 2), sim::TriodeCurrent(sim::kSmallTriode, mx(0, 5), -1), 0.002);
  EXPECT_GT(mx(0, 2), 0.05);
  EXPECT_EQ(mx(0, 7), 1);
  // corrected voltages are the measured outputs less a tiny drop
  EXPECT_NEAR(mx(0, 6), 250, 1.5);
  EXPECT_NEAR(mx(0, 5), 100, 1.5);
}

TEST(SimLink, CoolHeaterGivesNoCurrent) {
  SimApp s;
  s.instrument.setSupplyVolts(19.0);
  ASSERT_FALSE(MeasureAt(s, 250, 100, -2, 2.0));
  EXPECT_LT(s.app.st.mx(0, 1), 0.01);
}

TEST(SimLink, PentodeComplianceLimitsTheCurrent) {
  SimApp s;
  s.instrument.setSupplyVolts(19.0);
  ASSERT_TRUE(s.instrument.setTube("pentode"));
  s.app.st.instrument.compliance = 7;  // 18/4.7 x 25 = 95.7 mA
  ASSERT_FALSE(MeasureAt(s, 250, 250, -5, 6.3));
  EXPECT_EQ(s.app.st.mx(0, 7), -1);
  EXPECT_TRUE(s.app.st.blnCompliance);
  EXPECT_NEAR(s.app.st.mx(0, 1), 18.0 / 4.7 * 25, 1.0);
  EXPECT_GT(s.app.st.mx(0, 2), 1.0);  // screen current
}

struct FaultCase {
  const char* name;
  Fault fault;
  const char* message;
  size_t echoed;  // characters echoed of the faulted command (the wrong one counted)
};

class SimLinkFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(SimLinkFault, EndsTheExchangeWithOneMessage) {
  const FaultCase& c = GetParam();
  SimApp s;
  s.instrument.injectFault(c.fault);  // commands: 0 settings, 1 measure
  const double t0 = s.clock.seconds();
  bool fault = MeasureAt(s, 100, 100, -1, 6.3);
  EXPECT_TRUE(fault);
  ASSERT_EQ(s.msg.shown.size(), 1u) << c.name;
  EXPECT_EQ(s.msg.shown[0].text.rfind(c.message, 0), 0u) << s.msg.shown[0].text;
  EXPECT_EQ(s.msg.shown[0].icon, MsgIcon::Exclamation);
  EXPECT_EQ(s.app.ui.frmCom.lblStringEcho.caption.size(), c.echoed);
  // nothing is sent after the faulted character
  EXPECT_EQ(s.instrument.commands().size(), 2u);
  EXPECT_EQ(s.instrument.commands()[1].size(), std::min<size_t>(18, std::max<size_t>(c.echoed, c.fault.at)));
  // nothing invented in the row
  EXPECT_EQ(s.app.st.mx(0, 1), 0);
  (void)t0;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SimLinkFault,
    ::testing::Values(
        FaultCase{"silence", {FaultKind::Silence, 1, 1}, "Error, Kelvaro failed to echo character in reasonable time", 0},
        FaultCase{"silence5", {FaultKind::Silence, 1, 5}, "Error, Kelvaro failed to echo character in reasonable time", 4},
        FaultCase{"wrongEcho", {FaultKind::WrongEcho, 1, 7}, "Error, Kelvaro echoed the wrong character", 7},
        FaultCase{"cut", {FaultKind::CutResult, 1, 20}, "Error, The result string from the Kelvaro was interrupted", 18},
        FaultCase{"badHex", {FaultKind::BadHex, 1, 9}, "Error, The result string from the Kelvaro is invalid", 18},
        FaultCase{"badGain", {FaultKind::BadGainIndex, 1, 35}, "Error, The result string from the Kelvaro is invalid", 18}),
    [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace kelvaro
