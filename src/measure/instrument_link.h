// SPDX-License-Identifier: GPL-3.0-or-later
// The link's operations on the running program: the port, clock, messages and
// traffic view from its services, the calibration, supply and heater source
// from its state, and the chosen ranges, averaging and compliance from its
// InstrumentSettings. The encoding, decoding and echo protocol themselves
// are in link/ and take plain values.
#pragma once
#include <string>

#include "link/command_strings.h"
#include "link/result_decoding.h"
#include "link/serial_link.h"
#include "shell/measurement_session.h"

namespace kelvaro {

LinkPort LinkOf(MeasurementSession& s);
HeaterSource HeaterSourceOf(const MeasurementSession& s);

void SndString(MeasurementSession& s, const std::string& cmd, bool& blnFault);
void RecString(MeasurementSession& s, std::string& result, bool& blnFault);
void SndEsc(MeasurementSession& s);
bool OpenLink(MeasurementSession& s, bool& blnFault);
void CloseLink(MeasurementSession& s);

// Builds the "10" or "20" command for row `row` of the point store and shows
// its set-points and codes. A set-point the encoders refuse is warned about,
// sets blnFault and leaves `cmd` empty. Nothing happens when blnFault is true
// on entry.
void ComposeMeasString(MeasurementSession& s, int row, std::string& cmd, const std::string& code, bool& blnFault);
// Builds the "00" settings command from the chosen list entries and sends it.
void SndSettings(MeasurementSession& s, bool& blnFault);
// Builds the "40" command for a heater voltage and sends it.
void SetFilament(MeasurementSession& s, double volts, bool& blnFault);

// Decodes `result` into row `row` of the point store (Ia, Is, compliance
// flag, and with "Voltage Corr." ticked the measured Va and Vs) and takes it
// in as ApplyResult does. Nothing happens when blnFault is true on entry. A
// result that cannot be used is reported with one warning and sets blnFault;
// nothing is stored then.
void DeComposeString(MeasurementSession& s, int row, const std::string& result, bool& blnFault);
// Decodes a result that belongs to no point (the ping's): the measured supply,
// the compliance flag and the traffic view, no row of the store.
void DecodeReading(MeasurementSession& s, const std::string& result, bool& blnFault);

}  // namespace kelvaro
