// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/quicktest_windows.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "qt/desktop_scale.h"
#include "qt/library_window.h"
#include "qt/main_window.h"
#include "qt/mnemonics.h"
#include "qt/program.h"
#include "qt/widget_kit.h"
#include "quicktest/quicktest_grading.h"
#include "windows/quicktest_window_logic.h"

namespace kelvaro::qt {
namespace {

// Builds the two quick-test dialogs, triode and pentode, from widgets placed in design pixels and
// connects them to the program's operations. Tables in the build functions hold the widget names,
// captions and field codes; the constructor lays out one kind, attaches the binder to that kind's
// form state, then scales and connects the window. Edits in number boxes go through check() and
// button clicks through run(), and both push the program's state to the windows after their
// operation. The flags checking_, running_, closing_ and unloadAfterRun_ are needed because an
// operation can serve events, so these methods can be entered again before they return. The
// registration at the end gives the program a factory for each kind and the action of the button
// that opens them.
constexpr int kRowH = 22;

QFont WindowFont(double points, bool bold = false) {
  // The style hint lets Qt choose another sans serif font where this family is not installed.
  QFont f("MS Sans Serif");
  f.setStyleHint(QFont::SansSerif);
  f.setPointSizeF(points);
  f.setBold(bold);
  return f;
}

// Every line of the windows is kRowH px high.
QRect Row(int x, int y, int w) { return QRect(x, y, w, kRowH); }

QLabel* Text(QWidget* parent, const QString& text, int x, int y, int w, Qt::Alignment a = Qt::AlignLeft) {
  return Caption(parent, text, Row(x, y, w), a);
}

QLabel* Heading(QWidget* parent, const QString& text, int x, int y, int w) {
  auto* l = Caption(parent, text, QRect(x, y, w, 24), Qt::AlignHCenter);
  l->setFont(WindowFont(12));
  return l;
}

// A read-out: bordered, centred, "- - -" until an analysis writes it.
// `unit` as ReadOut takes it; "@" and a label's name for a unit label beside it.
QLabel* Value(QWidget* parent, const char* name, const QString& accessible, int x, int y, int w,
              const QString& unit = {}) {
  return ReadOut(parent, name, accessible, Row(x, y, w), Qt::AlignCenter, QFrame::Box | QFrame::Plain, unit);
}
// "lblVa1Ia1ohm" becomes "@lblVa1Ia1ohm"; null, for a ratio without a unit label, gives an empty
// string.
QString UnitOf(const char* unitLabel) { return unitLabel ? "@" + QString(unitLabel) : QString(); }

// A value's unit, heard with what it says: "Ra section 1 unit (kohm)".
QLabel* Unit(QWidget* parent, const char* name, const QString& accessible, int x, int y, int w) {
  auto* l = NamedLabel(parent, name, accessible, Row(x, y, w));
  ReadsValue(l, accessible);
  return l;
}

// A figure against its nominal value, heard as "Ia1 percent of nominal 98 %".
QLabel* Percent(QWidget* parent, const char* name, const QString& figure, int x, int y, int w) {
  auto* l = NamedLabel(parent, name, figure + " percent of nominal", Row(x, y, w), Qt::AlignCenter);
  l->setFont(WindowFont(9.75, true));
  ReadsValue(l, figure + " percent of nominal", "%");
  return l;
}

// A derivative written as a fraction: numerator, bar, denominator.
class Fraction : public QWidget {
 public:
  Fraction(QWidget* parent, const QString& num, const QString& den, int x, int y)
      : QWidget(parent), num_(num), den_(den) {
    // The fraction is painted rather than held as label text, so assistive tools learn it from
    // this name, such as "dVa over dIa".
    setAccessibleName(num + " over " + den);
    setGeometry(x, y, 40, 2 * kRowH);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    // Taken from the current height, so bar and texts follow a change of size. At the design
    // height of 44 the bar is at 22, the numerator's box covers 0 to 20 and the denominator's
    // starts at 23.
    int mid = height() / 2;
    p.drawText(QRect(0, 0, width(), mid - 1), Qt::AlignHCenter | Qt::AlignBottom, num_);
    p.drawLine(3, mid, width() - 4, mid);
    p.drawText(QRect(0, mid + 1, width(), mid - 1), Qt::AlignHCenter | Qt::AlignTop, den_);
  }

