// SPDX-License-Identifier: GPL-3.0-or-later
#include "calib/calibration_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/fakes.h"

namespace kelvaro {
namespace {

const char* kNewFile =
    " 1000         'Va Gain\r\n"
    " 1000         'Vs Gain\r\n"
    " 1000         'Ia Gain\r\n"
    " 1000         'Is Gain\r\n"
    " 1000         'Vsupp\r\n"
    " 1000         'Vgrid Gain (40V)\r\n"
    " 1000         'Vsat\r\n"
    " 1000         'Vgrid Gain (4V)\r\n"
    " 1000         'spare\r\n"
    " 1000         'spare\r\n"
    "-1            'COM port number (negative because this is an extended file\r\n"
    " 2            'version number\r\n"
    " 1            'minus one is end file plus one is extended file\r\n"
    " 0            'Version one anode current sense resistor\r\n"
    " 0            'Version one screen current sense resistor\r\n"
    " 4700         'Version two anode current sense resistor\r\n"
    " 4700         'Version two screen current sense resistor\r\n"
    " 0            'Version three anode current sense resistor\r\n"
    " 0            'Version three screen current sense resistor\r\n"
    " 0            'save 1\r\n"
    " 0            'save 2\r\n"
    " 0            'save 3\r\n"
    " 0            'save 4\r\n"
    " 0            'save 5\r\n"
    " 0            'save 6\r\n"
    " 0            'save 7\r\n"
    " 0            'save 8\r\n"
    " 0            'save 9\r\n"
    " 0            'save 10\r\n"
    "-1            '-1 is the end of file\r\n";

void Write(const std::filesystem::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

TEST(CalibrationFile, MissingFileIsCreatedExactlyOnce) {
  test::TestApp t;
  ProcessCalFile(t.app, "Kelvaro_6p1.cal");
  EXPECT_EQ(test::ReadFile(t.dir.path() / "Kelvaro_6p1.cal"), kNewFile);
  ASSERT_EQ(t.msg.shown.size(), 1u);
  EXPECT_EQ(t.msg.shown[0].text, "A new calibration file has been created");
  EXPECT_EQ(t.msg.shown[0].icon, MsgIcon::None);
  EXPECT_EQ(t.msg.shown[0].caption, "Kelvaro_3r11");

  test::TestApp second;
  second.app.workDir = t.dir.path();
  ProcessCalFile(second.app, "Kelvaro_6p1.cal");
  EXPECT_TRUE(second.msg.shown.empty());
  EXPECT_DOUBLE_EQ(second.app.st.cal.dblCalVar1, 1.0);
  EXPECT_DOUBLE_EQ(second.app.st.cal.dblV2Ra, 4.7);
}

TEST(CalibrationFile, RoundTripWithTiesToEvenAndWideResistors) {
  test::TempDir dir;
  CalibrationRecord c;
  for (int k = 1; k <= 10; ++k) c.gain(k) = 1.0;
  c.dblCalVar2 = 0.9;
  c.dblCalVar3 = 1.0025;  // 1002.5 thousandths: the even neighbour 1002
  c.intCOMport = 3;
  c.intVersion = 1;
  c.dblV1Ra = 18;
  c.dblV2Ra = 1000;  // beyond the old 16-bit field, must read back unchanged
  c.dblV3Rs = 123.456;
  std::string err;
  ASSERT_TRUE(SaveCalFile(c, dir.path() / "c.cal", err));
  std::string text = test::ReadFile(dir.path() / "c.cal");
  EXPECT_NE(text.find(" 900          'Vs Gain\r\n"), std::string::npos);
  EXPECT_NE(text.find(" 1002         'Ia Gain\r\n"), std::string::npos);
  EXPECT_NE(text.find("-3            'COM port"), std::string::npos);

  CalibrationRecord r;
  std::string problem;
  ASSERT_TRUE(LoadCalFile(r, dir.path() / "c.cal", problem)) << problem;
  EXPECT_DOUBLE_EQ(r.dblCalVar2, 0.9);
  EXPECT_DOUBLE_EQ(r.dblCalVar3, 1.002);
  EXPECT_EQ(r.intCOMport, 3);
  EXPECT_EQ(r.intVersion, 1);
  EXPECT_DOUBLE_EQ(r.dblV1Ra, 18);
  EXPECT_DOUBLE_EQ(r.dblV2Ra, 1000);
  EXPECT_DOUBLE_EQ(r.dblV3Rs, 123.456);
}

TEST(CalibrationFile, OlderLayoutKeepsVersionAndResistors) {
  test::TempDir dir;
  std::string s;
  for (int i = 0; i < 10; ++i) s += " 1001         'gain\r\n";
  s += " 3            'port\r\n-1            'end\r\n 7   garbage after the end is never read\r\n";
  Write(dir.path() / "old.cal", s);
  CalibrationRecord r;
  std::string problem;
  ASSERT_TRUE(LoadCalFile(r, dir.path() / "old.cal", problem)) << problem;
  EXPECT_EQ(r.intCOMport, 3);
  EXPECT_EQ(r.intVersion, 2);
  EXPECT_DOUBLE_EQ(r.dblV2Ra, 4.7);
  EXPECT_DOUBLE_EQ(r.dblCalVar10, 1.001);
}

TEST(CalibrationFile, EditedCommentsAndEndLineDoNotMatter) {
  test::TempDir dir;
  std::string s = kNewFile;
  s.replace(s.find("'Va Gain"), 8, "my own note");
  s.replace(s.rfind("-1  "), 2, "77");
  Write(dir.path() / "c.cal", s);
  CalibrationRecord r;
  std::string problem;
  EXPECT_TRUE(LoadCalFile(r, dir.path() / "c.cal", problem)) << problem;
  EXPECT_DOUBLE_EQ(r.dblCalVar1, 1.0);
}

struct DamagedCase {
  const char* what;
  std::function<std::string(std::string)> damage;
  const char* where;  // how the warning names the damaged line
  int portAfter;
  int versionAfter;
  double gain3After;
  double v2RaAfter;
};

// A damaged line, or a value the calibration window would never hold, ends
// the reading there: what came before stays, the rest keeps its start value
// (gains 1, as in a new file), and one warning names the file and the line.
TEST(CalibrationFile, DamagedFilesKeepWhatWasReadAndWarnOnce) {
  auto cut = [](int lines) {
    return [lines](std::string s) {
      std::size_t p = 0;
      for (int i = 0; i < lines; ++i) p = s.find("\r\n", p) + 2;
      return s.substr(0, p);
    };
  };
  auto setLine = [](int line, std::string text) {
    return [line, text](std::string s) {
      std::size_t p = 0;
      for (int i = 1; i < line; ++i) p = s.find("\r\n", p) + 2;
      std::size_t e = s.find("\r\n", p);
      return s.substr(0, p) + text + s.substr(e);
    };
  };
  std::string base = kNewFile;
  base = setLine(11, "-4            'port")(base);
  base = setLine(12, " 1            'version")(base);
  base = setLine(3, " 1010         'Ia Gain")(base);
  base = setLine(14, " 18000        'Version one anode current sense resistor")(base);
  const DamagedCase cases[] = {
      {"cut after two gains", cut(2), "ends at line 2", 1, 2, 1.0, 4.7},
      {"cut inside the resistors", cut(15), "ends at line 15", 4, 1, 1.01, 4.7},
      {"no number on the version line", setLine(12, "   'version"), "line 12", 4, 2, 1.01, 4.7},
      {"port 11", setLine(11, "-11          'port"), "line 11", 1, 2, 1.01, 4.7},
      {"smallest 32-bit port", setLine(11, "-2147483648  'port"), "line 11", 1, 2, 1.01, 4.7},
      {"version 7", setLine(12, " 7            'version"), "line 12", 4, 2, 1.01, 4.7},
      {"gain 0", setLine(3, " 0            'Ia Gain"), "line 3", 1, 2, 1.0, 4.7},
      {"huge gain", setLine(3, " 32767        'Ia Gain"), "line 3", 1, 2, 1.0, 4.7},
      {"negative gain", setLine(3, "-1000         'Ia Gain"), "line 3", 1, 2, 1.0, 4.7},
      {"gain just below the band", setLine(3, " 799          'Ia Gain"), "line 3", 1, 2, 1.0, 4.7},
      {"spare gain out of the band", setLine(10, " 5000         'spare"), "line 10", 1, 2, 1.01, 4.7},
      {"resistor above 1000 ohm", setLine(16, " 1000001      'Version two anode"), "line 16", 4, 1, 1.01, 4.7},
      {"negative resistor", setLine(15, "-1            'Version one screen"), "line 15", 4, 1, 1.01, 4.7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestApp t;
    Write(t.dir.path() / "Kelvaro_6p1.cal", c.damage(base));
    ProcessCalFile(t.app, "Kelvaro_6p1.cal");
    const auto& cal = t.app.st.cal;
    EXPECT_EQ(cal.intCOMport, c.portAfter);
    EXPECT_EQ(cal.intVersion, c.versionAfter);
    EXPECT_DOUBLE_EQ(cal.dblCalVar1, 1.0);
    EXPECT_DOUBLE_EQ(cal.dblCalVar3, c.gain3After);
    for (int k = 4; k <= 10; ++k) EXPECT_GT(cal.gain(k), 0.5) << "gain " << k << " is never left at 0";
    EXPECT_DOUBLE_EQ(cal.dblV2Ra, c.v2RaAfter);
    ASSERT_EQ(t.msg.shown.size(), 1u);
    EXPECT_EQ(t.msg.shown[0].icon, MsgIcon::Exclamation);
    EXPECT_NE(t.msg.shown[0].text.find("Kelvaro_6p1.cal"), std::string::npos) << t.msg.shown[0].text;
    EXPECT_NE(t.msg.shown[0].text.find(c.where), std::string::npos) << t.msg.shown[0].text;
  }
}

// The ends of the accepted ranges: the gain band 0.8 to 1.25 (the sliders'
// 0.9 to 1.1 and room around it), resistors 0 to 1000 ohm as the window takes them.
TEST(CalibrationFile, ValuesAtTheEndsOfTheirRangesLoad) {
  test::TempDir dir;
  std::string s = kNewFile;
  s.replace(s.find(" 1000         'Va Gain"), 5, " 800 ");
  s.replace(s.find(" 1000         'Vs Gain"), 5, " 1250");
  s.replace(s.find(" 0            'Version one anode"), 8, " 1000000");
  Write(dir.path() / "c.cal", s);
  CalibrationRecord r;
  std::string problem;
  ASSERT_TRUE(LoadCalFile(r, dir.path() / "c.cal", problem)) << problem;
  EXPECT_DOUBLE_EQ(r.dblCalVar1, 0.8);
  EXPECT_DOUBLE_EQ(r.dblCalVar2, 1.25);
  EXPECT_DOUBLE_EQ(r.dblV1Ra, 1000);
  EXPECT_DOUBLE_EQ(r.dblV1Rs, 0);
}

// A file far larger than any calibration file is refused before it is read.
TEST(CalibrationFile, OversizedFileIsRefusedWhole) {
  test::TestApp t;
  std::string s = kNewFile;
  s.replace(s.find(" 1000         'Va Gain"), 5, " 1100");
  s += std::string(kCalFileMaxBytes, ' ');
  Write(t.dir.path() / "Kelvaro_6p1.cal", s);
  ProcessCalFile(t.app, "Kelvaro_6p1.cal");
  ASSERT_EQ(t.msg.shown.size(), 1u);
  EXPECT_NE(t.msg.shown[0].text.find("could not be read: it is larger than 64 kB"), std::string::npos)
      << t.msg.shown[0].text;
  EXPECT_DOUBLE_EQ(t.app.st.cal.dblCalVar1, 1.0) << "nothing of it is taken";
}

TEST(CalibrationFile, UnwritableFolderWarnsAndLeavesOldFile) {
  test::TestApp t;
  t.app.workDir = t.dir.path() / "does-not-exist";
  ProcessCalFile(t.app, "Kelvaro_6p1.cal");
  ASSERT_EQ(t.msg.shown.size(), 1u);
  EXPECT_EQ(t.msg.shown[0].icon, MsgIcon::Exclamation);
  EXPECT_DOUBLE_EQ(t.app.st.cal.dblCalVar1, 1.0);  // runs on with default gains
}

}  // namespace
}  // namespace kelvaro
