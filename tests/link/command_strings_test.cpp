// SPDX-License-Identifier: GPL-3.0-or-later
// Set-point codes, the command strings and what they show in the debug window.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "measure/instrument_link.h"
#include "support/sim_app.h"

namespace kelvaro {
namespace {

using test::SimApp;

struct CodeCase {
  const char* what;
  int version;
  int column;  // 6 Va, 5 Vs, 4 Vg, 3 Vf
  double value;
  const char* expected;  // the field of that set-point
};

class SetpointCodes : public ::testing::TestWithParam<CodeCase> {};

// Only the column under test is set, in row 4, and only its field is compared. The row passed to
// ComposeMeasString has to be the row that was filled.
TEST_P(SetpointCodes, ComposeTheMeasureCommand) {
  const CodeCase& c = GetParam();
  SimApp s(c.version);
  s.app.st.dblVsup = 19.0;
  s.app.st.mx(4, c.column) = c.value;
  std::string cmd;
  bool fault = false;
  ComposeMeasString(s.app, 4, cmd, "20", fault);
  EXPECT_FALSE(fault);
  // Two characters of prefix and four fields of four hex digits make 18.
  ASSERT_EQ(cmd.size(), 18u);
  EXPECT_EQ(cmd.substr(0, 2), "20");
  // The columns run backwards through the command: 6 gives field 0 and 3 gives field 3. For the
  // grid, column 4, the field is 2 and its text starts at 2 + 4 x 2 = 10.
  const int field = 6 - c.column;  // Va is the first field
  EXPECT_EQ(cmd.substr(2 + 4 * field, 4), c.expected) << c.what;
}

// The grid codes scale 100 V to 32767 and put the sign in the top bit: 2.5 V gives 819, or 0333
// when negative and 8333 when positive. The heater codes fit 1024 times the square of set-point
// over supply: 6.3 V at 19 V is 112.6, cut to 112, or 0070.
INSTANTIATE_TEST_SUITE_P(
    Codes, SetpointCodes,
    ::testing::Values(
        // Int(4700 / 1004700 x 204.8 x 119) = 114
        CodeCase{"anode 100 V", 2, 6, 100, "0072"},
        CodeCase{"screen 100 V", 2, 5, 100, "0072"},
        CodeCase{"grid minus 2.5 V", 2, 4, -2.5, "0333"},
        CodeCase{"grid plus 2.5 V", 2, 4, 2.5, "8333"},
        CodeCase{"grid 0 V", 2, 4, 0, "0000"},
        CodeCase{"grid minus 100 V", 2, 4, -100, "7FFF"},
        CodeCase{"heater at the supply", 2, 3, 19.0, "0400"},
        CodeCase{"heater 6.3 V", 2, 3, 6.3, "0070"},
        // 6800 / 476800 x 204.8 x 319 = 931.7
        CodeCase{"version 1 anode 300 V", 1, 6, 300, "03A3"},
        CodeCase{"version 1 screen 300 V", 1, 5, 300, "03A3"},
        // 5230 / 80230 x 204.8 x 69 = 921.2
        CodeCase{"version 3 anode 50 V", 3, 6, 50, "0399"},
        CodeCase{"other version as 3", 9, 6, 50, "0399"}),
    [](const auto& i) {
      // GoogleTest needs a unique name without spaces or punctuation for each case, so "grid minus
      // 2.5 V" becomes grid_minus_2_5_V. The cast is needed because isalnum is undefined for a
      // negative char.
      std::string n;
      for (char ch : std::string(i.param.what)) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return n;
    });

TEST(CommandStrings, MeasureCommandIsShownInTheDebugWindow) {
  SimApp s;
  s.app.st.dblVsup = 19.0;
  auto& mx = s.app.st.mx;
  // The screen is set slightly off 100 V to show the rounding of the caption. Its code is still
  // 114, as the extra 0.04 V is less than one step.
  mx(0, 6) = 100; mx(0, 5) = 100.04; mx(0, 4) = -2.5; mx(0, 3) = 6.3;
  std::string cmd;
  bool fault = false;
  ComposeMeasString(s.app, 0, cmd, "10", fault);
  // Adjacent literals join into one string: prefix, Va, Vs, Vg, Vf.
  EXPECT_EQ(cmd, "10" "0072" "0072" "0333" "0070");
  const auto& f = s.app.ui.frmCom;
  EXPECT_EQ(f.lblValueVa.caption, "100");
  EXPECT_EQ(f.lblValueVs.caption, "100");  // one decimal
  EXPECT_EQ(f.lblValueVg.caption, "-2.5");
  EXPECT_EQ(f.lblValueVf.caption, "6.3");
  EXPECT_EQ(f.lblIntegerVa.caption, "114");
  // The integer caption matches the hex field 0333 next to it; a negative grid voltage has no sign
  // bit.
  EXPECT_EQ(f.lblIntegerVg.caption, "819");
  EXPECT_EQ(f.lblStringVg.caption, "0333");
  EXPECT_EQ(f.lblStringVf.caption, "0070");
  EXPECT_GE(s.view.repaints["frmCom"], 1);
}

TEST(CommandStrings, ExternalHeaterSupplyIsTheHeaterReference) {
  SimApp s;
  s.app.st.dblVsup = 19.0;
  s.app.st.instrument.extHeater = true;
  s.app.st.meas.dblExtVheat = 12.6;
  // The supply is left at 19 V so that the two references give different codes: against 19 V, 12.6
  // V would come to about 450 and not 1024. Half the reference gives a quarter of full scale, 256,
  // because the code follows the square.
  EXPECT_EQ(HexField(HeaterCode(HeaterSourceOf(s.app), 12.6).value), "0400");
  EXPECT_EQ(HeaterCode(HeaterSourceOf(s.app), 6.3).value, 256);
}

// A set-point the output cannot take is refused with a message naming it;
// nothing is held at full scale and the command stays empty.
struct RefusedCase {
  const char* what;
  int version;
  int column;  // 6 Va, 5 Vs, 4 Vg, 3 Vf
  double value;
  const char* message;
};

class RefusedSetpoints : public ::testing::TestWithParam<RefusedCase> {};

// One set-point of an otherwise legal row is replaced, so the refusal and its message can only be
// about that one.
TEST_P(RefusedSetpoints, AreNotSent) {
  const RefusedCase& c = GetParam();
  SimApp s(c.version);
  s.app.st.dblVsup = 19.0;
  s.app.st.mx(0, 6) = 100; s.app.st.mx(0, 5) = 100; s.app.st.mx(0, 4) = -2; s.app.st.mx(0, 3) = 6.3;
  s.app.st.mx(0, c.column) = c.value;
  // Text from an earlier command must not survive a refusal, or a caller could send it by mistake.
  // Starting from a non-empty string shows that it is cleared.
  std::string cmd = "left over";
  bool fault = false;
  ComposeMeasString(s.app, 0, cmd, "10", fault);
  EXPECT_TRUE(fault);
  EXPECT_EQ(cmd, "");
  // The whole list is compared, so a second message would fail the test as well.
  EXPECT_EQ(s.msg.texts(), std::vector<std::string>{c.message});
  EXPECT_EQ(s.app.ui.frmCom.lblValueVa.caption, "---");  // nothing shown as sent
}

// Several values lie just past a limit, such as 301 V for 300 and 51 V for 50, to pin the bound
// down. NaN and infinity share a message that leaves out the value. The heater limit in the
// messages is 19.5 V although the supply is set to 19 V, so the two are not the same figure.
INSTANTIATE_TEST_SUITE_P(
    Codes, RefusedSetpoints,
    ::testing::Values(
        RefusedCase{"grid below full scale", 2, 4, -150,
                    "Error, the grid set-point -150 V is outside the -100 to 100 V of the grid output; nothing was sent "
                    "to the Kelvaro."},
        RefusedCase{"grid above full scale", 2, 4, 100.5,
                    "Error, the grid set-point 100.5 V is outside the -100 to 100 V of the grid output; nothing was sent "
                    "to the Kelvaro."},
        RefusedCase{"anode beyond version 2", 2, 6, 5000,
                    "Error, the anode set-point 5000 V is outside the 0 to 1000 V that hardware version 2 can apply; "
                    "nothing was sent to the Kelvaro."},
        RefusedCase{"screen beyond version 1", 1, 5, 301,
                    "Error, the screen set-point 301 V is outside the 0 to 300 V that hardware version 1 can apply; "
                    "nothing was sent to the Kelvaro."},
        RefusedCase{"anode beyond version 3", 3, 6, 51,
                    "Error, the anode set-point 51 V is outside the 0 to 50 V that hardware version 3 can apply; "
                    "nothing was sent to the Kelvaro."},
        RefusedCase{"negative anode", 2, 6, -1,
                    "Error, the anode set-point -1 V is outside the 0 to 1000 V that hardware version 2 can apply; "
                    "nothing was sent to the Kelvaro."},
        RefusedCase{"anode not a number", 2, 6, std::nan(""),
                    "Error, the anode set-point is not a number; nothing was sent to the Kelvaro."},
        RefusedCase{"grid infinite", 2, 4, -HUGE_VAL, "Error, the grid set-point is not a number; nothing was sent to the Kelvaro."},
        RefusedCase{"heater above its output", 2, 3, 20,
                    "Error, the heater set-point 20 V is outside the 0 to 19.5 V of the heater output; nothing was sent "
                    "to the Kelvaro."},
        RefusedCase{"negative heater", 2, 3, -6.3,
                    "Error, the heater set-point -6.3 V is outside the 0 to 19.5 V of the heater output; nothing was "
                    "sent to the Kelvaro."}),
    [](const auto& i) {
      std::string n;
      for (char ch : std::string(i.param.what)) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return n;
    });

TEST(CommandStrings, LimitsFollowTheHeaterSourceAndTheCalibration) {
  CalibrationRecord cal;
  // These two gains scale the anode and the grid code. At 1 they leave the codes unchanged, so
  // that the cases below can alter one at a time.
  cal.dblCalVar1 = cal.dblCalVar6 = 1;
  // The external supply is the heater's limit as well as its reference.
  const HeaterSource external{true, 12.6, 19.0};
  EXPECT_TRUE(HeaterCode(external, 12.6).ok());
  // 13 V is below the 19 V of the other supply in the record, so the refusal shows which of the
  // two is the limit.
  EXPECT_EQ(HeaterCode(external, 13).error,
            "Error, the heater set-point 13 V is outside the 0 to 12.6 V of the external heater supply; nothing was "
            "sent to the Kelvaro.");
  // Off is always possible, even with no supply to refer to.
  EXPECT_EQ(HeaterCode(HeaterSource{true, 0, 0}, 0).value, 0);
  // Any voltage other than 0 needs a supply to be worked out against; with none, it is refused.
  EXPECT_FALSE(HeaterCode(HeaterSource{false, 0, 0}, 6.3).ok());
  // The end of the range is reachable, a rounding error beyond it too.
  EXPECT_TRUE(AnodeCode(cal, 19.0, 1000 + 1e-9).ok());
  // A gain that would push a legal set-point past the field is refused, not clamped.
  cal.dblCalVar6 = 1.05;
  // With a gain of 1.05, 95 V comes to about 32685, still inside the field. 100 V would come to
  // about 34405, past 32767, so the same gain allows one legal set-point and refuses the other.
  EXPECT_TRUE(GridCode(cal, -95).ok());
  const SetpointCode g = GridCode(cal, -100);
  EXPECT_EQ(g.error,
            "Error, the grid set-point -100 V gives no code from 0 to 32767 with the calibration in use (check the "
            "calibration gains); nothing was sent to the Kelvaro.");
  // The anode code is checked in the same way: 100 V is in range, but the gain takes the code far
  // beyond its field.
  cal.dblCalVar1 = 1e6;
  EXPECT_FALSE(AnodeCode(cal, 19.0, 100).ok());
}

TEST(CommandStrings, RefusedHeaterSetpointSendsNothing) {
  SimApp s;
  s.app.st.dblVsup = 19.0;
  bool fault = false;
  SetFilament(s.app, 25, fault);
  EXPECT_TRUE(fault);
  // The refusal must come before anything is sent, so the simulated instrument has seen no command
  // at all.
  EXPECT_TRUE(s.instrument.commands().empty());
  ASSERT_EQ(s.msg.shown.size(), 1u);
  EXPECT_EQ(s.msg.shown[0].icon, MsgIcon::Exclamation);
}

TEST(CommandStrings, SettingsCommandFromTheLists) {
  SimApp s(1);
  auto& i = s.app.st.instrument;
  // These are positions in the selection lists, not the codes that are sent. Different values for
  // the two ranges would show up a swap of Ia and Is.
  i.iaRange = 8;
  i.isRange = 2;
  i.average = 6;
  i.compliance = 0;
  bool fault = false;
  SndSettings(s.app, fault);
  EXPECT_FALSE(fault);
  ASSERT_EQ(s.instrument.commands().size(), 1u);
  // After ten zeros come compliance 8F, averaging 40, the Is range 02 and the Ia range 08. Is
  // stands before Ia, the reverse of the gain digits in a result string.
  EXPECT_EQ(s.instrument.commands()[0], "00000000008F400208");
  EXPECT_EQ(s.app.ui.frmCom.lblIaGain.caption, "08");
  EXPECT_EQ(s.app.ui.frmCom.lblIsGain.caption, "02");
  EXPECT_EQ(s.app.ui.frmCom.lblAverage.caption, "40");
  EXPECT_EQ(s.app.ui.frmCom.lblCompliance.caption, "8F");
  // the instrument took them over
  EXPECT_EQ(s.instrument.isRange(), 2);
  EXPECT_EQ(s.instrument.iaRange(), 8);
  EXPECT_EQ(s.instrument.averagingCode(), 0x40);

  // A second set of list positions shows that each maps through its table: averaging 3 is sent as
  // 08 and compliance 8 as 00. The ranges are unchanged and repeat.
  i.average = 3;
  i.compliance = 8;
  SndSettings(s.app, fault);
  EXPECT_EQ(s.instrument.commands()[1], "0000000000" "00" "08" "02" "08");
}

TEST(CommandStrings, ComplianceCodesByVersion) {
  // Versions 1 and 2 share a list of nine entries; version 3 has seven, with other codes from the
  // second on. The same list position can therefore mean a different code after a change of
  // hardware version, and the loops must stop at the length of each list.
  const char* v12[] = {"8F", "8C", "AD", "AB", "84", "81", "A4", "A2", "00"};
  const char* v3[] = {"8F", "85", "A7", "A5", "A2", "A1", "00"};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(ComplianceCode(1, i), v12[i]);
    EXPECT_EQ(ComplianceCode(2, i), v12[i]);
  }
  for (int i = 0; i < 7; ++i) EXPECT_EQ(ComplianceCode(3, i), v3[i]);
  EXPECT_EQ(ComplianceCode(7, 1), "85");  // any other version counts as 3
}

TEST(CommandStrings, FilamentCommandShowsOnlyTheHeater) {
  SimApp s;
  s.app.st.dblVsup = 19.0;
  // The simulated instrument needs the same supply as the application, since the heater code is
  // only a ratio to it.
  s.instrument.setSupplyVolts(19.0);
  // An old value is put in the caption so that the "0" checked below shows it was overwritten.
  s.app.ui.frmCom.lblValueVa.caption = "250";
  bool fault = false;
  SetFilament(s.app, 6.3, fault);
  EXPECT_FALSE(fault);
  // The command still has all four fields; those for anode, screen and grid are zero.
  EXPECT_EQ(s.instrument.commands().back(), "40" "0000" "0000" "0000" "0070");
  const auto& f = s.app.ui.frmCom;
  EXPECT_EQ(f.lblValueVa.caption, "0");
  EXPECT_EQ(f.lblIntegerVs.caption, "0");
  EXPECT_EQ(f.lblStringVg.caption, "0000");
  EXPECT_EQ(f.lblValueVf.caption, "6.3");
  EXPECT_EQ(f.lblIntegerVf.caption, "112");
  // the simulated heater follows
  EXPECT_NEAR(s.instrument.outputs().vf, 6.3, 0.1);

  // The fault flag is input as well as output. A call that finds it set sends nothing, so the
  // count stays at the one command from before.
  fault = true;  // nothing goes out after a fault
  SetFilament(s.app, 3.0, fault);
  EXPECT_EQ(s.instrument.commands().size(), 1u);
}

}  // namespace
}  // namespace kelvaro