 private:
  QString num_, den_;
};

// The marks 0, 25 .. 150 between the two bars, spread along their length.
class BarScale : public QWidget {
 public:
  // The widget reaches 12 px past the bars at both ends, leaving room for the outer numbers. For x
  // = 262 and w = 480 it starts at 250 and is 504 wide; paintEvent takes the same 12 px off again,
  // so the two margins must stay equal.
  BarScale(QWidget* parent, int x, int y, int w) : QWidget(parent) {
    setObjectName("lblScale");
    setAccessibleName("Scale 0 to 150 %");
    setGeometry(x - 12, y, w + 24, 30);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    // Design lengths, at the window's scale.
    const int margin = Scaled(this, 12), tick = Scaled(this, 5), half = Scaled(this, 14);
    int len = width() - 2 * margin;
    // Seven marks, 25 % apart, matching the range 0 to 150 of the bars. With len = 480 they are 80
    // px apart, so "75" (i = 3) is at 12 + 240 = 252. Multiplying before dividing keeps rounding
    // errors from adding up along the scale.
    for (int i = 0; i <= 6; ++i) {
      int x = margin + len * i / 6;
      p.drawLine(x, 0, x, tick);
      p.drawLine(x, height() - tick - 1, x, height() - 1);
      p.drawText(QRect(x - half, tick, 2 * half, height() - 2 * tick - 1), Qt::AlignCenter, QString::number(i * 25));
    }
  }
};

// "PASS" on green, "FAIL" on red; the text says it without the colour.
class VerdictLabel : public QLabel {
 public:
  VerdictLabel(QWidget* parent, const char* name, const QString& accessible, const QRect& r) : QLabel(parent) {
    setObjectName(name);
    setAccessibleName(accessible);
    setGeometry(r);
    setAlignment(Qt::AlignCenter);
    setFont(WindowFont(9.75, true));
    ReadsValue(this, accessible);
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    // The colour is derived from the text at each paint, so whoever sets the label's text needs to
    // do nothing more. The comparison is exact: a different wording would lose its colour.
    const bool pass = text() == kQTPass, fail = text() == kQTFail;
    if (pass || fail) {
      QPainter p(this);
      p.fillRect(rect(), pass ? QColor(0x2e, 0x9d, 0x46) : QColor(0xc6, 0x28, 0x28));
      p.setPen(Qt::white);
      p.setFont(font());
      p.drawText(rect(), Qt::AlignCenter, text());
      return;
    }
    // Other text, empty included, is drawn as an ordinary label.
    QLabel::paintEvent(e);
  }
};

QProgressBar* Bar(QWidget* parent, const char* name, const QString& accessible, int x, int y, int w) {
  auto* b = Make<QProgressBar>(parent, name, accessible, Row(x, y, w));
  // The range has to agree with the marks BarScale draws. QProgressBar ignores a value outside its
  // range, so setting 170 would leave the bar where it was.
  b->setRange(0, 150);
  b->setTextVisible(false);
  return b;
}

// Gives null when no descendant has both this name and this type, so a name changed in a build
// function has to be changed where it is looked up as well.
template <class T>
T* Named(QWidget* root, const char* name) {
  return root->findChild<T*>(name);
}

}  // namespace

// The order of the steps counts: widgets must exist before the binder is attached, and the layout
// in design pixels must be complete before it is scaled. kind_ selects the builder, the form state
// and the form name, and these three have to belong to the same kind.
QuickTestWindow::QuickTestWindow(Program& program, Kind kind, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      program_(program),
      kind_(kind),
      formName_(kind == Kind::Triode ? "frmQTtriode" : "frmQTpentode") {
  setObjectName(formName_);
  setFont(WindowFont(9.75));
  if (kind_ == Kind::Triode) {
    buildTriode();
    binder_.attach(this, program_.app.ui.frmQTtriode);
  } else {
    buildPentode();
    binder_.attach(this, program_.app.ui.frmQTpentode);
  }
  AddQuickTestLibraryRow(this, program_, kind_ == Kind::Triode);
  ApplyMnemonics(this);  // the library row's buttons
  ScaleToDesktop(this);
  FitCaptions(this);
  noDefaultButtons();  // the window may be on screen already
  // After attach: the binder's own handlers must see a click first.
  connectEvents();
  // The program receives a pointer to a member of this window, which the destructor has to
  // withdraw.
  program_.registerForm(formName_, &binder_);
}

// The body of a destructor runs before the members are destroyed, so the form is unregistered
// while binder_ still exists.
QuickTestWindow::~QuickTestWindow() { program_.unregisterForm(formName_); }

// A nonzero code makes the box a checked field: Enter calls check() through the signal, and loss
// of focus reaches it through eventFilter(), which looks the code up in codes_. Code 0 leaves the
// box without either.
QLineEdit* QuickTestWindow::box(QWidget* parent, const char* name, const QString& accessible, int code, int x,
                                int y, int w) {
  auto* e = Make<QLineEdit>(parent, name, accessible, Row(x, y, w));
  e->setAlignment(Qt::AlignRight);
  if (code) {
    codes_[e] = code;
    e->installEventFilter(this);
    connect(e, &QLineEdit::returnPressed, this, [this, code] { check(code); });
  }
  return e;
}

void QuickTestWindow::buildTriode() {
  // The currents frame ends at 256 + 143 = 399, with 8 px below it. buildVerdict() reads this
  // height as the top of its own frame and adds 92, so the finished window is 499 high.
  setFixedSize(852, 407);
  buildSettings({{{"Va1", "txtVa1", "lblVa1", "txtVa1Proc", "txtVa1Step", 21},
                  {"Va2", "txtVa2", "lblVa2", "txtVa2Proc", "txtVa2Step", 31},
                  {"Vg", "txtVg", nullptr, "txtVgProc", "txtVgStep", 41}}});

  // Derivatives of both sections with their nominal values.
  auto* d = Frame(this, "frmDerivatives", "Derivatives", {388, 6, 456, 244});
  Heading(d, "Section 1", 88, 20, 106);
  Heading(d, "Section 2", 208, 20, 106);
  // For sections 1 and 2, v, u and p name the labels of the value, its unit and its percentage. A
  // null u1 or u2 means a ratio without a unit; nomUnit must be "" instead of null there, because
  // the loop reads its first character.
  struct Deriv {
    const char *name, *num, *den;
    const char *v1, *u1, *p1, *v2, *u2, *p2, *nom, *nomUnit;
    const char* figure;
    int code;
  };
  const Deriv ds[] = {
      {"Ra=", "dVa", "dIa", "lblVa1Ia1", "lblVa1Ia1ohm", "lblRa1Proc", "lblVa2Ia2", "lblVa2Ia2ohm", "lblRa2Proc",
       "txtRaNom", "(kohm)", "Ra", 13},
      {"gm=", "dIa", "dVg", "lblIa1Vg", "lblIa1VgmA", "lblGm1Proc", "lblIa2Vg", "lblIa2VgmA", "lblGm2Proc",
       "txtGmNom", "(mA/V)", "gm", 14},
      {"mu=", "dVa", "dVg", "lblMu1", nullptr, "lblMu1Proc", "lblMu2", nullptr, "lblMu2Proc", "txtMuNom", "",
       "mu", 15},
  };
  int y = 50;
  // A row takes 46 px of its 64: value and unit at y, percentage and nominal box at y + 24. The
  // rows start at 50, 114 and 178, so the last ends at 224, inside the frame's 244.
  for (const auto& r : ds) {
    QString f = r.figure;
    Text(d, r.name, 6, y + 11, 34);
    // The frame owns the fraction through Qt's parent link and deletes it, so no pointer is kept.
    new Fraction(d, r.num, r.den, 40, y);
    Value(d, r.v1, f + " section 1", 88, y, 58, UnitOf(r.u1));
    // Without a unit label a fixed "( -- )" fills the column; it has no object name for other code
    // to find it by.
    if (r.u1) Unit(d, r.u1, f + " section 1 unit", 148, y, 48);
    else Text(d, "( -- )", 148, y, 48);
    Percent(d, r.p1, f + " section 1", 88, y + 24, 58);
    Text(d, "%", 148, y + 24, 14);
    Value(d, r.v2, f + " section 2", 208, y, 58, UnitOf(r.u2));
    if (r.u2) Unit(d, r.u2, f + " section 2 unit", 268, y, 48);
    else Text(d, "( -- )", 268, y, 48);
    Percent(d, r.p2, f + " section 2", 208, y + 24, 58);
    Text(d, "%", 268, y + 24, 14);
    Text(d, "Nom", 330, y, 50, Qt::AlignHCenter);
    // The unit becomes part of the spoken name when there is one: "Nominal Ra (kohm)", but just
    // "Nominal mu".
    box(d, r.nom, "Nominal " + f + (*r.nomUnit ? QString(" ") + r.nomUnit : QString()), r.code, 330, y + 24, 50);
    Text(d, r.nomUnit, 384, y + 24, 50);
    y += 64;
  }

  buildCurrents({{{"Ia1 (mA)", "lblIa1", "txtIa1Nom", "ProgressBar1", "lblIa1Proc", "Ia1", 11},
                  {"Ia2 (mA)", "lblIa2", "txtIa2Nom", "ProgressBar2", "lblIa2Proc", "Ia2", 12}}},
                143);
  // One tolerance per figure serves both sections, hence two verdict labels to a column. Code 52
  // is left out here; the pentode window uses it for the tolerance of Is.
  buildVerdict({{"Ia", "txtIaTol", {"lblIa1Pass", "lblIa2Pass"}, 51},
                {"Ra", "txtRaTol", {"lblRa1Pass", "lblRa2Pass"}, 53},
                {"gm", "txtGmTol", {"lblGm1Pass", "lblGm2Pass"}, 54},
                {"mu", "txtMuTol", {"lblMu1Pass", "lblMu2Pass"}, 55}},
               2);
}

void QuickTestWindow::buildPentode() {
  setFixedSize(852, 406);
  // The field codes are the same as in the triode window, although 31 stands for Vs here and Va2
  // there. check() keeps them apart by calling the checking function of its own kind.
  buildSettings({{{"Va", "txtVa", "lblVa", "txtVaProc", "txtVaStep", 21},
                  {"Vs", "txtVs", "lblVs", "txtVsProc", "txtVsStep", 31},
                  {"Vg", "txtVg", nullptr, "txtVgProc", "txtVgStep", 41}}});

  // Derivatives: anode figures left (with nominals), screen figures right.
  auto* d = Frame(this, "frmDerivatives", "Derivatives", {388, 6, 456, 244});
  Heading(d, "Ia", 82, 20, 100);
  Heading(d, "Is", 352, 20, 96);
  // A null proc drops the percentage and the nominal box together, so nom and nomUnit may be null
  // in that row and its code is not used. A null unit is independent of this and just gives the
  // fixed "( -- )".
  struct Left {
    const char *name, *num, *den, *value, *unit, *proc, *nom, *nomUnit, *figure;
    int code;
  };
  const Left ls[] = {
      {"Ra=", "dVa", "dIa", "lblVaIa", "lblVaIaohm", "lblRaProc", "txtRaNom", "(kohm)", "Ra", 13},
      {"", "dIa", "dVs", "lblIaVs", "lblIaVsmA", nullptr, nullptr, nullptr, "Gm1", 0},
      {"gm=", "dIa", "dVg", "lblIaVg", "lblIaVgmA", "lblGmProc", "txtGmNom", "(mA/V)", "gm", 14},
      {"mu1=", "dVa", "dVg", "lblMu1", nullptr, "lblMuProc", "txtMuNom", "", "mu1", 15},
  };
  // Rows are 48 px apart here, so four fit: they start at 46, 94, 142 and 190, and the last ends
  // at 235 of the frame's 244.
  int y = 46;
  // The left column starts clear of the frame's border.
  const int lx = 8;
  for (const auto& r : ls) {
    QString f = r.figure;
    Text(d, r.name, lx + 2, y + 11, 36);
    new Fraction(d, r.num, r.den, lx + 38, y);
    Value(d, r.value, f, lx + 80, y, 52, UnitOf(r.unit));
    if (r.unit) Unit(d, r.unit, f + " unit", lx + 134, y, 46);
    else Text(d, "( -- )", lx + 134, y, 46);
    if (r.proc) {
      Percent(d, r.proc, f, lx + 80, y + 23, 52);
      Text(d, "%", lx + 134, y + 23, 14);
      Text(d, "Nom", lx + 178, y, 42, Qt::AlignHCenter);
      box(d, r.nom, "Nominal " + f + (*r.nomUnit ? QString(" ") + r.nomUnit : QString()), r.code, lx + 178,
          y + 23, 42);
      Text(d, r.nomUnit, lx + 222, y + 23, 50);
    }
    y += 48;
  }
  struct Right {
    const char *name, *num, *den, *value, *unit, *figure;
  };
  const Right rs[] = {
      {"", "dIs", "dVa", "lblIsVa", "lblIsVamA", "Gm2"},
      {"", "dVs", "dIs", "lblVsIs", "lblVsIsohm", "Rs"},
      {"", "dIs", "dVg", "lblIsVg", "lblIsVgmA", "Gms"},
      {"mu2=", "dVs", "dVg", "lblMu2", nullptr, "mu2"},
  };
  // Back to the first row: with the same start and step, the screen figures line up with the anode
  // figures beside them.
  y = 46;
  for (const auto& r : rs) {
    QString f = r.figure;
    Text(d, r.name, 274, y + 11, 36);
    new Fraction(d, r.num, r.den, 310, y);
    Value(d, r.value, f, 352, y, 52, UnitOf(r.unit));
    if (r.unit) Unit(d, r.unit, f + " unit", 406, y, 46);
    else Text(d, "( -- )", 406, y, 46);
    y += 48;
  }

  buildCurrents({{{"Ia (mA)", "lblIa", "txtIaNom", "ProgressBar1", "lblIaProc", "Ia", 11},
                  {"Is (mA)", "lblIs", "txtIsNom", "ProgressBar2", "lblIsProc", "Is", 12}}},
                142);
  // With one section the loop in buildVerdict() reads just pass[0], so the null second name is not
  // used.
  buildVerdict({{"Ia", "txtIaTol", {"lblIaPass", nullptr}, 51},
                {"Is", "txtIsTol", {"lblIsPass", nullptr}, 52},
                {"Ra", "txtRaTol", {"lblRaPass", nullptr}, 53},
                {"gm", "txtGmTol", {"lblGmPass", nullptr}, 54},
                {"mu1", "txtMuTol", {"lblMuPass", nullptr}, 55}},
               1);
}

// Settings: centre, measured and stepping of each voltage, the buttons and
// the title; both windows alike but for the names of the voltages.
void QuickTestWindow::buildSettings(const std::array<SettingRow, 3>& rows) {
  auto* s = Frame(this, "frmSettings", "Settings", {8, 6, 372, 244});
  Heading(s, "Center", 44, 20, 76);
  Heading(s, "Meas", 126, 20, 76);
  Heading(s, "Stepping", 206, 20, 150);
  int y = 50;
  // Each voltage takes three consecutive codes: the centre, the stepping in percent and the
  // stepping in volts. Vs or Va2 with code 31 thus gets 31, 32 and 33, so new base codes must
  // leave room for two more.
  for (const auto& r : rows) {
    QString q = r.label;
    Text(s, q, 10, y, 34);
    box(s, r.centre, q + " (V)", r.code, 44, y, 62);
    Text(s, "V", 108, y, 14);
    // Vg has no measured value; its place in the column stays empty and the stepping boxes keep
    // their positions.
    if (r.meas) {
      Value(s, r.meas, q + " measured (V)", 126, y, 62);
      Text(s, "V", 190, y, 14);
    }
    box(s, r.proc, q + " stepping (%)", r.code + 1, 206, y, 52);
    Text(s, "%", 260, y, 14);
    box(s, r.step, q + " stepping (V)", r.code + 2, 278, y, 62);
    Text(s, "V", 342, y, 14);
    y += 32;
  }
  Make<QPushButton>(s, "cmdTest", "Test", {10, 150, 90, 28});
  Make<QCheckBox>(s, "chkTriode", "triode", {116, 150, 80, 28});
  Make<QCheckBox>(s, "chkPentode", "pentode", {200, 150, 90, 28});
  Make<QPushButton>(s, "cmdReport", "Report", {10, 182, 90, 28});
  Make<QCheckBox>(s, "chkAppend", "Append", {116, 182, 90, 28});
  Text(s, "Title:", 10, 214, 40);
  // The title is free text, so code 0 keeps it out of the field checks, and the right alignment
  // box() sets for numbers is undone.
  box(s, "txtTitle", "Title", 0, 52, 214, 308)->setAlignment(Qt::AlignLeft);
}

// Currents with their bars against the nominal values.
void QuickTestWindow::buildCurrents(const std::array<CurrentRow, 2>& rows, int height) {
  auto* c = Frame(this, "frmCurrents", "Currents", {8, 256, 836, height});
  int y = 30;
  for (const auto& r : rows) {
    QString f = r.figure;
    Text(c, r.label, 10, y, 72);
    Value(c, r.value, f, 84, y, 62, "mA");
    Text(c, "Nom", 156, y, 30);
    box(c, r.nom, "Nominal " + f + " (mA)", r.code, 188, y, 56);
    Bar(c, r.bar, f + " (% of nominal)", 262, y, 480);
    Percent(c, r.proc, f, 752, y, 50);
    Text(c, "%", 804, y, 16);
    y += 70;
  }
  // The first bar covers 30 to 52 and the second starts at 100, so a scale 30 px high at 55 fits
  // between them and its ticks face both. Its x and width must be those passed to Bar().
  new BarScale(c, 262, 55, 480);
}

// The verdict: a tolerance box and "PASS" / "FAIL" per graded figure (one
// per section), and the tube's verdict.
void QuickTestWindow::buildVerdict(const std::vector<VerdictColumn>& columns, int sections) {
  // The height set by the caller is where this frame begins, so this has to run after the caller's
  // setFixedSize() and before the window is scaled.
  const int top = height();
  setFixedSize(width(), top + 92);
  auto* v = Frame(this, "frmVerdict", "Verdict", {8, top, 836, 86});
  Text(v, "Tolerance +/-", 10, 26, 96);
  Text(v, sections > 1 ? "Section 1 / 2" : "Figure", 10, 54, 96);
  int x = 112;
  // Columns are 128 px wide. With five of them the last starts at 624 and its widgets end at 716,
  // clear of the tube's verdict at 740; a sixth would run into it.
  for (const auto& c : columns) {
    QString f = c.figure;
    Text(v, f, x, 26, 30);
    box(v, c.tol, "Tolerance of " + f + " (% of nominal)", c.code, x + 30, 26, 44);
    Text(v, "%", x + 76, 26, 16);
    // Two labels fill 108 px of the column, at x and x + 56. The pass array needs a name for every
    // section counted here.
    for (int s = 0; s < sections; ++s)
      new VerdictLabel(v, c.pass[s], sections > 1 ? f + " section " + QString::number(s + 1) + " verdict" : f + " verdict",
                       Row(x + s * 56, 54, 52));
    x += 128;
  }
  Text(v, "Tube:", 740, 18, 80, Qt::AlignHCenter);
  new VerdictLabel(v, "lblVerdict", "Tube verdict", QRect(740, 42, 80, 34));
  // Replaces the smaller font the VerdictLabel constructor has set.
  findChild<QLabel*>("lblVerdict")->setFont(WindowFont(12, true));
}

// The handlers are chosen once, when the window is built, since kind_ is settled by then. Both
// buttons go through run(), so they share running_: a report asked for during a test counts as a
// second operation.
void QuickTestWindow::connectEvents() {
  bool triode = kind_ == Kind::Triode;
  connect(Named<QPushButton>(this, "cmdTest"), &QPushButton::clicked, this,
          [this, triode] { run(triode ? &QTTCmdTest_Click : &QTPCmdTest_Click); });
  connect(Named<QPushButton>(this, "cmdReport"), &QPushButton::clicked, this,
          [this, triode] { run(triode ? &QTTCmdReport_Click : &QTPCmdReport_Click); });
  // The switch box of the other test; the own one only shows which is in use.
  auto* sw = Named<QCheckBox>(this, triode ? "chkPentode" : "chkTriode");
  OnStateChange(sw, this, [this, triode] {
    Program& p = program_;
    (triode ? QTTChkPentode_Click : QTPChkTriode_Click)(p.app);
    p.pushAll();
    // The other window is looked up after the push and may be null, in which case nothing is
    // raised.
    if (auto* w = p.window(triode ? "frmQTpentode" : "frmQTtriode")) {
      w->raise();
      w->activateWindow();
    }
  });
}

// A check can make the field lose the focus, for example through a message box, and eventFilter()
// would then call this again; checking_ stops that nested call. closing_ stops the check that the
// loss of focus on closing would start.
void QuickTestWindow::check(int code) {
  if (checking_ || closing_) return;
  checking_ = true;
  RunWindowOperation(program_.app, [this, code] {
    if (kind_ == Kind::Triode) CheckFieldsTriode(program_.app, code);
    else CheckFieldsPentode(program_.app, code);
  });
  // Done with checking_ still set, so a change of focus during the push starts no further check.
  program_.pushAll();
  checking_ = false;
}

// Runs a button's operation and, if the user closed the window meanwhile, carries out the
// postponed unload. Closing during a test, for instance, makes closeEvent() hide the form and set
// unloadAfterRun_; once the operation returns, the unload happens here.
void QuickTestWindow::run(void (*operation)(App&)) {
  if (running_) {
    // A second click while the run services events: the operation itself
    // tells the user (the heater message), nothing else happens.
    RunWindowOperation(program_.app, [this, operation] { operation(program_.app); });
    program_.pushAll();
    return;
  }
  // Set before the operation starts, because the events it serves can call run() and closeEvent()
  // from inside it.
  running_ = true;
  RunWindowOperation(program_.app, [this, operation] { operation(program_.app); });
  running_ = false;
  if (unloadAfterRun_) {
    unloadAfterRun_ = false;
    // Set before the unload, as in closeEvent(), so that a field losing the focus is no longer
    // checked.
    closing_ = true;
    if (kind_ == Kind::Triode) FrmQTtriode_Unload(program_.app);
    else FrmQTpentode_Unload(program_.app);
  }
  program_.pushAll();
}

// Qt also sends FocusOut when the whole window loses activation, so switching to another window
// checks the field too. The event is passed on, because the line edit has its own work to do on
// it.
bool QuickTestWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    auto it = codes_.find(watched);
    if (it != codes_.end()) check(it->second);
  }
  return QWidget::eventFilter(watched, event);
}

