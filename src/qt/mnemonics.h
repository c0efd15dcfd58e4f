// SPDX-License-Identifier: GPL-3.0-or-later
// Alt letters of the windows' buttons and check boxes. Each window has a
// fixed table, so a letter never moves; the control data keeps the caption
// as it is and only the widget shows it with the '&' before its letter.
#pragma once
#include <QString>
#include <span>

class QWidget;

namespace kelvaro::qt {

struct Mnemonic {
  const char* window;   // the window's objectName
  const char* control;  // the control's objectName
  char letter;          // lower case
};

// Every window's letters. A control whose caption changes at run time has a
// letter that each of its captions holds.
std::span<const Mnemonic> MnemonicTable();

// The letter of a control in a window, or 0.
char MnemonicOf(const QString& window, const QString& control);

// The caption as the widget shows it: an '&' before `letter` (any case)
// where it first starts a word, else where it first is; every '&' of the
// caption itself doubled. Without a letter, or one
// the caption does not hold, only the doubling.
QString WithMnemonic(const QString& caption, char letter);
// The caption a widget's text shows, the mnemonic marks taken out.
QString WithoutMnemonic(const QString& text);

// Gives the buttons of `window` that the binder does not caption their
// letters, and makes an Alt letter move the focus to its control before it
// acts, so a box being edited is committed first as on a click.
void ApplyMnemonics(QWidget* window);

}  // namespace kelvaro::qt
