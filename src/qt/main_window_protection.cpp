// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/main_window_protection.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>

#include "common/number_text.h"
#include "library/tube_presets.h"
#include "qt/program.h"
#include "windows/main_window_logic.h"

namespace kelvaro::qt {
namespace {

QString Shown(double v) {
  if (!(v > 0)) return {};
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4g", v);
  return QString::fromLatin1(buf);
}

// A typed limit; an empty box or anything not a positive number is none.
double Typed(const QLineEdit* box) {
  double v = 0;
  return ParseNumber(box->text().toStdString(), v) && std::isfinite(v) && v > 0 ? v : 0;
}

template <class W>
W* Named(W* w, const char* name, const char* accessible) {
  w->setObjectName(name);
  w->setAccessibleName(accessible);
  return w;
}

}  // namespace

ProtectionDialog::ProtectionDialog(QWidget* parent, Program& program,
                                   std::function<void(const std::function<void()>&)> act)
    : QDialog(parent), program_(program), act_(std::move(act)) {
  setObjectName("frmProtection");
  setAccessibleName("Protection");
  setWindowTitle("Protection");
  auto* form = new QFormLayout;
  protect_ = Named(new QCheckBox("Protect the tube", this), "chkProtect", "Protect the tube");
  type_ = Named(new QComboBox(this), "cboTubeType", "Tube type");
  for (const auto& name : TubeTypeChoices()) type_->addItem(name.empty() ? QString("(none)") : QString::fromStdString(name));
  pa_ = Named(new QLineEdit(this), "txtPaMax", "Maximum anode dissipation (W)");
  pg2_ = Named(new QLineEdit(this), "txtPg2Max", "Maximum screen dissipation (W)");
  ik_ = Named(new QLineEdit(this), "txtIkMax", "Maximum cathode current (mA)");
  heater_ = Named(new QLineEdit(this), "txtHeaterMax", "Highest heater voltage (V)");
  ratings_ = Named(new QLabel(this), "lblRatings", "Ratings of the tube type");
  ratings_->setWordWrap(true);
  // Room for three lines, so a longer source does not push the boxes about.
  ratings_->setMinimumHeight(ratings_->fontMetrics().lineSpacing() * 3 + 4);
  ratings_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  form->addRow(protect_);
  form->addRow("Tube type:", type_);
  form->addRow(ratings_);
  form->addRow("Max. anode dissipation (W):", pa_);
  form->addRow("Max. screen dissipation (W):", pg2_);
  form->addRow("Max. cathode current (mA):", ik_);
  form->addRow("Max. heater voltage (V):", heater_);
  auto* hint = new QLabel("An empty box takes the rating of the tube type. With neither, \"Pmax:\" is the anode limit.", this);
  hint->setObjectName("lblProtectionHint");
  hint->setAccessibleName("How the limits are chosen");
  hint->setWordWrap(true);
  form->addRow(hint);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->setObjectName("btnProtection");
  buttons->button(QDialogButtonBox::Ok)->setObjectName("cmdProtectionOK");
  buttons->button(QDialogButtonBox::Ok)->setAccessibleName("OK");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("cmdProtectionCancel");
  buttons->button(QDialogButtonBox::Cancel)->setAccessibleName("Cancel");
  connect(buttons, &QDialogButtonBox::accepted, this, &ProtectionDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(type_, &QComboBox::currentIndexChanged, this, [this] { showRatings(); });
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  setMinimumWidth(360);
  load();
}

void ProtectionDialog::load() {
  const auto& p = program_.app.st.protect;
  protect_->setChecked(p.enabled);
  const library::TubeRatings* r = library::FindRatings(p.tubeType);
  const int at = r ? type_->findText(QString::fromStdString(r->name)) : 0;
  type_->setCurrentIndex(at < 0 ? 0 : at);
  pa_->setText(Shown(p.paMax));
  pg2_->setText(Shown(p.pg2Max));
  ik_->setText(Shown(p.ikMax));
  heater_->setText(Shown(p.heaterMax));
  showRatings();
}

void ProtectionDialog::showRatings() {
  const int i = type_->currentIndex();
  const library::TubeRatings* r = i > 0 ? library::FindRatings(type_->currentText().toStdString()) : nullptr;
  if (!r) {
    ratings_->setText("No tube type: only the limits typed below.");
    return;
  }
  QString t = QString("Heater %1 V").arg(Shown(r->vf));
  if (r->vfSeries > 0) t += QString(" (%1 V in series)").arg(Shown(r->vfSeries));
  if (r->paMax > 0) t += QString(", anode %1 W").arg(Shown(r->paMax));
  if (r->pg2Max > 0) t += QString(", screen %1 W").arg(Shown(r->pg2Max));
  if (r->ikMax > 0) t += QString(", cathode %1 mA (guarded only when typed below)").arg(Shown(r->ikMax));
  if (r->vaMax > 0) t += QString(", anode voltage %1 V").arg(Shown(r->vaMax));
  t += QString(" (%1).").arg(QString::fromStdString(r->source));
  ratings_->setText(t);
}

void ProtectionDialog::accept() {
  ProtectionSettings chosen = program_.app.st.protect;
  chosen.enabled = protect_->isChecked();
  chosen.tubeType = type_->currentIndex() > 0 ? type_->currentText().toStdString() : std::string();
  chosen.paMax = Typed(pa_);
  chosen.pg2Max = Typed(pg2_);
  chosen.ikMax = Typed(ik_);
  chosen.heaterMax = Typed(heater_);
  QDialog::accept();
  act_([this, chosen] { ApplyProtection(program_.app, chosen); });
}

void AddProtection(QWidget* window, QMenu* menu, QStatusBar* status, Program& program,
                   std::function<void(const std::function<void()>&)> act) {
  program.app.st.protect.pmaxIsLimit = true;
  menu->addSeparator();
  QMenu* types = menu->addMenu("Tube &type");
  types->setObjectName("mnuTubeType");
  auto* group = new QActionGroup(types);
  group->setExclusive(true);
  for (const auto& name : TubeTypeChoices()) {
    auto* a = types->addAction(name.empty() ? QString("(none)") : QString::fromStdString(name));
    a->setObjectName(QString("mnuTubeType_%1").arg(name.empty() ? QString("none") : QString::fromStdString(name)));
    a->setCheckable(true);
    group->addAction(a);
    QObject::connect(a, &QAction::triggered, window, [&program, act, name] {
      act([&program, name] {
        ProtectionSettings chosen = program.app.st.protect;
        chosen.tubeType = name;
        ApplyProtection(program.app, chosen);
      });
    });
  }
  QObject::connect(types, &QMenu::aboutToShow, window, [types, &program] {
    const library::TubeRatings* r = library::FindRatings(program.app.st.protect.tubeType);
    const std::string now = r ? r->name : std::string();
    for (QAction* a : types->actions())
      a->setChecked(a->text() == (now.empty() ? QString("(none)") : QString::fromStdString(now)));
  });
  auto* dialog = menu->addAction("&Protection ...");
  dialog->setObjectName("mnuProtection");
  QObject::connect(dialog, &QAction::triggered, window, [window, &program, act] {
    auto* d = new ProtectionDialog(window, program, act);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->open();
  });
  auto* label = new QLabel(status);
  label->setObjectName("lblStatusProtection");
  label->setAccessibleName("Tube protection");
  label->setContentsMargins(6, 0, 10, 0);
  status->addWidget(label);
}

void UpdateProtectionStatus(QWidget* window, const Program& program) {
  auto* label = window->findChild<QLabel*>("lblStatusProtection");
  if (!label) return;
  const QString text = QString::fromStdString(ProtectionStatus(program.app));
  if (label->text() != text) label->setText(text);
}

}  // namespace kelvaro::qt
