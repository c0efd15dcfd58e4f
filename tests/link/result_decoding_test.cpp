// SPDX-License-Identifier: GPL-3.0-or-later
// Result strings into currents, voltages, the compliance flag and the debug
// window; invalid results are a fault and store nothing.
#include <gtest/gtest.h>

#include "measure/instrument_link.h"
#include "support/fakes.h"

namespace kelvaro {
namespace {

// status + eight four-digit hex fields + "IaIs" gain indices
std::string Result(const std::string& status, std::array<const char*, 8> f, const std::string& gains) {
  // The parts add up to 2 + 8 x 4 + 4 = 38 characters. Counting from 0, field k starts at 4k - 2
  // and the gain digits at 34.
  std::string r = status;
  for (auto* x : f) r += x;
  return r + gains;
}

struct DecodeFixture : ::testing::Test {
  test::TestApp t;
  // A reference into t, so t must stay declared before it.
  App& app = t.app;
  // Gains of 1 keep the calibration out of the expected figures, which then follow from the sense
  // resistors, the supply and the averaging alone.
  void SetUp() override {
    auto& cal = app.st.cal;
    for (int k = 1; k <= 10; ++k) cal.gain(k) = 1;
    cal.intVersion = 1;
    cal.dblV1Ra = cal.dblV1Rs = 18;
    app.st.dblVsup = 19.0;
    app.st.instrument.average = 2;  // 4X
  }
  // Starts each decode with a clear fault flag and returns what became of it. Tests that need a
  // fault set beforehand call DeComposeString themselves.
  bool Decode(const std::string& r, int row = 3) {
    bool fault = false;
    DeComposeString(app, row, r, fault);
    return fault;
  }
};

TEST_F(DecodeFixture, CurrentIsCorrectedForAveragingAndGain) {
  // 512 x 5/1024 x 1000 / 18 = 138.89, by 4 and by 2
  ASSERT_FALSE(Decode(Result("10", {"0200", "0100", "0000", "0000", "0000", "0100", "0000", "0000"}, "0100")));
  // Averaging index 2 divides by 4 and gain index 01 by 2: 138.89 / 4 = 34.72, then 17.36.
  EXPECT_NEAR(app.st.mx(3, 1), 17.36, 0.005);
  const auto& f = app.ui.frmCom;
  EXPECT_EQ(f.lblStr[1].caption, "0200");
  EXPECT_EQ(f.lblInt[1].caption, "512");
  EXPECT_EQ(f.lblVal[1].caption, "34.7");  // after averaging, before gain
  // Field 2 holds 256 counts, or 69.4 mA, and is shown without the division by 4 that field 1
  // gets.
  EXPECT_EQ(f.lblVal[2].caption, "69.4");  // shown as read
  EXPECT_EQ(f.lblActualAverage.caption, "4");
  EXPECT_EQ(f.lblIaRetGainHex.caption, "01");
  EXPECT_EQ(f.lblIaRetGainDec.caption, "2");
  EXPECT_EQ(f.lblIsRetGainDec.caption, "1");
  EXPECT_EQ(f.lblStat.caption, "10");
  EXPECT_GE(t.view.repaints["frmCom"], 1);
}

TEST_F(DecodeFixture, MeasuredVoltagesSupplyAndNegativeRail) {
  // field 6 = 256: 1.25 x 1006800 / 6800 - 19 = 166.07 (version 1 reads the
  // screen through its 1 Mohm divider); field 7 = 363: 19.50 V; field 8 =
  // 1024: +5 V; field 5 = FFFF reads as -1
  ASSERT_FALSE(Decode(Result("00", {"0000", "0000", "0000", "0000", "FFFF", "0100", "016B", "0400"}, "0000")));
  // The current fields are zero, so the voltage correction has no drop to subtract, and averaging
  // does not divide voltages.
  EXPECT_NEAR(app.st.mx(3, 5), 166.07, 0.005);
  EXPECT_EQ(app.ui.frmCom.lblVal[6].caption, "166.1");
  EXPECT_NEAR(app.st.dblVsupMeas, 363 * 5.0 / 1024 * 11, 1e-9);
  EXPECT_EQ(app.ui.frmCom.lblVal[7].caption, "19.5");
  EXPECT_EQ(app.ui.frmCom.lblVal[8].caption, "5");
  // The field is read as a signed 16-bit number.
  EXPECT_EQ(app.ui.frmCom.lblInt[5].caption, "-1");
}

TEST_F(DecodeFixture, VoltageCorrectionSubtractsTheSenseDrop) {
  // Index 0 means no averaging, so the current is not divided.
  app.st.instrument.average = 0;
  // Ia = 369 x 5/1024 x 1000/18 = 100.1 mA; Va read 0x1000 on 470k/6.8k
  ASSERT_FALSE(Decode(Result("00", {"0171", "0000", "0000", "0000", "0100", "0000", "0000", "0000"}, "0000")));
  double ia = 369 * 5.0 / 1024 * 1000 / 18;
  // Field 5 holds 256 counts, which is 1.25 V at the input and 68.65 V after the divider and the
  // supply. The drop of 100.1 mA across 18 + 6.95 ohm is 2.50 V, leaving 66.15 V.
  double vaMeas = 1.25 * 476800 / 6800 - 19;
  EXPECT_NEAR(app.st.mx(3, 6), vaMeas - ia / 1000 * (18 + 6.95), 1e-9);

  // With the correction off, the row keeps its set-points although both voltage fields hold a
  // reading.
  app.st.instrument.voltageCorrection = false;
  app.st.mx(4, 6) = 250;
  app.st.mx(4, 5) = 120;
  ASSERT_FALSE(Decode(Result("00", {"0171", "0000", "0000", "0000", "0100", "0100", "0000", "0000"}, "0000"), 4));
  EXPECT_EQ(app.st.mx(4, 6), 250);  // the set-points stay
  EXPECT_EQ(app.st.mx(4, 5), 120);
}

TEST_F(DecodeFixture, ComplianceStatus) {
  // Eight fields and the gain digits, all zero: only the status differs between the two calls.
  const std::string tail(36, '0');
  ASSERT_FALSE(Decode("11" + tail, 5));
  EXPECT_EQ(app.st.mx(5, 7), -1);
  EXPECT_TRUE(app.st.blnCompliance);
  ASSERT_FALSE(Decode("10" + tail, 6));
  EXPECT_EQ(app.st.mx(6, 7), 1);
  // The flag stays set through a later good result, so whoever starts a new measurement has to
  // reset it. Column 7 holds the state of each row.
  EXPECT_TRUE(app.st.blnCompliance);  // never cleared here
}

TEST_F(DecodeFixture, AutomaticAveragingFollowsTheLargerGainIndex) {
  app.st.cal.intVersion = 3;
  app.st.cal.dblV3Ra = app.st.cal.dblV3Rs = 10;
  app.st.instrument.average = 6;
  // The gain indices are 2 for Ia and 5 for Is. For version 3 they would give factors of 4 and 8;
  // the larger index decides, so both currents are divided by 8.
  ASSERT_FALSE(Decode(Result("00", {"0400", "0000", "0400", "0000", "0000", "0000", "0000", "0000"}, "0205")));
  EXPECT_EQ(app.ui.frmCom.lblActualAverage.caption, "8");
  EXPECT_NEAR(app.st.mx(3, 1), 500.0 / 8 / 5, 1e-9);   // 1024 counts = 5 V over 10 ohm, gain 5
  EXPECT_NEAR(app.st.mx(3, 2), 500.0 / 8 / 50, 1e-9);  // gain 50
  const int v12[8] = {1, 1, 1, 1, 2, 2, 4, 8}, v3[8] = {2, 2, 4, 4, 8, 8, 16, 16};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(AutoAveragingFactor(2, i), v12[i]);
    EXPECT_EQ(AutoAveragingFactor(3, i), v3[i]);
  }
}

TEST_F(DecodeFixture, InvalidResultIsOneFaultAndStoresNothing) {
  const std::string good = Result("00", {"0200", "0000", "0100", "0000", "0100", "0100", "016B", "0200"}, "0101");
  struct Bad {
    std::string text, says;
  };
  // Messages count characters from 1, so index 8 is reported as character 9.
  std::string hexInField = good;
  hexInField[8] = 'G';
  std::string spaceInStatus = good;
  spaceInStatus[0] = ' ';
  std::string letterInGain = good;
  // Index 35 lies in the gain digits, where A is refused although it would be valid in a hex
  // field.
  letterInGain[35] = 'A';
  std::string iaGain8 = good.substr(0, 34) + "0801";
  std::string isGain12 = good.substr(0, 34) + "0112";
  const Bad cases[] = {
      {hexInField, "character 9 is \"G\""},
      {spaceInStatus, "character 1"},
      {letterInGain, "not a decimal digit"},
      {iaGain8, "Ia gain index is 08"},
      {isGain12, "Is gain index is 12"},
      {good.substr(0, 37), "37 characters"},
      {good + "0", "39 characters"},
  };
  for (const auto& b : cases) {
    // Clears the messages of the previous case, so that exactly one can be expected for each.
    t.msg.clear();
    // Marker values the good string would overwrite; finding them intact shows that the whole
    // string is checked before anything is stored.
    app.st.mx(3, 1) = 42;
    app.st.mx(3, 7) = 0;
    app.st.dblVsupMeas = 7;
    app.st.blnCompliance = false;
    EXPECT_TRUE(Decode(b.text)) << b.text;
    ASSERT_EQ(t.msg.shown.size(), 1u) << b.text;
    EXPECT_EQ(t.msg.shown[0].icon, MsgIcon::Exclamation);
    EXPECT_NE(t.msg.shown[0].text.find(b.says), std::string::npos) << t.msg.shown[0].text;
    EXPECT_EQ(app.st.mx(3, 1), 42);
    EXPECT_EQ(app.st.mx(3, 7), 0);
    EXPECT_EQ(app.st.dblVsupMeas, 7);
  }
  // lower-case hex reads as upper case
  std::string lower = good;
  // Index 29 is the B of field 7, 016B.
  lower[29] = 'b';
  EXPECT_FALSE(Decode(lower));
}

TEST_F(DecodeFixture, NothingHappensAfterAFaultOrWithoutSenseResistors) {
  app.st.mx(3, 1) = 42;
  // An empty string would be a fault of its own, but with the flag already set it is not looked at
  // and no second message appears.
  bool fault = true;
  DeComposeString(app, 3, "", fault);
  EXPECT_EQ(app.st.mx(3, 1), 42);
  EXPECT_TRUE(t.msg.shown.empty());

  // The current is divided by this resistor, so a zero is refused before any figure is worked out
  // or stored, even though the string itself is valid.
  app.st.cal.dblV1Ra = 0;
  EXPECT_TRUE(Decode(Result("00", {"0200", "0000", "0100", "0000", "0100", "0100", "016B", "0200"}, "0101")));
  ASSERT_EQ(t.msg.shown.size(), 1u);
  EXPECT_NE(t.msg.shown[0].text.find("sense resistors"), std::string::npos);
  EXPECT_EQ(app.st.mx(3, 1), 42);
}

}  // namespace
}  // namespace kelvaro
