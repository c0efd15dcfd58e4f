// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's controls with their design-time captions and start texts.
#pragma once
#include "shell/controls.h"

namespace kelvaro {

inline constexpr const char* kMainWindowCaption = "Kelvaro (v6.1)";

struct Form1Controls {
  WindowState window{kMainWindowCaption, true, true, false};

  // "Measurement Set-Up" frame
  Label lblSelectMeasType{{}, "Select Measurement type:"};
  ComboBox cboMeasType;
  Label lblMeasStart{{}, "Start"}, lblMeasStop{{}, "Stop"}, lblMeasNsteps{{}, "Nintervals"}, lblMeasLog{{}, "log"};
  Label lblNameVar1{{}, "Vg"};
  TextBox txtNameVar1{{}, "Text1", true};
  TextBox txtMeasStart{{}, "Text1"}, txtMeasStop{{}, "Text1"}, txtMeasNintv{{}, "Text1"};
  CheckBox chkMeasLog;
  Label lblMeasSteppingVariable{{}, "Stepping Variable (e.g: 15, 20, 25 ... )"};
  Label lblNameVar2{{}, "Va"};
  TextBox txtVar2{{}, "Text1"};
  Label lblMeasConstants{{}, "Constants:"};
  Label lblNameConst1{{}, "Vs"}, lblNameConst2{{}, "Vf"};
  TextBox txtConst1{{}, "Text2"}, txtConst2{{}, "Text2"};
  Button cmdPinsOn{{}, "pins"};
  Label lblRange{{}, "Range:"}, lblIa{{}, "Ia"}, lblIs{{}, "Is"};
  ComboBox cboIaRange, cboIsRange;
  Label lblAverage{{}, "Average:"};
  ComboBox cboAverage;
  Label lblCompliance{{}, "Compliance:"};
  ComboBox cboCompliance;
  CheckBox ChkVglow{{}, "Vg low"};
  Label lblDelay{{}, "Delay:"};
  TextBox txtDelay{{}, "Text2"};
  Button cmdMeasStart{{}, "Heater on !"};
  Label lblInProgress{{false, true}, "Measuring!"};
  Button cmdMeasStop{{}, "Abort !"};
  CheckBox chkBeep{{}, "Beep"};
  ProgressBar ProgressBar1;
  // Time a sweep still needs, beside the bar while it runs.
  Label lblRemaining{{false, true}, ""};
  Button cmdQT{{}, "Quick Test"};

  // "Miscellaneous" frame
  Button cmdDebugCom{{}, "Debug"};
  Button cmdCalibration{{}, "Cal."};
  Button cmdSave{{}, "Save Data"};
  Button cmdSavePlot{{}, "Save Plot"};
  CheckBox chkExtVheat;
  Label lblExtVheat{{}, "Ext. heater supply"};
  TextBox txtVheat{{false, true}, "Text1"};
  Button cmdOpenSetup{{}, "Open Setup"};
  Button cmdSaveSetup{{}, "Save Setup"};

  // "Curve Output" frame
  ComboBox cboXScale;
  TextBox txtXmin, txtXmax, txtXmajor;
  Label lblXUnit{{}, "V"};
  ComboBox cboY1Var, cboY2Var, cboY1Marker, cboY2Marker, cboY1Line, cboY2Line, cboY1Scale, cboY2Scale;
  TextBox txtY1min, txtY1max, txtY1major, txtY2min, txtY2max, txtY2major;
  Label lblY1Unit{{}, "mA"}, lblY2Unit{{}, "mA"};
  CheckBox chkKeepPlot{{}, "Keep Plot"};
  CheckBox chkColor{{}, "Color", true};
  CheckBox chkGrid{{}, "Grid", true};
  TextBox txtTitle{{}, "Title"};
  OptionButton optTitleTop{{}, "top"}, optTitleGraph{{}, "graph"}, optTitleOff{{}, "off", true};
  TextBox txtDegree{{}, "3"};
  TextBox txtPmax{{}, "0"};
  Button cmdStore{{}, "Store"}, cmdClear{{}, "Clear"}, cmdDistortion{{}, "Distortion"};
  Button cmdModel{{}, "Model"};