// Push buttons in a QDialog are auto-default, so Enter in a number box would also click one of
// them, for instance starting a test. Here Enter is meant just to check the field.
void QuickTestWindow::noDefaultButtons() {
  for (auto* b : findChildren<QPushButton*>()) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
}

void QuickTestWindow::showEvent(QShowEvent* e) {
  // Repeated ahead of the base class for buttons added or changed since the constructor ran.
  noDefaultButtons();
  QDialog::showEvent(e);
}

void QuickTestWindow::closeEvent(QCloseEvent* e) {
  if (running_) {
    // The run still writes into this window; it is unloaded when it ends.
    unloadAfterRun_ = true;
    // The window disappears through its form state, which the push below passes on, while the
    // ignored event keeps Qt from closing the widget under the running operation.
    if (kind_ == Kind::Triode) program_.app.ui.frmQTtriode.window.visible = false;
    else program_.app.ui.frmQTpentode.window.visible = false;
    e->ignore();
    program_.pushAll();
    return;
  }
  closing_ = true;
  if (kind_ == Kind::Triode) FrmQTtriode_Unload(program_.app);
  else FrmQTpentode_Unload(program_.app);
  e->accept();
  program_.pushAll();
}

namespace {

// A quick-test window comes up beside the main window's heater button, not
// over it: the test needs the heater on, and the window says so.
QWidget* ClearOfHeaterButton(QWidget* w, QWidget* main) {
  auto* b = main ? main->findChild<QWidget*>("cmdMeasStart") : nullptr;
  // Without a main window or its heater button there is nothing to avoid, and the window keeps its
  // position.
  if (!b || !w) return w;
  // In screen coordinates, with a border of 8 px on all sides.
  const QRect button = QRect(b->mapToGlobal(QPoint(0, 0)), b->size()).adjusted(-8, -8, 8, 8);
  const QRect screen = main->screen() ? main->screen()->availableGeometry() : QRect();
  // Room for the title bar the window manager adds above the window.
  const QSize size = w->size() + QSize(0, 40);
  // Tried in the order right, below, above. For a button of 100 x 30 at (100, 200) the bordered
  // area ends at x = 207, so the first place has x = 215. A height of 539 gives y = 214 - 269 =
  // -55, which the clamp moves to the top of a screen starting at 0.
  const QPoint tries[] = {{button.right() + 8, button.center().y() - size.height() / 2},
                          {button.left(), button.bottom() + 8},
                          {button.left(), button.top() - size.height() - 8}};
  // The first place on the screen and clear of the button; on a screen too
  // small for that, the first clear one that starts on the screen.
  for (bool whole : {true, false}) {
    for (QPoint at : tries) {
      if (!screen.isEmpty()) {
        // std::clamp needs its lower bound not above the upper one; std::max ensures that when the
        // window is wider than the screen. The second pass keeps just the upper-left corner on the
        // screen.
        const int right = whole ? std::max(screen.left(), screen.right() - size.width()) : screen.right();
        const int bottom = whole ? std::max(screen.top(), screen.bottom() - size.height()) : screen.bottom();
        at.setX(std::clamp(at.x(), screen.left(), right));
        at.setY(std::clamp(at.y(), screen.top(), bottom));
      }
      if (!QRect(at, size).intersects(button)) {
        // The place found includes the title bar, so the window itself goes 40 px lower.
        w->move(at + QPoint(0, 40));
        return w;
      }
    }
  }
  return w;
}

}  // namespace

