// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/instrument_link.h"

namespace kelvaro {
namespace {

// Decodes with the program's choices; false (after the warning) when the
// result cannot be used. A usable result sets the measured supply and the
// compliance flag and goes to the traffic view.
bool DecodeAndTakeIn(MeasurementSession& app, const std::string& result, DecodedResult& d) {
  d = DecodeResult(result, app.st.cal, app.st.dblVsup, app.st.instrument.average, app.st.instrument.voltageCorrection);
  if (!d.ok()) {
    app.warn(d.error);
    return false;
  }
  if (d.compliance) app.st.blnCompliance = true;
  app.st.dblVsupMeas = d.vsupMeas;
  if (app.sv.traffic) app.sv.traffic->resultDecoded(result, d);
  return true;
}

}  // namespace

LinkPort LinkOf(MeasurementSession& app) {
  return {app.sv.serial, app.sv.clock, app.sv.msg, app.st.cal.intCOMport, app.sv.traffic, app.sv.pump, &app.linkAhead};
}

HeaterSource HeaterSourceOf(const MeasurementSession& app) {
  return {app.st.instrument.extHeater, app.st.meas.dblExtVheat, app.st.dblVsup};
}

void SndString(MeasurementSession& app, const std::string& cmd, bool& blnFault) { SndString(LinkOf(app), cmd, blnFault); }
void RecString(MeasurementSession& app, std::string& result, bool& blnFault) { RecString(LinkOf(app), result, blnFault); }
void SndEsc(MeasurementSession& app) { SndEsc(LinkOf(app)); }
bool OpenLink(MeasurementSession& app, bool& blnFault) { return OpenLink(LinkOf(app), blnFault); }
void CloseLink(MeasurementSession& app) { CloseLink(LinkOf(app)); }

void ComposeMeasString(MeasurementSession& app, int row, std::string& cmd, const std::string& code, bool& blnFault) {
  cmd.clear();
  if (blnFault) return;
  const auto& mx = app.st.mx;
  const Setpoints volts{mx(row, 6), mx(row, 5), mx(row, 4), mx(row, 3)};
  SetpointCodes codes;
  std::string error;
  if (!EncodeMeasCommand({app.st.cal, app.st.dblVsup, HeaterSourceOf(app)}, code, volts, codes, cmd, error)) {
    app.warn(error);
    blnFault = true;
    return;
  }
  if (app.sv.traffic) app.sv.traffic->setpointsEncoded(volts, codes);
}

void SetFilament(MeasurementSession& app, double volts, bool& blnFault) {
  SetpointCodes codes;
  std::string cmd, error;
  if (!EncodeFilamentCommand(HeaterSourceOf(app), volts, codes, cmd, error)) {
    if (!blnFault) app.warn(error);
    blnFault = true;
    return;
  }
  if (app.sv.traffic) app.sv.traffic->setpointsEncoded({0, 0, 0, volts}, codes);
  SndString(app, cmd, blnFault);
}

void SndSettings(MeasurementSession& app, bool& blnFault) {
  const InstrumentSettings& m = app.st.instrument;
  const SettingsFields fields = EncodeSettings(app.st.cal.intVersion, m.iaRange, m.isRange, m.average, m.compliance);
  if (app.sv.traffic) app.sv.traffic->settingsEncoded(fields);
  SndString(app, fields.command(), blnFault);
}

void DeComposeString(MeasurementSession& app, int row, const std::string& result, bool& blnFault) {
  if (blnFault) return;
  DecodedResult d;
  if (!DecodeAndTakeIn(app, result, d)) {
    blnFault = true;
    return;
  }
  auto& mx = app.st.mx;
  mx(row, 7) = d.compliance ? -1 : 1;
  mx(row, 1) = d.ia;
  mx(row, 2) = d.is;
  if (d.corrected) {
    mx(row, 6) = d.va;
    mx(row, 5) = d.vs;
  }
}

void DecodeReading(MeasurementSession& app, const std::string& result, bool& blnFault) {
  if (blnFault) return;
  DecodedResult d;
  if (!DecodeAndTakeIn(app, result, d)) blnFault = true;
}

}  // namespace kelvaro
