// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/library_app_logic.h"
#include "windows/setup_file_window_logic.h"

#include "common/number_text.h"
#include "common/text_file.h"
#include "files/setup_file.h"
#include "quicktest/quicktest_analysis.h"
#include "windows/quicktest_window_logic.h"

namespace kelvaro::library {
namespace {

// Copies the captions as the window shows them. A null percent means the figure has no percentage
// cell and leaves that text empty; the number itself is filled in later by FullPrecision.
Figure Fig(int section, const char* name, const Label& value, const std::string& unit, const Label* percent) {
  Figure f;
  f.section = section;
  f.name = name;
  f.shown = value.caption;
  f.unit = unit;
  f.percent = percent ? percent->caption : std::string();
  // The number comes from the analysis' result (FullPrecision), never from
  // the caption.
  return f;
}

// The analysis' own name of a figure the library names by its derivative.
std::string ResultName(const std::string& name) {
  // Used in both directions: FullPrecision looks up a result by this name, and PutBack stores the
  // figure under it. Names not listed are the same on both sides.
  if (name == "dIa/dVs") return "Gm1";
  if (name == "dIs/dVa") return "Gm2";
  if (name == "dIs/dVg") return "Gms";
  return name;
}

// The values at full precision where the analysis kept them (the labels
// are rounded), and the verdict's tolerances with the settings.
void FullPrecision(QuickTest& out, const QuickTestResult& r, const QTTolerances& t, bool pentode) {
  // Without a valid result the figures keep their captions but get no numbers, and neither the
  // heater value nor the tolerances are added.
  if (!r.valid) return;
  // Each figure's number at full precision and in the library's one unit
  // per figure (mA, kohm, mA/V), so that tubes compare whatever unit the
  // window chose; none where the window shows none ("> 1M", "N.A.").
  for (auto& f : out.figures) {
    // Section and name together identify a figure, since a triode has "Ia" in both sections. A
    // figure the result lacks gets no number.
    const QTFigure* x = r.find(f.section, ResultName(f.name));
    f.value = x ? x->value : std::nullopt;
  }
  // These names are keys: OpenQuickTest and PutBack find the values again by exactly this text, so
  // a changed spelling would leave stored tests without the value.
  out.settings.push_back({"Vh", r.vf});
  out.settings.push_back({"Ia tolerance %", t.ia});
  if (pentode) out.settings.push_back({"Is tolerance %", t.is});
  out.settings.push_back({"Ra tolerance %", t.ra});
  out.settings.push_back({"gm tolerance %", t.gm});
  out.settings.push_back({"mu tolerance %", t.mu});
}

// The first entry of that name counts. The pointer leads into the list and is valid only as long
// as the list is neither changed nor destroyed; null means there is no such entry.
const double* Named(const std::vector<std::pair<std::string, double>>& list, const std::string& name) {
  for (const auto& [n, v] : list)
    if (n == name) return &v;
  return nullptr;
}

// A missing entry leaves the target as it was, so a stored test without some setting keeps the
// value the window has in use.
void Set(const std::vector<std::pair<std::string, double>>& list, const std::string& name, double& into) {
  if (const double* v = Named(list, name)) into = *v;
}

// Lets a preset go through the window's own checks while collecting their
// "adjusted" warnings into one.
class AdjustCollector : public IMessages {
 public:
  // next may be null: other messages are then dropped and a question is answered with no. The
  // pointer is not owned.
  explicit AdjustCollector(IMessages* next) : next_(next) {}
  void show(const std::string& text, MsgIcon icon) override {
    // Recognised by its exact text, so the checks must issue this same constant for the warning to
    // be collected.
    if (text == kQTAdjustedMessage)
      adjusted = true;
    else if (next_)
      next_->show(text, icon);
  }
  bool askYesNo(const std::string& text) override { return next_ && next_->askYesNo(text); }
  bool adjusted = false;

