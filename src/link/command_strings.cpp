// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/command_strings.h"

#include <cmath>
#include <cstdio>

#include "common/number_text.h"
#include "link/serial_link.h"

namespace kelvaro {
namespace {

constexpr int kMaxCode = 32767;

// "Int" of a conversion formula, kept inside the field. The set-up limits keep
// real set-points far below this; the clamp only guards odd calibrations.
int ClampCode(double v) {
  if (std::isnan(v)) return 0;
  double f = std::floor(v);
  if (f < 0) return 0;
  if (f > kMaxCode) return kMaxCode;
  return static_cast<int>(f);
}

std::string Hex2(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X", v & 0xFF);
  return buf;
}

FrmComControls& DebugForm(App& app) {
  app.ui.frmCom.window.loaded = true;
  return app.ui.frmCom;
}

void ShowSetpoint(Label& value, Label& integer, Label& hex, double v, int decimals, int code) {
  value.caption = FieldText(Decimals(v, decimals));
  integer.caption = std::to_string(code);
  hex.caption = HexField(code);
}

// Selected entry of a list, or `fallback` when the entry is outside 0..max.
int ListIndex(const ComboBox& c, int max, int fallback) {
  return c.listIndex >= 0 && c.listIndex <= max ? c.listIndex : fallback;
}

}  // namespace

DividerResistors SetpointDivider(int version) {
  if (version == 1) return {470000, 6800};
  if (version == 2) return {1000000, 4700};
  return {75000, 5230};
}

int AnodeCode(const App& app, double va) {
  auto d = SetpointDivider(app.st.cal.intVersion);
  return ClampCode(d.rbot / (d.rbot + d.rtop) * (1024.0 / 5.0) * (va + app.st.dblVsup) * app.st.cal.dblCalVar1);
}

int ScreenCode(const App& app, double vs) {
  auto d = SetpointDivider(app.st.cal.intVersion);
  return ClampCode(d.rbot / (d.rbot + d.rtop) * (1024.0 / 5.0) * (vs + app.st.dblVsup) * app.st.cal.dblCalVar2);
}

int GridCode(const App& app, double vg) {
  // 100 V of either sign is full scale; bit 15 carries the polarity.
  int m = ClampCode(std::abs(vg) / 100.0 * 32767.0 * app.st.cal.dblCalVar6);
  return vg > 0.000001 ? m + 32768 : m;
}

int HeaterCode(const App& app, double vf) {
  // The heater is driven by pulse width from its supply, so the code follows
  // the power, the square of the voltage.
  double vref = app.ui.Form1.chkExtVheat.value ? app.st.meas.dblExtVheat : app.st.dblVsup;
  if (!(vref > 0)) return 0;
  return ClampCode(vf * vf * 1024.0 / (vref * vref));
}

std::string HexField(int code) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(code) & 0xFFFFu);
  return buf;
}

std::string ComplianceCode(int version, int index) {
  static const char* const k12[] = {"8F", "8C", "AD", "AB", "84", "81", "A4", "A2", "00"};
  static const char* const k3[] = {"8F", "85", "A7", "A5", "A2", "A1", "00"};
  if (version == 1 || version == 2) return index >= 0 && index <= 8 ? k12[index] : k12[0];
  return index >= 0 && index <= 6 ? k3[index] : k3[0];
}

void ComposeMeasString(App& app, int row, std::string& cmd, const std::string& code) {
  const auto& mx = app.st.mx;
  double va = mx(row, 6), vs = mx(row, 5), vg = mx(row, 4), vf = mx(row, 3);
  int ca = AnodeCode(app, va), cs = ScreenCode(app, vs), cg = GridCode(app, vg), ch = HeaterCode(app, vf);
  auto& f = DebugForm(app);
  ShowSetpoint(f.lblValueVa, f.lblIntegerVa, f.lblStringVa, va, 1, ca);
  ShowSetpoint(f.lblValueVs, f.lblIntegerVs, f.lblStringVs, vs, 1, cs);
  ShowSetpoint(f.lblValueVg, f.lblIntegerVg, f.lblStringVg, vg, 2, cg);
  ShowSetpoint(f.lblValueVf, f.lblIntegerVf, f.lblStringVf, vf, 2, ch);
  app.repaint("frmCom");
  cmd = code + HexField(ca) + HexField(cs) + HexField(cg) + HexField(ch);
}

void SetFilament(App& app, double volts, bool& blnFault) {
  auto& f = DebugForm(app);
  ShowSetpoint(f.lblValueVa, f.lblIntegerVa, f.lblStringVa, 0, 1, 0);
  ShowSetpoint(f.lblValueVs, f.lblIntegerVs, f.lblStringVs, 0, 1, 0);
  ShowSetpoint(f.lblValueVg, f.lblIntegerVg, f.lblStringVg, 0, 2, 0);
  int ch = HeaterCode(app, volts);
  ShowSetpoint(f.lblValueVf, f.lblIntegerVf, f.lblStringVf, volts, 2, ch);
  app.repaint("frmCom");
  SndString(app, "40" "0000" "0000" "0000" + HexField(ch), blnFault);
}

void SndSettings(App& app, bool& blnFault) {
  const auto& m = app.ui.Form1;
  // An empty selection cannot come from the lists; it falls back to letting
  // the instrument choose, and to the highest current limit.
  std::string ia = Hex2(ListIndex(m.cboIaRange, 8, 8));
  std::string is = Hex2(ListIndex(m.cboIsRange, 8, 8));
  std::string avg = Hex2(1 << ListIndex(m.cboAverage, 6, 6));
  std::string comp = ComplianceCode(app.st.cal.intVersion, m.cboCompliance.listIndex);
  auto& f = DebugForm(app);
  f.lblIaGain.caption = ia;
  f.lblIsGain.caption = is;
  f.lblAverage.caption = avg;
  f.lblCompliance.caption = comp;
  app.repaint("frmCom");
  SndString(app, "00" "0000" "0000" + comp + avg + is + ia, blnFault);
}

}  // namespace kelvaro
