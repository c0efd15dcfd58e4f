// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/mnemonics.h"

#include <QAbstractButton>
#include <QEvent>
#include <QShortcutEvent>
#include <QWidget>

namespace kelvaro::qt {
namespace {

// The main window's menu bar takes Alt+F, M, V, T and H; its buttons have
// other letters. Clear, Store and Save to Library go without: the letters
// their captions hold are taken, and their menu entries have shortcuts.
// The start button's letter is in every caption it shows ("Heater on!",
// "Heating ...", "Heater 100% ...", "Heater off ...", "Measure Curve",
// "In Progress ..."), the quick test's in "Test" and "Wait!".
constexpr Mnemonic kTable[] = {
    {"Form1", "cmdMeasStart", 'e'},
    {"Form1", "cmdMeasStop", 'a'},
    {"Form1", "chkBeep", 'b'},
    {"Form1", "cmdQT", 'q'},
    {"Form1", "cmdPinsOn", 'n'},
    {"Form1", "ChkVglow", 'w'},
    {"Form1", "cmdDebugCom", 'd'},
    {"Form1", "cmdCalibration", 'c'},
    {"Form1", "cmdSave", 's'},
    {"Form1", "cmdSavePlot", 'p'},
    {"Form1", "cmdModel", 'l'},
    {"Form1", "cmdLibrary", 'y'},
    {"Form1", "cmdOpenSetup", 'o'},
    {"Form1", "cmdSaveSetup", 'u'},
    {"Form1", "chkKeepPlot", 'k'},
    {"Form1", "chkColor", 'r'},
    {"Form1", "chkGrid", 'g'},
    {"Form1", "cmdDistortion", 'i'},

    {"frmQTtriode", "cmdTest", 't'},
    {"frmQTtriode", "chkTriode", 'i'},
    {"frmQTtriode", "chkPentode", 'p'},
    {"frmQTtriode", "cmdReport", 'r'},
    {"frmQTtriode", "chkAppend", 'a'},
    {"frmQTtriode", "cmdKeepPreset", 'k'},
    {"frmQTtriode", "cmdSaveLibrary", 's'},
    {"frmQTpentode", "cmdTest", 't'},
    {"frmQTpentode", "chkTriode", 'i'},
    {"frmQTpentode", "chkPentode", 'p'},
    {"frmQTpentode", "cmdReport", 'r'},
    {"frmQTpentode", "chkAppend", 'a'},
    {"frmQTpentode", "cmdKeepPreset", 'k'},
    {"frmQTpentode", "cmdSaveLibrary", 's'},

    {"frmCom", "cmdCloseCom", 'c'},
    {"frmCom", "cmdEsc", 'e'},
    {"frmCom", "cmdPing", 'p'},
    {"frmCom", "chkDebug", 'd'},
    {"frmCom", "chkcorrection", 'v'},

    {"frmModel", "cmdFit", 'f'},
    {"frmModel", "chkShowModel", 's'},
    {"frmModel", "cmdExportSpice", 'e'},

    {"frmDist", "chkDistModel", 'u'},
    {"frmDist", "cmdAnalyze", 'a'},

    {"frmCal", "cmdReset", 'r'},
    {"frmCal", "cmdSave", 's'},

    {"frmPin", "cmdPinsClear", 'c'},

    {"frmSaveData", "cmdSaveMeasMX", 'm'},
    {"frmSaveData", "cmdSaveBlock", 'b'},
    {"frmSaveData", "cmdSaveList", 'l'},
    {"frmSaveData", "cmdSaveCsv", 'c'},
    {"frmSaveData", "chkAddText", 'a'},

    {"frmSavePlot", "cmdSavePlot1", 'a'},
    {"frmSavePlot", "cmdSavePlot2", 's'},

    {"frmLot", "cmdStart", 's'},
    {"frmLot", "cmdNext", 'n'},
    {"frmLot", "cmdSkip", 'k'},
    {"frmLot", "cmdFinish", 'f'},
    {"frmLot", "cmdStop", 't'},
    {"frmLot", "cmdSaveReport", 'r'},
    {"frmLot", "cmdSaveCsv", 'c'},
};

// An Alt letter gives its control the focus before the control acts, as a
// click does: the box left is committed first, by its window's own rule.
class FocusOnMnemonic : public QObject {
 public:
  explicit FocusOnMnemonic(QObject* parent) : QObject(parent) { setObjectName("mnemonicFocus"); }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Shortcut && !static_cast<QShortcutEvent*>(e)->isAmbiguous())
      if (auto* b = qobject_cast<QAbstractButton*>(watched);
          b && b->isEnabled() && (b->focusPolicy() & Qt::TabFocus) && !b->hasFocus())
        b->setFocus(Qt::ShortcutFocusReason);
    return false;
  }
};

}  // namespace

std::span<const Mnemonic> MnemonicTable() { return kTable; }

char MnemonicOf(const QString& window, const QString& control) {
  for (const Mnemonic& m : kTable)
    if (window == QLatin1String(m.window) && control == QLatin1String(m.control)) return m.letter;
  return 0;
}

QString WithMnemonic(const QString& caption, char letter) {
  // The letter where a word starts ("Save &As"), else its first place.
  qsizetype at = -1;
  for (qsizetype i = 0; letter && i < caption.size(); ++i) {
    if (caption[i].toLower() != QChar(letter)) continue;
    const bool wordStart = i == 0 || !caption[i - 1].isLetterOrNumber();
    if (at < 0 || wordStart) at = i;
    if (wordStart) break;
  }
  QString out;
  out.reserve(caption.size() + 2);
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (i == at) out += '&';
    out += caption[i] == '&' ? QString("&&") : QString(caption[i]);
  }
  return out;
}

QString WithoutMnemonic(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

void ApplyMnemonics(QWidget* window) {
  auto* focus = window->findChild<FocusOnMnemonic*>("mnemonicFocus", Qt::FindDirectChildrenOnly);
  if (!focus) focus = new FocusOnMnemonic(window);
  const QString name = window->objectName();
  for (const Mnemonic& m : kTable) {
    if (name != QLatin1String(m.window)) continue;
    // The window's own button: a window it owns may have one of that name.
    QAbstractButton* b = nullptr;
    for (auto* c : window->findChildren<QAbstractButton*>(m.control))
      if (c->window() == window) b = c;
    if (!b) continue;
    const QString shown = WithMnemonic(WithoutMnemonic(b->text()), m.letter);
    if (b->text() != shown) b->setText(shown);
    b->installEventFilter(focus);
  }
}

}  // namespace kelvaro::qt
