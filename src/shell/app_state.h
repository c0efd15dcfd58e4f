// SPDX-License-Identifier: GPL-3.0-or-later
// The one record of program state, owned by the main window.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "measure/sweep_progress.h"
#include "shell/measurement_matrix.h"

namespace kelvaro {

// Calibration gains, port, hardware version and sense resistors.
struct CalibrationRecord {
  double dblCalVar1 = 0, dblCalVar2 = 0, dblCalVar3 = 0, dblCalVar4 = 0, dblCalVar5 = 0;
  double dblCalVar6 = 0, dblCalVar7 = 0, dblCalVar8 = 0, dblCalVar9 = 0, dblCalVar10 = 0;
  int intCOMport = 1;
  int intVersion = 2;
  double dblV1Ra = 0, dblV1Rs = 0, dblV2Ra = 4.7, dblV2Rs = 4.7, dblV3Ra = 0, dblV3Rs = 0;
  double dblV1RaDef = 0, dblV1RsDef = 0, dblV2RaDef = 4.7, dblV2RsDef = 4.7, dblV3RaDef = 0, dblV3RsDef = 0;
  std::string strCalibrationFile = "Kelvaro_6p1.cal";

  // The gain dblCalVar<k>, k = 1..10.
  double& gain(int k);
  double gain(int k) const { return const_cast<CalibrationRecord*>(this)->gain(k); }
  // Sense resistors of the version in use (any version other than 1 and 2 is 3).
  double activeRa() const { return intVersion == 1 ? dblV1Ra : intVersion == 2 ? dblV2Ra : dblV3Ra; }
  double activeRs() const { return intVersion == 1 ? dblV1Rs : intVersion == 2 ? dblV2Rs : dblV3Rs; }
};

// What the user describes a sweep with. Check boxes that belong to the set-up
// ("log", "Vg low", "Ext. heater supply") are read from their controls.
struct MeasurementSetup {
  int intMeasType = 0;
  double dblVar1Start = 0, dblVar1StartDef = 0, dblVar1StartMin = 0;
  double dblVar1Stop = 0, dblVar1StopDef = 0, dblVar1StopMax = 0;
  int intVar1Nintv = 0, intVar1NintvDef = 0, intVar1NintvMax = 0;
  std::array<double, 21> dblVar2{};
  int intVar2Count = 0;
  double dblVar2Def = 0, dblVar2Min = 0, dblVar2Max = 0;
  double dblConst1 = 0, dblConst1Def = 0, dblConst1Min = 0, dblConst1Max = 0;
  double dblConst2 = 0, dblConst2Def = 0, dblConst2Min = 0, dblConst2Max = 0;
  double dblDelay = 0, dblDelayDef = 0, dblDelayMin = 0, dblDelayMax = 0;
  double dblHeaterSave = 6.3;
  double dblExtVheat = 19.5;
};

enum MeasState : int { kIdle = 0, kHeating = 1, kFullHeat = 2, kHeaterOff = 3, kReady = 4, kMeasuring = 5 };

struct QuickTestSettings {
  int intQTtype = 1;
  double dblQTTVa1 = 250, dblQTTVa2 = 250, dblQTTVg = -5;
  double dblQTTVa1Proc = 10, dblQTTVa2Proc = 10, dblQTTVgProc = 10;
  double dblQTTIa1Nom = 0, dblQTTIa2Nom = 0, dblQTTRaNom = 0, dblQTTGmNom = 0, dblQTTMuNom = 0;
  double dblQTPVa = 250, dblQTPVs = 250, dblQTPVg = -5;
  double dblQTPVaProc = 10, dblQTPVsProc = 10, dblQTPVgProc = 10;
  double dblQTPIaNom = 0, dblQTPIsNom = 0, dblQTPRaNom = 0, dblQTPGmNom = 0, dblQTPMuNom = 0;
};

enum TitlePos : int { kTitleOff = 0, kTitleGraph = 1, kTitleTop = 2 };

// Plot settings. The members that mirror a list, check box or option button
// (intY1Var .. dblPmax) are read from their controls at every redraw
// (ReadGraphControls); the axis values are the settings themselves.
struct GraphSettings {
  int intXcol = 4;
  std::string strXname = "Control Grid (V)";
  double dblXmin = 0, dblXmax = 200;
  int intXmajor = 4;
  double dblXminDef = 0, dblXmaxDef = 200;
  int intXmajorDef = 4;
  double dblXminLimit = 0, dblXmaxLimit = 0;
  double dblY1min = 0, dblY1max = 200;
  int intY1major = 4;
  double dblY1minDef = 0, dblY1maxDef = 200;
  int intY1majorDef = 4;
  double dblY2min = 0, dblY2max = 200;
  int intY2major = 4;
  double dblY2minDef = 0, dblY2maxDef = 200;
  int intY2majorDef = 4;
  int intY1Var = 1, intY2Var = 0;
  int intY1Marker = 1, intY2Marker = 4;
  int intY1Line = 1, intY2Line = 2;
  int intXScale = 0, intY1Scale = 0, intY2Scale = 0;
  bool blnColor = true, blnGrid = true, blnKeepPlot = false;
  int intTitlePos = kTitleOff;
  std::string strTitle = "Title";
  int intDegree = 3;
  double dblPmax = 0;
};

struct CursorState {
  int intCursorX = 0, intCursorY = 0;
  bool blnCursor = false;
};

struct AppState {
  CalibrationRecord cal;
  bool blnPinsForm = false, blnCalForm = false;
  bool blnFormReady = false;
  int intMeasStat = kIdle;
  MeasurementSetup meas;
  double dblVsup = 19.0;
  double dblVsupMeas = 0;
  bool blnCompliance = false;
  QuickTestSettings qt;
  GraphSettings graph;
  CursorState cursor;
  std::array<int, 21> intPin{};
  MeasurementMatrix mx;
  // How far the heater ramp or the running sweep has come.
  SweepProgress progress;
  // The live block holds curves measured since they were last written to a
  // file that keeps every point (a set-up file or the measurement matrix).
  bool blnCurvesUnsaved = false;
  // Re-entry guard of the "Ext. heater supply" box: the program itself is
  // resetting the box, so the Click that follows is ignored.
  bool blnExtVheatGuard = false;
};

}  // namespace kelvaro