// The factories create a window when the program calls them, with the main window as its Qt
// parent. The button action keeps a reference to the program, which therefore has to outlive it.
void RegisterQuickTestWindows(Program& program) {
  program.addWindow("frmQTtriode", &program.app.ui.frmQTtriode.window, [](Program& p) -> QWidget* {
    return ClearOfHeaterButton(new QuickTestWindow(p, QuickTestWindow::Kind::Triode, p.mainWindow()), p.mainWindow());
  });
  program.addWindow("frmQTpentode", &program.app.ui.frmQTpentode.window, [](Program& p) -> QWidget* {
    return ClearOfHeaterButton(new QuickTestWindow(p, QuickTestWindow::Kind::Pentode, p.mainWindow()),
                               p.mainWindow());
  });
  program.setButtonAction("cmdQT", [&program] {
    ShowQuickTestWindow(program.app);
    program.pushAll();
    // Type 2 is the pentode test; other values lead to the triode window. The type is read after
    // ShowQuickTestWindow() has run, so a change made there counts.
    const char* name = program.app.st.qt.intQTtype == 2 ? "frmQTpentode" : "frmQTtriode";
    if (auto* w = program.window(name)) {
      w->raise();
      w->activateWindow();
    }
  });
}

}  // namespace kelvaro::qt