  template <class V>
  void visit(V&& v) {
    v("lblSelectMeasType", lblSelectMeasType); v("cboMeasType", cboMeasType);
    v("lblMeasStart", lblMeasStart); v("lblMeasStop", lblMeasStop); v("lblMeasNsteps", lblMeasNsteps);
    v("lblMeasLog", lblMeasLog); v("lblNameVar1", lblNameVar1); v("txtNameVar1", txtNameVar1);
    v("txtMeasStart", txtMeasStart); v("txtMeasStop", txtMeasStop); v("txtMeasNintv", txtMeasNintv);
    v("chkMeasLog", chkMeasLog); v("lblMeasSteppingVariable", lblMeasSteppingVariable);
    v("lblNameVar2", lblNameVar2); v("txtVar2", txtVar2); v("lblMeasConstants", lblMeasConstants);
    v("lblNameConst1", lblNameConst1); v("lblNameConst2", lblNameConst2);
    v("txtConst1", txtConst1); v("txtConst2", txtConst2); v("cmdPinsOn", cmdPinsOn);
    v("lblRange", lblRange); v("lblIa", lblIa); v("lblIs", lblIs);
    v("cboIaRange", cboIaRange); v("cboIsRange", cboIsRange); v("lblAverage", lblAverage);
    v("cboAverage", cboAverage); v("lblCompliance", lblCompliance); v("cboCompliance", cboCompliance);
    v("ChkVglow", ChkVglow); v("lblDelay", lblDelay); v("txtDelay", txtDelay);
    v("cmdMeasStart", cmdMeasStart); v("lblInProgress", lblInProgress); v("cmdMeasStop", cmdMeasStop);
    v("chkBeep", chkBeep); v("ProgressBar1", ProgressBar1); v("lblRemaining", lblRemaining);
    v("cmdQT", cmdQT);
    v("cmdDebugCom", cmdDebugCom); v("cmdCalibration", cmdCalibration); v("cmdSave", cmdSave);
    v("cmdSavePlot", cmdSavePlot); v("chkExtVheat", chkExtVheat); v("lblExtVheat", lblExtVheat);
    v("txtVheat", txtVheat); v("cmdOpenSetup", cmdOpenSetup); v("cmdSaveSetup", cmdSaveSetup);
    v("cboXScale", cboXScale); v("txtXmin", txtXmin); v("txtXmax", txtXmax); v("txtXmajor", txtXmajor);
    v("lblXUnit", lblXUnit); v("cboY1Var", cboY1Var); v("cboY2Var", cboY2Var);
    v("cboY1Marker", cboY1Marker); v("cboY2Marker", cboY2Marker); v("cboY1Line", cboY1Line);
    v("cboY2Line", cboY2Line); v("cboY1Scale", cboY1Scale); v("cboY2Scale", cboY2Scale);
    v("txtY1min", txtY1min); v("txtY1max", txtY1max); v("txtY1major", txtY1major);
    v("txtY2min", txtY2min); v("txtY2max", txtY2max); v("txtY2major", txtY2major);
    v("lblY1Unit", lblY1Unit); v("lblY2Unit", lblY2Unit); v("chkKeepPlot", chkKeepPlot);
    v("chkColor", chkColor); v("chkGrid", chkGrid); v("txtTitle", txtTitle);
    v("optTitleTop", optTitleTop); v("optTitleGraph", optTitleGraph); v("optTitleOff", optTitleOff);
    v("txtDegree", txtDegree); v("txtPmax", txtPmax); v("cmdStore", cmdStore); v("cmdClear", cmdClear);
    v("cmdDistortion", cmdDistortion);
    v("cmdModel", cmdModel);
  }
};

}  // namespace kelvaro
