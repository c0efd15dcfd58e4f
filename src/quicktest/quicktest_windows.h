// SPDX-License-Identifier: GPL-3.0-or-later
// Controls of the two quick-test windows with their design-time captions:
// plain data, which the windows layer fills (windows/quicktest_window_logic).
// The value labels read "- - -" until a result is shown in them; the boxes
// are filled from QuickTestSettings when the window loads (UpdateFields).
#pragma once
#include <string>

#include "quicktest/quicktest_analysis.h"
#include "quicktest/quicktest_grading.h"
#include "shell/controls.h"

namespace kelvaro {

// Bars of the current percentages run from 0 to 150 %.
inline ProgressBar QTBar() {
  ProgressBar b;
  b.min = 0;
  b.max = 150;
  return b;
}

struct FrmQTtriodeControls {
  WindowState window{"Quick Test triode"};

  // The steps in volts live only in the window (not in the set-up file).
  double dblVa1Step = 0, dblVa2Step = 0, dblVgStep = 0;

  // "Settings"
  TextBox txtVa1, txtVa1Proc, txtVa1Step;
  TextBox txtVa2, txtVa2Proc, txtVa2Step;
  TextBox txtVg, txtVgProc, txtVgStep;
  Label lblVa1{{}, kQTNoValue}, lblVa2{{}, kQTNoValue};
  Button cmdTest{{}, "Test"};
  CheckBox chkTriode{{}, "triode", true};
  CheckBox chkPentode{{}, "pentode"};
  Button cmdReport{{}, "Report"};
  CheckBox chkAppend{{}, "Append"};
  TextBox txtTitle;

  // "Derivatives"
  Label lblVa1Ia1{{}, kQTNoValue}, lblVa1Ia1ohm{{}, "(kohm)"}, lblRa1Proc{{}, kQTNoValue};
  Label lblVa2Ia2{{}, kQTNoValue}, lblVa2Ia2ohm{{}, "(kohm)"}, lblRa2Proc{{}, kQTNoValue};
  Label lblIa1Vg{{}, kQTNoValue}, lblIa1VgmA{{}, "(mA/V)"}, lblGm1Proc{{}, kQTNoValue};
  Label lblIa2Vg{{}, kQTNoValue}, lblIa2VgmA{{}, "(mA/V)"}, lblGm2Proc{{}, kQTNoValue};
  Label lblMu1{{}, kQTNoValue}, lblMu1Proc{{}, kQTNoValue};
  Label lblMu2{{}, kQTNoValue}, lblMu2Proc{{}, kQTNoValue};
  TextBox txtRaNom, txtGmNom, txtMuNom;

  // "Currents"
  Label lblIa1{{}, kQTNoValue}, lblIa1Proc{{}, kQTNoValue};
  Label lblIa2{{}, kQTNoValue}, lblIa2Proc{{}, kQTNoValue};
  TextBox txtIa1Nom, txtIa2Nom;
  ProgressBar ProgressBar1 = QTBar(), ProgressBar2 = QTBar();

  // The verdict: "PASS" or "FAIL" beside each graded figure and for the
  // tube, the tolerances in % of nominal, and what was graded.
  Label lblIa1Pass, lblIa2Pass, lblRa1Pass, lblRa2Pass, lblGm1Pass, lblGm2Pass, lblMu1Pass, lblMu2Pass;
  Label lblVerdict{{}, kQTNoValue};
  TextBox txtIaTol, txtRaTol, txtGmTol, txtMuTol;
  QTTolerances tol;
  // The figures the labels show, as the engine's analysis returned them.
  QuickTestResult result;
  // The tube the window shows: its type (the preset chosen) and its label
  // (once saved to or opened from the library, or given by the lot test).
  std::string strType, strLabel;

  template <class V>
  void visit(V&& v) {
    v("txtVa1", txtVa1); v("txtVa1Proc", txtVa1Proc); v("txtVa1Step", txtVa1Step);
    v("txtVa2", txtVa2); v("txtVa2Proc", txtVa2Proc); v("txtVa2Step", txtVa2Step);
    v("txtVg", txtVg); v("txtVgProc", txtVgProc); v("txtVgStep", txtVgStep);
    v("lblVa1", lblVa1); v("lblVa2", lblVa2);
    v("cmdTest", cmdTest); v("chkTriode", chkTriode); v("chkPentode", chkPentode);
    v("cmdReport", cmdReport); v("chkAppend", chkAppend); v("txtTitle", txtTitle);
    v("lblVa1Ia1", lblVa1Ia1); v("lblVa1Ia1ohm", lblVa1Ia1ohm); v("lblRa1Proc", lblRa1Proc);
    v("lblVa2Ia2", lblVa2Ia2); v("lblVa2Ia2ohm", lblVa2Ia2ohm); v("lblRa2Proc", lblRa2Proc);
    v("lblIa1Vg", lblIa1Vg); v("lblIa1VgmA", lblIa1VgmA); v("lblGm1Proc", lblGm1Proc);
    v("lblIa2Vg", lblIa2Vg); v("lblIa2VgmA", lblIa2VgmA); v("lblGm2Proc", lblGm2Proc);
    v("lblMu1", lblMu1); v("lblMu1Proc", lblMu1Proc); v("lblMu2", lblMu2); v("lblMu2Proc", lblMu2Proc);
    v("txtRaNom", txtRaNom); v("txtGmNom", txtGmNom); v("txtMuNom", txtMuNom);
    v("lblIa1", lblIa1); v("lblIa1Proc", lblIa1Proc); v("lblIa2", lblIa2); v("lblIa2Proc", lblIa2Proc);
    v("txtIa1Nom", txtIa1Nom); v("txtIa2Nom", txtIa2Nom);
    v("ProgressBar1", ProgressBar1); v("ProgressBar2", ProgressBar2);
    v("lblIa1Pass", lblIa1Pass); v("lblIa2Pass", lblIa2Pass); v("lblRa1Pass", lblRa1Pass);
    v("lblRa2Pass", lblRa2Pass); v("lblGm1Pass", lblGm1Pass); v("lblGm2Pass", lblGm2Pass);
    v("lblMu1Pass", lblMu1Pass); v("lblMu2Pass", lblMu2Pass); v("lblVerdict", lblVerdict);
    v("txtIaTol", txtIaTol); v("txtRaTol", txtRaTol); v("txtGmTol", txtGmTol); v("txtMuTol", txtMuTol);
  }
};

struct FrmQTpentodeControls {
  WindowState window{"Quick Test pentode"};

