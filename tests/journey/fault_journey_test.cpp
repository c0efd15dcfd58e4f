// SPDX-License-Identifier: GPL-3.0-or-later
// Every fault the instrument link can meet, once in the middle of a sweep and
// once in the middle of a quick test: the link's message, then the call to
// fix the connection, the program back at rest with the port closed, the
// files on disk untouched, and the next heater-on working again.
#include <gtest/gtest.h>

#include "fault_journey.h"
#include "sim/instrument.h"
#include "support/fakes.h"

namespace kelvaro::journey {
namespace {

constexpr const char* kFix = "Fix Connection with Kelvaro and Restart Measurement";

struct FaultCase {
  const char* name;
  sim::FaultKind kind;
  int at;
  const char* message;  // the link's message, or its start
};

const FaultCase kCases[] = {
    {"Silence", sim::FaultKind::Silence, 5, "Error, Kelvaro failed to echo character in reasonable time"},
    {"WrongEcho", sim::FaultKind::WrongEcho, 7, "Error, Kelvaro echoed the wrong character"},
    {"CutResult", sim::FaultKind::CutResult, 20, "Error, The result string from the Kelvaro was interrupted"},
    {"BadHex", sim::FaultKind::BadHex, 9, "Error, The result string from the Kelvaro is invalid: "},
    {"BadGainIndex", sim::FaultKind::BadGainIndex, 1, "Error, The result string from the Kelvaro is invalid: "},
};

enum class Where { Sweep, QuickTest };

void RunFaultCase(const FaultCase& fc, Where where) {
  SCOPED_TRACE(std::string(fc.name) + (where == Where::Sweep ? " mid-sweep" : " mid-quick-test"));
  Rig j;
  j.start();
  SmallFamily(j, 4);
  const fs::path setup = j.file("before.kvs");
  j.dialog.paths.push_back(setup.string());
  j.click("cmdSaveSetup");
  const std::string calBytes = test::ReadFile(j.file("Kelvaro_6p1.cal"));
  const std::string setupBytes = test::ReadFile(setup);
  ASSERT_FALSE(calBytes.empty());
  ASSERT_FALSE(setupBytes.empty());
  QWidget* qt = where == Where::QuickTest ? TriodeReady(j) : nullptr;
  HeaterOn(j);
  j.msg.clear();

  // The settings command comes first, then the points: hit the fourth point.
  const int hit = int(j.instrument.commands().size()) + 4;
  j.instrument.injectFault({fc.kind, hit, fc.at});
  if (qt)
    j.click(qt, "cmdTest");
  else
    j.click("cmdMeasStart");

  auto shown = j.msg.texts();
  ASSERT_EQ(shown.size(), 2u) << (shown.empty() ? "" : shown[0]);
  EXPECT_EQ(shown[0].rfind(fc.message, 0), 0u) << shown[0];
  EXPECT_EQ(shown[1], kFix);
  for (const auto& m : j.msg.shown) EXPECT_EQ(m.icon, MsgIcon::Exclamation) << m.text;
  EXPECT_EQ(int(j.instrument.commands().size()), hit + 1) << "nothing is sent after the fault";
  EXPECT_EQ(j.app().st.intMeasStat, kIdle);
  EXPECT_EQ(j.buttonText("cmdMeasStart"), "Heater on!");
  EXPECT_FALSE(j.find("cmdMeasStart")->isHidden());
  if (qt) {
    EXPECT_EQ(qt::WithoutMnemonic(j.in<QPushButton>(qt, "cmdTest")->text()), "Test");
  }
  EXPECT_FALSE(j.port.isOpen());
  EXPECT_EQ(test::ReadFile(j.file("Kelvaro_6p1.cal")), calBytes);
  EXPECT_EQ(test::ReadFile(setup), setupBytes);

  // Once the connection is fixed, the user starts again from the heater.
  j.instrument.clearFaults();
  j.msg.clear();
  HeaterOn(j);
  j.click("cmdMeasStart");
  EXPECT_TRUE(j.msg.shown.empty()) << j.msg.shown[0].text;
  EXPECT_EQ(j.app().st.intMeasStat, kReady);
  EXPECT_GT(std::lround(j.app().st.mx(9, 0)), 0) << "the whole family is measured";
}

TEST(FaultJourney, EachLinkFaultMidSweep) {
  for (const auto& fc : kCases) RunFaultCase(fc, Where::Sweep);
}

TEST(FaultJourney, EachLinkFaultMidQuickTest) {
  for (const auto& fc : kCases) RunFaultCase(fc, Where::QuickTest);
}

}  // namespace
}  // namespace kelvaro::journey