 private:
  IMessages* next_;
};

// Each entry pairs a box with a field code and a value. The value is written as text and the check
// for that code runs at once, before the next box is filled, so the entries take effect in list
// order.
void Through(App& app, const std::vector<std::pair<TextBox*, std::pair<int, double>>>& boxes,
             void (*check)(App&, int)) {
  AdjustCollector collect(app.sv.msg);
  IMessages* old = app.sv.msg;
  // The collector lives on this function's stack, so the previous receiver has to be back in place
  // before the return.
  app.sv.msg = &collect;
  for (auto& [box, cv] : boxes) {
    box->text = FieldText(cv.second);
    check(app, cv.first);
  }
  app.sv.msg = old;
  // Sent after the previous receiver is restored, so that the user sees it. A preset with three
  // adjusted values gives one warning instead of three.
  if (collect.adjusted) app.warn(kQTAdjustedMessage);
}

}  // namespace

// The setup text is made only when the session part succeeded, so problem describes the first step
// that failed.
bool MeasurementFromApp(const App& app, Measurement& out, std::string& problem) {
  return MeasurementFromSession(app, out, problem) && SetupFileText(app, out.setupText, problem);
}

// Turns what the quick test window shows into a record; OpenQuickTest is the way back. The output
// is emptied first, so after a failure it holds the kind and nothing else, with the reason in
// problem.
bool QuickTestFromApp(const App& app, QuickKind kind, QuickTest& out, std::string& problem) {
  out = {};
  out.kind = kind;
  const auto& q = app.st.qt;
  if (kind == QuickKind::Triode) {
    const auto& w = app.ui.frmQTtriode;
    // The anode current cell still holding the placeholder means that no test has been run in this
    // window.
    if (!w.window.loaded || w.lblIa1.caption == kQTNoValue) {
      problem = "the triode quick test shows no result; run \"Test\" first";
      return false;
    }
    // The names are keys that OpenQuickTest searches for, so both lists must be spelled as they
    // are there.
    out.settings = {{"Va1", q.dblQTTVa1}, {"Va1 step %", q.dblQTTVa1Proc}, {"Va2", q.dblQTTVa2},
                    {"Va2 step %", q.dblQTTVa2Proc}, {"Vg", q.dblQTTVg}, {"Vg step %", q.dblQTTVgProc}};
    out.nominal = {{"Ia1", q.dblQTTIa1Nom}, {"Ia2", q.dblQTTIa2Nom}, {"Ra", q.dblQTTRaNom},
                   {"gm", q.dblQTTGmNom}, {"mu", q.dblQTTMuNom}};
    // Volts and milliamperes are fixed units, but those of Ra and gm are read from the window's
    // unit labels, because they can differ from one test to the next.
    out.figures = {
        Fig(1, "Va", w.lblVa1, "(V)", nullptr),
        Fig(1, "Ia", w.lblIa1, "(mA)", &w.lblIa1Proc),
        Fig(1, "Ra", w.lblVa1Ia1, w.lblVa1Ia1ohm.caption, &w.lblRa1Proc),
        Fig(1, "gm", w.lblIa1Vg, w.lblIa1VgmA.caption, &w.lblGm1Proc),
        Fig(1, "mu", w.lblMu1, "", &w.lblMu1Proc),
        Fig(2, "Va", w.lblVa2, "(V)", nullptr),
        Fig(2, "Ia", w.lblIa2, "(mA)", &w.lblIa2Proc),
        Fig(2, "Ra", w.lblVa2Ia2, w.lblVa2Ia2ohm.caption, &w.lblRa2Proc),
        Fig(2, "gm", w.lblIa2Vg, w.lblIa2VgmA.caption, &w.lblGm2Proc),
        Fig(2, "mu", w.lblMu2, "", &w.lblMu2Proc),
    };
    // Has to come after the assignments above: it walks the finished figures and appends to the
    // settings, which a later assignment would wipe out.
    FullPrecision(out, w.result, w.tol, false);
  } else {
    const auto& w = app.ui.frmQTpentode;
    if (!w.window.loaded || w.lblIa.caption == kQTNoValue) {
      problem = "the pentode quick test shows no result; run \"Test\" first";
      return false;
    }
    // For a pentode the screen takes the place of the second section, with Vs and Is where the
    // triode has Va2 and Ia2.
    out.settings = {{"Va", q.dblQTPVa}, {"Va step %", q.dblQTPVaProc}, {"Vs", q.dblQTPVs},
                    {"Vs step %", q.dblQTPVsProc}, {"Vg", q.dblQTPVg}, {"Vg step %", q.dblQTPVgProc}};
    out.nominal = {{"Ia", q.dblQTPIaNom}, {"Is", q.dblQTPIsNom}, {"Ra", q.dblQTPRaNom},
                   {"gm", q.dblQTPGmNom}, {"mu", q.dblQTPMuNom}};
    // All figures belong to section 1. The last five have no percentage cell, as there are no
    // nominal values for them.
    out.figures = {
        Fig(1, "Va", w.lblVa, "(V)", nullptr),
        Fig(1, "Vs", w.lblVs, "(V)", nullptr),
        Fig(1, "Ia", w.lblIa, "(mA)", &w.lblIaProc),
        Fig(1, "Is", w.lblIs, "(mA)", &w.lblIsProc),
        Fig(1, "Ra", w.lblVaIa, w.lblVaIaohm.caption, &w.lblRaProc),
        Fig(1, "gm", w.lblIaVg, w.lblIaVgmA.caption, &w.lblGmProc),
        Fig(1, "mu", w.lblMu1, "", &w.lblMuProc),
        Fig(1, "dIa/dVs", w.lblIaVs, w.lblIaVsmA.caption, nullptr),
        Fig(1, "dIs/dVa", w.lblIsVa, w.lblIsVamA.caption, nullptr),
        Fig(1, "Rs", w.lblVsIs, w.lblVsIsohm.caption, nullptr),
        Fig(1, "dIs/dVg", w.lblIsVg, w.lblIsVgmA.caption, nullptr),
        Fig(1, "mu2", w.lblMu2, "", nullptr),
    };
    FullPrecision(out, w.result, w.tol, true);
  }
  return true;
}

namespace {

// Puts one stored figure back into its labels (as the window showed it)
// and into the result (at full precision).
struct Into {
  // One row of the table that ties a stored figure to its labels. The pointers lead into the
  // window's controls and are not owned; unit is null where the unit is fixed, percent where there
  // is no such cell.
  int section;
  const char* name;
  Label* value;
  Label* unit;
  Label* percent;
};

// Rebuilds the result from nothing, so no figure of an earlier test remains in it. The keys of
// nominalOf are the section number followed by the figure's name, such as "1Ia" or "2gm".
void PutBack(const QuickTest& q, const std::vector<Into>& into, QuickTestResult& r,
             const std::vector<std::pair<std::string, double>>& nominalOf) {
  r = {};
  r.valid = true;
  if (const double* vf = Named(q.settings, "Vh")) r.vf = *vf;
  for (const auto& i : into) {
    const Figure* f = nullptr;
    // The search runs to the end, so if a section and name occur twice the later figure is used.
    for (const auto& g : q.figures)
      if (g.section == i.section && g.name == i.name) f = &g;
    // A figure missing from the record leaves its labels untouched and gets no entry in the
    // result.
    if (!f) continue;
    i.value->caption = f->shown;
    // An empty stored unit keeps the text the label already has.
    if (i.unit && !f->unit.empty()) i.unit->caption = f->unit;
    if (i.percent) i.percent->caption = f->percent;
    QTFigure x;
    x.section = i.section;
    x.name = ResultName(i.name);
    x.value = f->value;
    // Section 2 with "Ra" looks for "2Ra". Figures without a key, such as Va, keep the default
    // nominal.
    for (const auto& [key, nom] : nominalOf)
      if (key == std::to_string(i.section) + i.name) x.nominal = nom;
    r.figures.push_back(x);
  }
}

}  // namespace

// Both branches follow the same order: load the window, restore settings, nominal values and
// tolerances, rebuild labels and result, refresh the boxes and finally show the verdict. The
// verdict comes last so that everything restored is in place by then.
void OpenQuickTest(App& app, const Tube& tube, const QuickTest& q) {
  auto& st = app.st.qt;
  const auto& n = q.nominal;
  const auto& s = q.settings;
  if (q.kind == QuickKind::Triode) {
    EnsureTriodeLoaded(app);
    auto& w = app.ui.frmQTtriode;
    Set(s, "Va1", st.dblQTTVa1); Set(s, "Va1 step %", st.dblQTTVa1Proc);
    Set(s, "Va2", st.dblQTTVa2); Set(s, "Va2 step %", st.dblQTTVa2Proc);
    Set(s, "Vg", st.dblQTTVg); Set(s, "Vg step %", st.dblQTTVgProc);
    Set(n, "Ia1", st.dblQTTIa1Nom); Set(n, "Ia2", st.dblQTTIa2Nom); Set(n, "Ra", st.dblQTTRaNom);
    Set(n, "gm", st.dblQTTGmNom); Set(n, "mu", st.dblQTTMuNom);
    // The tolerances belong to the window and not to app.st.qt; QuickTestFromApp reads them from
    // the same place when the test is stored again.
    Set(s, "Ia tolerance %", w.tol.ia); Set(s, "Ra tolerance %", w.tol.ra);
    Set(s, "gm tolerance %", w.tol.gm); Set(s, "mu tolerance %", w.tol.mu);
    // Section 2 is graded only where its current has a nominal value.
    const bool second = st.dblQTTIa2Nom >= 0.01;
    PutBack(q,
            {{1, "Va", &w.lblVa1, nullptr, nullptr},
             {1, "Ia", &w.lblIa1, nullptr, &w.lblIa1Proc},
             {1, "Ra", &w.lblVa1Ia1, &w.lblVa1Ia1ohm, &w.lblRa1Proc},
             {1, "gm", &w.lblIa1Vg, &w.lblIa1VgmA, &w.lblGm1Proc},
             {1, "mu", &w.lblMu1, nullptr, &w.lblMu1Proc},
             {2, "Va", &w.lblVa2, nullptr, nullptr},
             {2, "Ia", &w.lblIa2, nullptr, &w.lblIa2Proc},
             {2, "Ra", &w.lblVa2Ia2, &w.lblVa2Ia2ohm, &w.lblRa2Proc},
             {2, "gm", &w.lblIa2Vg, &w.lblIa2VgmA, &w.lblGm2Proc},
             {2, "mu", &w.lblMu2, nullptr, &w.lblMu2Proc}},
            w.result,
            {{"1Ia", st.dblQTTIa1Nom}, {"1Ra", st.dblQTTRaNom}, {"1gm", st.dblQTTGmNom}, {"1mu", st.dblQTTMuNom},
             {"2Ia", second ? st.dblQTTIa2Nom : 0}, {"2Ra", second ? st.dblQTTRaNom : 0},
             {"2gm", second ? st.dblQTTGmNom : 0}, {"2mu", second ? st.dblQTTMuNom : 0}});
    // The boxes are refreshed from the values restored into app.st.qt above, so they match the
    // figures on show.
    UpdateFieldsTriode(app);
    w.strType = tube.type;
    w.strLabel = tube.label;
    w.txtTitle.text = tube.type + " " + tube.label + ", " + q.takenAt;
    ShowVerdictTriode(app);
    // Set to 1 for the triode and 2 for the pentode, in each case before ShowQuickTestWindow is
    // called.
    app.st.qt.intQTtype = 1;
  } else {
    EnsurePentodeLoaded(app);
    auto& w = app.ui.frmQTpentode;
    Set(s, "Va", st.dblQTPVa); Set(s, "Va step %", st.dblQTPVaProc);
    Set(s, "Vs", st.dblQTPVs); Set(s, "Vs step %", st.dblQTPVsProc);
    Set(s, "Vg", st.dblQTPVg); Set(s, "Vg step %", st.dblQTPVgProc);
    Set(n, "Ia", st.dblQTPIaNom); Set(n, "Is", st.dblQTPIsNom); Set(n, "Ra", st.dblQTPRaNom);
    Set(n, "gm", st.dblQTPGmNom); Set(n, "mu", st.dblQTPMuNom);
    Set(s, "Ia tolerance %", w.tol.ia); Set(s, "Is tolerance %", w.tol.is); Set(s, "Ra tolerance %", w.tol.ra);
    Set(s, "gm tolerance %", w.tol.gm); Set(s, "mu tolerance %", w.tol.mu);
    // Only Ia, Is, Ra, gm and mu are given nominal values; the other figures are restored for
    // display and comparison alone.
    PutBack(q,
            {{1, "Va", &w.lblVa, nullptr, nullptr},
             {1, "Vs", &w.lblVs, nullptr, nullptr},
             {1, "Ia", &w.lblIa, nullptr, &w.lblIaProc},
             {1, "Is", &w.lblIs, nullptr, &w.lblIsProc},
             {1, "Ra", &w.lblVaIa, &w.lblVaIaohm, &w.lblRaProc},
             {1, "gm", &w.lblIaVg, &w.lblIaVgmA, &w.lblGmProc},
             {1, "mu", &w.lblMu1, nullptr, &w.lblMuProc},
             {1, "dIa/dVs", &w.lblIaVs, &w.lblIaVsmA, nullptr},
             {1, "dIs/dVa", &w.lblIsVa, &w.lblIsVamA, nullptr},
             {1, "Rs", &w.lblVsIs, &w.lblVsIsohm, nullptr},
             {1, "dIs/dVg", &w.lblIsVg, &w.lblIsVgmA, nullptr},
             {1, "mu2", &w.lblMu2, nullptr, nullptr}},
            w.result,
            {{"1Ia", st.dblQTPIaNom}, {"1Is", st.dblQTPIsNom}, {"1Ra", st.dblQTPRaNom}, {"1gm", st.dblQTPGmNom},
             {"1mu", st.dblQTPMuNom}});
    UpdateFieldsPentode(app);
    w.strType = tube.type;
    w.strLabel = tube.label;
    w.txtTitle.text = tube.type + " " + tube.label + ", " + q.takenAt;
    ShowVerdictPentode(app);
    app.st.qt.intQTtype = 2;
  }
  ShowQuickTestWindow(app);
}

bool OpenMeasurement(App& app, const Measurement& m) {
  auto s = app.st.intMeasStat;
  if (s == kHeating || s == kFullHeat || s == kHeaterOff || s == kMeasuring) {
    // As with "Open Setup": the stored set-points must not replace the plan
    // of a loop that is running.
    app.warn("A stored measurement cannot be opened while the heater is being switched or a curve is being "
             "measured. Wait until it has finished, or abort it, and open it again.");
    return false;
  }
  std::string problem;
  // The stored setup is read through the same path as a setup file. On failure problem holds the
  // reason, which goes into the warning.
  bool ok = OpenSetupLines(app, SplitLines(m.setupText), problem);
  if (!ok) app.warn("The stored measurement could not be opened: " + problem + ". Nothing has been changed.");
  Redraw(app);
  return ok;
}

void ApplyPresetTriode(App& app, const Preset& p) {
  EnsureTriodeLoaded(app);
  auto& w = app.ui.frmQTtriode;
  // A single triode has no second section: its supply goes to the lowest
  // voltage the instrument allows and its current has no nominal value.
  double va2 = p.sections == 2 ? p.va : QTAnodeRange(app.st.cal.intVersion).min;
  // The values go through the boxes and not straight into the settings, so a preset meets the same
  // limits as typed input. For p.sections of 1 the nominal Ia2 is 0; for 2 both sections get the
  // same voltage and current.
  Through(app,
          {{&w.txtVa1, {kQTVa1, p.va}},
           {&w.txtVa2, {kQTVa2, va2}},
           {&w.txtVg, {kQTVg, p.vg}},
           {&w.txtIa1Nom, {kQTIa1Nom, p.ia}},
           {&w.txtIa2Nom, {kQTIa2Nom, p.sections == 2 ? p.ia : 0}},
           {&w.txtRaNom, {kQTRaNom, p.ra}},
           {&w.txtGmNom, {kQTGmNom, p.gm}},
           {&w.txtMuNom, {kQTMuNom, p.mu}}},
          CheckFieldsTriode);
  // Only the type is taken from the preset; the label of the individual tube is left as it was.
  w.strType = p.name;
}

void ApplyPresetPentode(App& app, const Preset& p) {
  EnsurePentodeLoaded(app);
  auto& w = app.ui.frmQTpentode;
  // The field codes are shared with the triode window: kQTVa2 here stands for the screen voltage
  // and kQTIa2Nom for the nominal screen current. CheckFieldsPentode must therefore be the check
  // that is passed.
  Through(app,
          {{&w.txtVa, {kQTVa1, p.va}},
           {&w.txtVs, {kQTVa2, p.vs}},
           {&w.txtVg, {kQTVg, p.vg}},
           {&w.txtIaNom, {kQTIa1Nom, p.ia}},
           {&w.txtIsNom, {kQTIa2Nom, p.is}},
           {&w.txtRaNom, {kQTRaNom, p.ra}},
           {&w.txtGmNom, {kQTGmNom, p.gm}},
           {&w.txtMuNom, {kQTMuNom, p.mu}}},
          CheckFieldsPentode);
  w.strType = p.name;
}

}  // namespace kelvaro::library
