// SPDX-License-Identifier: GPL-3.0-or-later
// The instrument object against the in-process simulated instrument: whole
// operations, and each fault of the line coming back as an error value with
// nothing shown.
#include <gtest/gtest.h>

#include "link/result_decoding.h"
#include "link/tracer.h"
#include "sim/sim_serial_port.h"
#include "support/fakes.h"

namespace kelvaro {
namespace {

using sim::Fault;
using sim::FaultKind;

constexpr const char* kNoEcho = "Error, Kelvaro failed to echo character in reasonable time";
constexpr const char* kWrongEcho = "Error, Kelvaro echoed the wrong character";
constexpr const char* kInterrupted = "Error, The result string from the Kelvaro was interrupted";

// The simulated instrument on the virtual clock, with no messages at all:
// whatever the tracer has to say must be in its return values.
struct Bench {
  Bench() : port(instrument, clock) {
    for (int k = 1; k <= 10; ++k) cal.gain(k) = 1;
    cal.intVersion = 2;
    cal.dblV1Ra = cal.dblV1Rs = 18;
    cal.dblV3Ra = cal.dblV3Rs = 10;
  }
  Tracer tracer() { return Tracer(LinkPort{&port, &clock, nullptr, 4, nullptr}); }
  test::VirtualClock clock;
  sim::Instrument instrument;
  sim::SimSerialPort port;
  CalibrationRecord cal;
};

TEST(Tracer, APointIsSetHeatedMeasuredAndEnded) {
  Bench b;
  b.instrument.setSupplyVolts(19.5);
  Tracer t = b.tracer();
  ASSERT_TRUE(t.sendSettings(EncodeSettings(2, 8, 8, 6, 0)).ok());
  const TracerReply ping = t.ping();
  ASSERT_TRUE(ping.ok()) << ping.error;
  ASSERT_EQ(ping.result.size(), 38u);
  const HeaterSource heater{false, 0, 19.5};
  ASSERT_TRUE(t.setHeater(heater, 6.3).ok());
  const TracerReply point = t.measurePoint({b.cal, 19.5, heater}, {250, 100, -1, 6.3});
  ASSERT_TRUE(point.ok()) << point.error;
  EXPECT_NEAR(b.instrument.outputs().va, 250, 0.5);
  EXPECT_NEAR(b.instrument.outputs().vf, 6.3, 0.05);
  ASSERT_TRUE(t.end().ok());
  t.escape();

  EXPECT_EQ(b.port.openedPorts(), std::vector<int>{4});
  const auto& cmds = b.instrument.commands();
  ASSERT_EQ(cmds.size(), 6u);
  EXPECT_EQ(cmds[1], kPingCommand);
  EXPECT_EQ(cmds[2].substr(0, 2), "40");
  EXPECT_EQ(cmds[3].substr(0, 2), "10");
  EXPECT_EQ(cmds[4], kEndCommand);
  EXPECT_EQ(cmds[5], "'");
  // The result is the instrument's reading of those outputs.
  const DecodedResult d = DecodeResult(point.result, b.cal, 19.5, 6, false);
  ASSERT_TRUE(d.ok()) << d.error;
  EXPECT_GT(d.ia, 0);
}

// Each fault hits the ping (the first command) and ends it with the error a
// user would be shown, the result holding what came before the fault.
struct FaultCase {
  const char* name;
  Fault fault;
  const char* error;
  std::size_t resultChars;
  double seconds;  // the time limit that ran out (0: none did)
};

class TracerFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(TracerFault, ComesBackAsAnErrorValue) {
  const FaultCase& c = GetParam();
  Bench b;
  b.instrument.injectFault(c.fault);
  const TracerReply r = b.tracer().ping();
  EXPECT_EQ(r.error, c.error);
  EXPECT_EQ(r.result.size(), c.resultChars);
  EXPECT_NEAR(b.clock.seconds(), c.seconds, 0.01);
  // The ping went out as far as the fault let it.
  ASSERT_EQ(b.instrument.commands().size(), 1u);
  EXPECT_EQ(b.instrument.commands()[0], std::string(kPingCommand).substr(0, b.instrument.commands()[0].size()));
}

INSTANTIATE_TEST_SUITE_P(
    Line, TracerFault,
    ::testing::Values(FaultCase{"SilentMidCommand", {FaultKind::Silence, 0, 5}, kNoEcho, 0, kEchoTimeoutSeconds},
                      FaultCase{"WrongEcho", {FaultKind::WrongEcho, 0, 3}, kWrongEcho, 0, 0},
                      FaultCase{"NoResult", {FaultKind::Silence, 0, 19}, kInterrupted, 0, kResultTimeoutSeconds},
                      FaultCase{"CutResult", {FaultKind::CutResult, 0, 20}, kInterrupted, 20, kResultTimeoutSeconds}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Tracer, RefusalsSendNothing) {
  Bench b;
  b.port.setOpenFails(true);
  const TracerStatus closed = b.tracer().end();
  EXPECT_NE(closed.error.find("could not be opened"), std::string::npos) << closed.error;
  b.port.setOpenFails(false);
  // A heater beyond what the internal supply can give is refused before the line.
  const TracerStatus hot = b.tracer().setHeater({false, 0, 19.5}, 40);
  EXPECT_FALSE(hot.ok());
  // A result asked for on a port never opened is an interrupted one.
  EXPECT_EQ(Tracer(LinkPort{&b.port, &b.clock, nullptr, 4, nullptr}).receive().error, kInterrupted);
  EXPECT_TRUE(b.instrument.commands().empty());
  Tracer none(LinkPort{nullptr, &b.clock, nullptr, 4, nullptr});
  EXPECT_FALSE(none.send(kPingCommand).ok());
}

}  // namespace
}  // namespace kelvaro
