// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated instrument as the link sees it: set-points back into volts,
// ranging, averaging, compliance, supply, heater and the protocol's edges.
#include <gtest/gtest.h>

#include "measure/instrument_link.h"
#include "support/sim_app.h"

namespace kelvaro {
namespace {

using test::SimApp;

void Point(SimApp& s, double va, double vs, double vg, double vf) {
  auto& mx = s.app.st.mx;
  mx(0, 6) = va; mx(0, 5) = vs; mx(0, 4) = vg; mx(0, 3) = vf;
}

// Settings, one "10" and its decoding; returns the raw result.
std::string Measure(SimApp& s) {
  bool fault = false;
  SndSettings(s.app, fault);
  std::string cmd, result;
  ComposeMeasString(s.app, 0, cmd, "10", fault);
  SndString(s.app, cmd, fault);
  RecString(s.app, result, fault);
  DeComposeString(s.app, 0, result, fault);
  EXPECT_FALSE(fault);
  return result;
}

TEST(SimInstrument, SetpointsComeBackAsVoltsForEveryVersion) {
  struct Case {
    int version;
    double va, vs, vg;
  };
  for (Case c : {Case{1, 300, 150, -20}, Case{2, 1000, 400, -2.5}, Case{2, 50, 2, 2.5}, Case{3, 50, 12, -1}}) {
    SimApp s(c.version);
    s.instrument.setSupplyVolts(19.0);
    s.app.st.dblVsup = 19.0;
    Point(s, c.va, c.vs, c.vg, 6.3);
    std::string cmd;
    bool fault = false;
    ComposeMeasString(s.app, 0, cmd, "20", fault);
    SndString(s.app, cmd, fault);
    ASSERT_FALSE(fault);
    auto d = SetpointDivider(c.version);
    const double step = (d.rtop + d.rbot) / d.rbot * 5 / 1024;  // one code in volts
    const auto& o = s.instrument.outputs();
    EXPECT_NEAR(o.va, c.va, step) << c.version;
    EXPECT_LE(o.va, c.va + 1e-9);  // the codes are rounded down
    EXPECT_NEAR(o.vs, c.vs, step) << c.version;
    EXPECT_NEAR(o.vg, c.vg, 0.01);
    EXPECT_NEAR(o.vf, 6.3, 0.05);
  }
}

TEST(SimInstrument, AutomaticRangeAndAveraging) {
  SimApp s;
  s.app.st.dblVsup = s.instrument.supplyVolts();
  s.instrument.setTube("pentode");
  Point(s, 250, 250, -13.5, 6.3);  // ~90 mA anode, a few mA screen
  std::string r = Measure(s);
  int iaIndex = std::stoi(r.substr(34, 2)), isIndex = std::stoi(r.substr(36, 2));
  // the most sensitive range that holds the current: 3.6 V at the converter
  double ia = s.app.st.mx(0, 1), is = s.app.st.mx(0, 2);
  EXPECT_GT(ia, 50);
  EXPECT_LE(ia / 1000 * 4.7 * kGainTable[iaIndex], 3.6);
  ASSERT_LT(iaIndex, 7);
  EXPECT_GT(ia / 1000 * 4.7 * kGainTable[iaIndex + 1], 3.6);
  EXPECT_GT(isIndex, iaIndex);
  EXPECT_GT(is, 1);

  // manual 8X: eight samples summed, the same current after decoding
  s.app.st.instrument.average = 3;
  s.app.st.instrument.iaRange = iaIndex;
  Point(s, 250, 250, -13.5, 6.3);  // the decoding replaced them by the measured voltages
  std::string r8 = Measure(s);
  int raw1 = 0, raw8 = 0;
  ReadHexField(r.substr(2, 4), raw1);
  ReadHexField(r8.substr(2, 4), raw8);
  int factor1 = AutoAveragingFactor(2, std::max(iaIndex, isIndex));
  EXPECT_NEAR(raw8, raw1 / factor1 * 8, 8);
  EXPECT_NEAR(s.app.st.mx(0, 1), ia, 0.05);

  // a manual range too sensitive for the current clips at the converter
  s.app.st.instrument.iaRange = 7;
  s.app.st.instrument.average = 0;
  Point(s, 250, 250, -13.5, 6.3);
  std::string clipped = Measure(s);
  EXPECT_EQ(clipped.substr(2, 4), "03FF");
  EXPECT_EQ(clipped.substr(34, 2), "07");
}

TEST(SimInstrument, ComplianceLimitAndOff) {
  SimApp s;
  s.app.st.dblVsup = s.instrument.supplyVolts();
  s.instrument.setTube("pentode");
  Point(s, 300, 300, 0, 6.3);
  s.app.st.instrument.compliance = 6;  // 18 / 4.7 x 50 = 191 mA
  std::string r = Measure(s);
  EXPECT_EQ(r.substr(0, 2), "11");
  EXPECT_NEAR(s.app.st.mx(0, 1), 18 / 4.7 * 50, 0.5);
  s.app.st.instrument.compliance = 8;  // off
  Point(s, 300, 300, 0, 6.3);
  r = Measure(s);
  EXPECT_EQ(r.substr(0, 2), "00");
  EXPECT_GT(s.app.st.mx(0, 1), 18 / 4.7 * 50 + 10);
}

TEST(SimInstrument, SupplyIsReportedAsSet) {
  for (double v : {16.9, 19.5, 22.5}) {
    SimApp s;
    s.instrument.setSupplyVolts(v);
    Measure(s);
    EXPECT_NEAR(s.app.st.dblVsupMeas, v, 0.03) << v;
  }
}

TEST(SimInstrument, EmissionFollowsTheHeater) {
  SimApp s;
  s.app.st.dblVsup = s.instrument.supplyVolts();
  std::vector<double> ia;
  for (double vf : {0.0, 3.0, 4.5, 5.5, 6.3}) {
    Point(s, 250, 0, -1, vf);
    Measure(s);
    ia.push_back(s.app.st.mx(0, 1));
  }
  EXPECT_LT(ia.front(), 0.001);
  for (size_t i = 1; i < ia.size(); ++i) EXPECT_GE(ia[i], ia[i - 1]);
  EXPECT_GT(ia.back(), 2.0);
}

TEST(SimInstrument, PositiveGridDrawsCurrentOnTheScreenChannel) {
  SimApp s;
  s.app.st.dblVsup = s.instrument.supplyVolts();
  ASSERT_TRUE(s.instrument.setTube("twin-triode+vg"));
  Point(s, 100, 0, 0, 6.3);
  Measure(s);
  double iaAt0 = s.app.st.mx(0, 1);
  EXPECT_LT(s.app.st.mx(0, 2), 0.01);
  Point(s, 100, 3, 0, 6.3);  // +3 V on the grid from the screen channel
  Measure(s);
  EXPECT_GT(s.app.st.mx(0, 2), 0.5);
  EXPECT_GT(s.app.st.mx(0, 1), iaAt0);
  EXPECT_FALSE(s.instrument.setTube("no-such-tube"));
  EXPECT_EQ(s.instrument.tube(), "twin-triode+vg");
}

TEST(SimInstrument, EscapeAndIdleGapStartAFreshCommand) {
  SimApp s;
  bool fault = false;
  SndString(s.app, "5000", fault);  // broken off after 4 characters
  SndEsc(s.app);
  SndString(s.app, kPingCommand, fault);
  std::string result;
  RecString(s.app, result, fault);
  EXPECT_FALSE(fault);
  EXPECT_EQ(result.size(), 38u);
  EXPECT_EQ(s.instrument.commands(), (std::vector<std::string>{"5000", "'", kPingCommand}));

  SndString(s.app, "3000", fault);
  s.clock.advance(1.5);  // the instrument drops the half command
  SndString(s.app, kEndCommand, fault);
  EXPECT_FALSE(fault);
  EXPECT_EQ(s.instrument.commands().back(), kEndCommand);
  EXPECT_EQ(s.instrument.outputs().va, 0);
}

TEST(SimInstrument, PacedLineTakesTwoCharacterTimesPerEchoAndOnePerResultCharacter) {
  SimApp s;
  s.port.setCharSeconds(10.0 / 9600);
  bool fault = false;
  const double t0 = s.clock.seconds();
  SndString(s.app, kPingCommand, fault);
  std::string result;
  RecString(s.app, result, fault);
  ASSERT_FALSE(fault);
  // whole-millisecond sleeps of the virtual clock: at least the wire time,
  // at most one millisecond more per wait
  const double wire = (18 * 2 + 38) * 10.0 / 9600;
  EXPECT_GE(s.clock.seconds() - t0, wire - 1e-9);
  EXPECT_LE(s.clock.seconds() - t0, wire + 0.056);
}

TEST(SimPort, OpenFailureAndDisconnectedInstrument) {
  SimApp s;
  s.port.setOpenFails(true);
  bool fault = false;
  SndString(s.app, kPingCommand, fault);
  EXPECT_TRUE(fault);
  ASSERT_EQ(s.msg.shown.size(), 1u);
  EXPECT_NE(s.msg.shown[0].text.find("Com Port 1"), std::string::npos);
  EXPECT_TRUE(s.port.openedPorts().empty());

  s.msg.clear();
  s.port.setOpenFails(false);
  s.instrument.setConnected(false);
  fault = false;
  SndString(s.app, kPingCommand, fault);
  EXPECT_TRUE(fault);
  EXPECT_EQ(s.msg.texts(), std::vector<std::string>{"Error, Kelvaro failed to echo character in reasonable time"});
  EXPECT_NEAR(s.clock.seconds(), 2.0, 1e-9);
  EXPECT_EQ(s.port.openedPorts(), std::vector<int>{1});
}

}  // namespace
}  // namespace kelvaro
