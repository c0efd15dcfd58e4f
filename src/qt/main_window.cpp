// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/main_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "qt/program.h"
#include "shell/startup.h"

namespace kelvaro::qt {

MainWindow::MainWindow(Program& program) : program_(program) {
  setObjectName("Form1");
  build();
  binder_.attach(this, program_.app.ui.Form1);
  program_.registerForm("Form1", &binder_);
}

MainWindow::~MainWindow() { program_.unregisterForm("Form1"); }

void MainWindow::build() {
  setFixedSize(Tw(14970), Tw(9420));
  auto* setup = new QGroupBox("Measurement Set-Up", this);
  setup->setObjectName("frmSetup");
  setup->setGeometry(Tw(120), Tw(60), Tw(5900), Tw(6600));
  auto* misc = new QGroupBox("Miscellaneous", this);
  misc->setObjectName("frmCommunications");
  misc->setGeometry(Tw(120), Tw(6720), Tw(5900), Tw(2580));
  auto* graph = new QGroupBox("Curve Output", this);
  graph->setObjectName("frmGraph");
  graph->setGeometry(Tw(6120), Tw(60), Tw(8730), Tw(9240));

  auto combo = [](QWidget* parent, const char* name, int x, int y, int w) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setAccessibleName(name);
    c->setGeometry(Tw(x), Tw(y), Tw(w), Tw(315));
    return c;
  };
  auto* lbl = new QLabel(setup);
  lbl->setObjectName("lblSelectMeasType");
  lbl->setGeometry(Tw(120), Tw(300), Tw(3000), Tw(255));
  combo(setup, "cboMeasType", 120, 560, 5600);
  combo(setup, "cboIaRange", 600, 4300, 1500);
  combo(setup, "cboIsRange", 2200, 4300, 1500);
  combo(setup, "cboAverage", 600, 4800, 1500);
  combo(setup, "cboCompliance", 2200, 4800, 1500);
  auto* start = new QPushButton(setup);
  start->setObjectName("cmdMeasStart");
  start->setGeometry(Tw(120), Tw(5800), Tw(1800), Tw(500));
}

void MainWindow::closeEvent(QCloseEvent* e) {
  ShutDown(program_.app);
  program_.pushAll();
  e->accept();
}

}  // namespace kelvaro::qt
