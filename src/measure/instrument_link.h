// SPDX-License-Identifier: GPL-3.0-or-later
// The link's operations on the running program: the port, clock, messages and
// traffic view from its services, the calibration, supply and heater source
// from its state, and the chosen ranges, averaging and compliance from the
// main window's lists. The encoding, decoding and echo protocol themselves
// are in link/ and take plain values.
#pragma once
#include <string>

#include "link/command_strings.h"
#include "link/result_decoding.h"
#include "link/serial_link.h"
#include "shell/app.h"

namespace kelvaro {

LinkPort LinkOf(App& app);
HeaterSource HeaterSourceOf(const App& app);

void SndString(App& app, const std::string& cmd, bool& blnFault);
void RecString(App& app, std::string& result, bool& blnFault);
void SndEsc(App& app);
bool OpenLink(App& app, bool& blnFault);
void CloseLink(App& app);

// Builds the "10" or "20" command for row `row` of the point store and shows
// its set-points and codes. A set-point the encoders refuse is warned about,
// sets blnFault and leaves `cmd` empty. Nothing happens when blnFault is true
// on entry.
void ComposeMeasString(App& app, int row, std::string& cmd, const std::string& code, bool& blnFault);
// Builds the "00" settings command from the main window's lists and sends it.
void SndSettings(App& app, bool& blnFault);
// Builds the "40" command for a heater voltage and sends it.
void SetFilament(App& app, double volts, bool& blnFault);

// Decodes `result` into row `row` of the point store (Ia, Is, compliance
// flag, and with "Voltage Corr." ticked the measured Va and Vs) and takes it
// in as ApplyResult does. Nothing happens when blnFault is true on entry. A
// result that cannot be used is reported with one warning and sets blnFault;
// nothing is stored then.
void DeComposeString(App& app, int row, const std::string& result, bool& blnFault);
// Decodes a result that belongs to no point (the ping's): the measured supply,
// the compliance flag and the traffic view, no row of the store.
void DecodeReading(App& app, const std::string& result, bool& blnFault);

}  // namespace kelvaro
