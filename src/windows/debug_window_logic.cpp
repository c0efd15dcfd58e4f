// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/debug_window_logic.h"

#include "common/number_text.h"
#include "measure/instrument_link.h"
#include "windows/measure_controls.h"

namespace kelvaro {
namespace {

void ShowSetpoint(Label& value, Label& integer, Label& hex, double v, int decimals, int code) {
  value.caption = FieldText(Decimals(v, decimals));
  integer.caption = std::to_string(code);
  hex.caption = HexField(code);
}

std::string OneDecimal(double v) { return FieldText(Decimals(v, 1)); }

}  // namespace

FrmComControls& DebugWindowTraffic::form() {
  app_.ui.frmCom.window.loaded = true;
  return app_.ui.frmCom;
}

void DebugWindowTraffic::portNote(const std::string& note) {
  auto& l = form().lblLinkNote;
  if (!l.caption.empty()) return;
  l.caption = note;
  l.visible = true;
}

void DebugWindowTraffic::commandStarted() {
  auto& f = form();
  f.lblStringSend.caption.clear();
  f.lblStringEcho.caption.clear();
  app_.repaint("frmCom");
}

void DebugWindowTraffic::charSent(char c) {
  form().lblStringSend.caption += c;
  app_.repaint("frmCom");
}

void DebugWindowTraffic::charEchoed(char c) {
  form().lblStringEcho.caption += c;
  app_.repaint("frmCom");
}

void DebugWindowTraffic::setpointsEncoded(const Setpoints& volts, const SetpointCodes& codes) {
  auto& f = form();
  ShowSetpoint(f.lblValueVa, f.lblIntegerVa, f.lblStringVa, volts.va, 1, codes.va);
  ShowSetpoint(f.lblValueVs, f.lblIntegerVs, f.lblStringVs, volts.vs, 1, codes.vs);
  ShowSetpoint(f.lblValueVg, f.lblIntegerVg, f.lblStringVg, volts.vg, 2, codes.vg);
  ShowSetpoint(f.lblValueVf, f.lblIntegerVf, f.lblStringVf, volts.vf, 2, codes.vf);
  app_.repaint("frmCom");
}

void DebugWindowTraffic::settingsEncoded(const SettingsFields& fields) {
  auto& f = form();
  f.lblIaGain.caption = fields.ia;
  f.lblIsGain.caption = fields.is;
  f.lblAverage.caption = fields.avg;
  f.lblCompliance.caption = fields.comp;
  app_.repaint("frmCom");
}

void DebugWindowTraffic::resultDecoded(const std::string& result, const DecodedResult& d) {
  auto& f = form();
  f.lblStat.caption = result.substr(0, 2);
  for (int k = 1; k <= 8; ++k) {
    f.lblStr[k].caption = d.fieldText[k];
    f.lblInt[k].caption = std::to_string(d.fieldValue[k]);
  }
  f.lblVal[1].caption = OneDecimal(d.iaSummed);
  f.lblVal[2].caption = OneDecimal(d.iaComp);
  f.lblVal[3].caption = OneDecimal(d.isSummed);
  f.lblVal[4].caption = OneDecimal(d.isComp);
  f.lblVal[5].caption = OneDecimal(d.vaMeas);
  f.lblVal[6].caption = OneDecimal(d.vsMeas);
  f.lblVal[7].caption = OneDecimal(d.vsupMeas);
  f.lblVal[8].caption = OneDecimal(d.vneg);
  f.lblIaRetGainHex.caption = result.substr(34, 2);
  f.lblIsRetGainHex.caption = result.substr(36, 2);
  f.lblIaRetGainDec.caption = std::to_string(d.iaGain);
  f.lblIsRetGainDec.caption = std::to_string(d.isGain);
  f.lblActualAverage.caption = std::to_string(d.averagingFactor);
  app_.repaint("frmCom");
}

void LoadDebugWindow(App& app) {
  auto& f = app.ui.frmCom;
  // The link marks the window loaded when it writes to it; the port list is
  // what tells whether the window's own load has run.
  if (f.window.loaded && !f.cboComNumber.items.empty()) return;
  f.window.loaded = true;
  f.cboComNumber.items.clear();
  for (int n = 1; n <= kComPortCount; ++n) f.cboComNumber.items.push_back("Com Port " + std::to_string(n));
  SelectComPortEntry(app);
}

void SelectComPortEntry(App& app) { app.ui.frmCom.cboComNumber.select(app.st.cal.intCOMport - 1); }

void ShowDebugWindow(App& app) {
  LoadDebugWindow(app);
  auto& w = app.ui.frmCom.window;
  w.visible = true;
  w.topMost = true;
}

void FrmCom_Hide(App& app) { app.ui.frmCom.window.visible = false; }

void CboComNumber_Click(App& app) {
  auto& c = app.ui.frmCom.cboComNumber;
  if (c.listIndex >= 0 && c.listIndex < kComPortCount)
    app.st.cal.intCOMport = c.listIndex + 1;
  else
    SelectComPortEntry(app);
}

void CmdCloseCom_Click(App& app) { CloseLink(app); }

void CmdEsc_Click(App& app) {
  SndEsc(app);
  app.st.intMeasStat = kIdle;
  CommandUpdate(app);
}

void CmdPing_Click(App& app) {
  if (InMeasurementLoop(app)) {
    app.warn("A measurement is running; ping the Kelvaro when it has ended or been aborted.");
    return;
  }
  DoPing(app);
}

}  // namespace kelvaro