  double dblVaStep = 0, dblVsStep = 0, dblVgStep = 0;

  // "Settings"
  TextBox txtVa, txtVaProc, txtVaStep;
  TextBox txtVs, txtVsProc, txtVsStep;
  TextBox txtVg, txtVgProc, txtVgStep;
  Label lblVa{{}, kQTNoValue}, lblVs{{}, kQTNoValue};
  Button cmdTest{{}, "Test"};
  CheckBox chkTriode{{}, "triode"};
  CheckBox chkPentode{{}, "pentode", true};
  Button cmdReport{{}, "Report"};
  CheckBox chkAppend{{}, "Append"};
  TextBox txtTitle;

  // "Derivatives", column "Ia"
  Label lblVaIa{{}, kQTNoValue}, lblVaIaohm{{}, "(ohm)"}, lblRaProc{{}, kQTNoValue};
  Label lblIaVs{{}, kQTNoValue}, lblIaVsmA{{}, "(mA/V)"};
  Label lblIaVg{{}, kQTNoValue}, lblIaVgmA{{}, "(mA/V)"}, lblGmProc{{}, kQTNoValue};
  Label lblMu1{{}, kQTNoValue}, lblMuProc{{}, kQTNoValue};
  TextBox txtRaNom, txtGmNom, txtMuNom;
  // column "Is"
  Label lblIsVa{{}, kQTNoValue}, lblIsVamA{{}, "(mA/V)"};
  Label lblVsIs{{}, kQTNoValue}, lblVsIsohm{{}, "(ohm)"};
  Label lblIsVg{{}, kQTNoValue}, lblIsVgmA{{}, "(mA/V)"};
  Label lblMu2{{}, kQTNoValue};

  // "Currents"
  Label lblIa{{}, kQTNoValue}, lblIaProc{{}, kQTNoValue};
  Label lblIs{{}, kQTNoValue}, lblIsProc{{}, kQTNoValue};
  TextBox txtIaNom, txtIsNom;
  ProgressBar ProgressBar1 = QTBar(), ProgressBar2 = QTBar();

  // The verdict, as in the triode window.
  Label lblIaPass, lblIsPass, lblRaPass, lblGmPass, lblMuPass;
  Label lblVerdict{{}, kQTNoValue};
  TextBox txtIaTol, txtIsTol, txtRaTol, txtGmTol, txtMuTol;
  QTTolerances tol;
  QuickTestResult result;
  std::string strType, strLabel;

  template <class V>
  void visit(V&& v) {
    v("txtVa", txtVa); v("txtVaProc", txtVaProc); v("txtVaStep", txtVaStep);
    v("txtVs", txtVs); v("txtVsProc", txtVsProc); v("txtVsStep", txtVsStep);
    v("txtVg", txtVg); v("txtVgProc", txtVgProc); v("txtVgStep", txtVgStep);
    v("lblVa", lblVa); v("lblVs", lblVs);
    v("cmdTest", cmdTest); v("chkTriode", chkTriode); v("chkPentode", chkPentode);
    v("cmdReport", cmdReport); v("chkAppend", chkAppend); v("txtTitle", txtTitle);
    v("lblVaIa", lblVaIa); v("lblVaIaohm", lblVaIaohm); v("lblRaProc", lblRaProc);
    v("lblIaVs", lblIaVs); v("lblIaVsmA", lblIaVsmA);
    v("lblIaVg", lblIaVg); v("lblIaVgmA", lblIaVgmA); v("lblGmProc", lblGmProc);
    v("lblMu1", lblMu1); v("lblMuProc", lblMuProc);
    v("txtRaNom", txtRaNom); v("txtGmNom", txtGmNom); v("txtMuNom", txtMuNom);
    v("lblIsVa", lblIsVa); v("lblIsVamA", lblIsVamA); v("lblVsIs", lblVsIs); v("lblVsIsohm", lblVsIsohm);
    v("lblIsVg", lblIsVg); v("lblIsVgmA", lblIsVgmA); v("lblMu2", lblMu2);
    v("lblIa", lblIa); v("lblIaProc", lblIaProc); v("lblIs", lblIs); v("lblIsProc", lblIsProc);
    v("txtIaNom", txtIaNom); v("txtIsNom", txtIsNom);
    v("ProgressBar1", ProgressBar1); v("ProgressBar2", ProgressBar2);
    v("lblIaPass", lblIaPass); v("lblIsPass", lblIsPass); v("lblRaPass", lblRaPass);
    v("lblGmPass", lblGmPass); v("lblMuPass", lblMuPass); v("lblVerdict", lblVerdict);
    v("txtIaTol", txtIaTol); v("txtIsTol", txtIsTol); v("txtRaTol", txtRaTol); v("txtGmTol", txtGmTol);
    v("txtMuTol", txtMuTol);
  }
};

}  // namespace kelvaro
