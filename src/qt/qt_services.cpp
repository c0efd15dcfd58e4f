// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/qt_services.h"

#include <QApplication>
#include <algorithm>
#include <QFileDialog>
#include <QLibrary>
#include <QMessageBox>
#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <exception>
#include <iostream>
#include <thread>

#include "files/file_choice.h"
#include "qt/tone/tone_module.h"

namespace kelvaro::qt {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// "Kelvaro setup-file (*.kvs)|*.kvs" -> "Kelvaro setup-file (*.kvs)"; Qt takes
// the pattern from the parentheses. Several pairs ("a|*.a|b|*.b") become
// Qt's ";;"-separated list.
QString QtFilter(const std::string& filter) {
  QStringList out;
  std::size_t at = 0;
  do {
    auto bar = filter.find('|', at);
    std::string desc = filter.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
    std::string pattern = "*";
    at = std::string::npos;
    if (bar != std::string::npos) {
      auto next = filter.find('|', bar + 1);
      pattern = filter.substr(bar + 1, next == std::string::npos ? std::string::npos : next - bar - 1);
      if (next != std::string::npos) at = next + 1;
    }
    if (desc.find('(') == std::string::npos) desc += " (" + pattern + ")";
    out << Q(desc);
  } while (at != std::string::npos);
  return out.join(";;");
}

QWidget* Parent() { return QApplication::activeWindow(); }

}  // namespace

void QtClock::sleepMs(int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }

void QtMessages::show(const std::string& text, MsgIcon icon) {
  if (beforeShow) beforeShow();
  QMessageBox box(Parent());
  box.setWindowTitle(kMessageCaption);
  box.setText(Q(text));
  box.setIcon(icon == MsgIcon::Exclamation ? QMessageBox::Warning
              : icon == MsgIcon::Question  ? QMessageBox::Question
                                           : QMessageBox::NoIcon);
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
}

bool QtMessages::ask(const std::string& text, bool defaultNo) {
  if (beforeShow) beforeShow();
  QMessageBox box(Parent());
  box.setWindowTitle(kMessageCaption);
  box.setText(Q(text));
  box.setIcon(QMessageBox::Question);
  box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
  box.setDefaultButton(defaultNo ? QMessageBox::No : QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

std::string QtFileDialog::open(const std::string& filter, const std::string& initialDir) {
  return QFileDialog::getOpenFileName(Parent(), QString(), Q(initialDir), QtFilter(filter)).toStdString();
}

std::string QtFileDialog::save(const std::string& filter, const std::string& initialDir) {
  QFileDialog dialog(Parent(), QString(), Q(initialDir), QtFilter(filter));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // A name typed without extension gets the chosen filter's before the
  // dialog asks about overwriting, so the question names the file that is
  // written; the suffix follows the filter as the user changes it.
  const QStringList filters = QtFilter(filter).split(";;");
  auto suffixFor = [&filter](int entry) {
    QString withExt = Q(WithFilterExtension("x", filter, entry));
    return withExt.size() > 2 ? withExt.mid(2) : QString();
  };
  dialog.setDefaultSuffix(suffixFor(0));
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, &filters, suffixFor](const QString& f) {
    dialog.setDefaultSuffix(suffixFor(static_cast<int>(filters.indexOf(f))));
  });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  const int chosen = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
  return WithFilterExtension(dialog.selectedFiles().front().toStdString(), filter, std::max(chosen, 0));
}

std::filesystem::path ToneModulePath(const std::filesystem::path& program) {
  std::error_code ec;
  auto dir = program.parent_path();
  auto beside = dir / KELVARO_TONE_MODULE_NAME;
  if (std::filesystem::is_regular_file(beside, ec)) return beside;
  return (dir / KELVARO_TONE_INSTALL_DIR / KELVARO_TONE_MODULE_NAME).lexically_normal();
}

std::filesystem::path ToneModulePath() {
  std::error_code ec;
  auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || !program.is_absolute()) return {};
  return ToneModulePath(program);
}

void QtTone::load() {
  tried_ = true;
  if (module_.empty()) module_ = ToneModulePath();
  // Only an absolute path: QLibrary would search the library path for a bare
  // name.
  if (!module_.is_absolute()) return;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(module_, ec)) return;
  // Kept loaded for the program's life: the audio libraries start threads.
  QLibrary lib(QString::fromStdString(module_.string()));
  if (!lib.load()) {
    std::cerr << "kelvaro: no sound module, the system beep instead: " << lib.errorString().toStdString() << "\n";
    return;
  }
  play_ = reinterpret_cast<TonePlayFunction>(lib.resolve(kTonePlaySymbol));
  if (!play_) std::cerr << "kelvaro: " << module_.string() << " has no tone, the system beep instead\n";
}

void QtTone::beep(int hz, int ms) {
  if (!tried_) load();
  if (play_ && play_(hz, ms)) return;
  QApplication::beep();
  if (clock_)
    clock_->sleepMs(ms);
  else
    QThread::msleep(static_cast<unsigned long>(ms));
}

void QtEventPump::processEvents() {
  if (pushAll_) pushAll_();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtEventPump::serveEventsFor(IClock& clock, int ms) {
  if (!realTime_) {
    IEventPump::serveEventsFor(clock, ms);
    return;
  }
  if (pushAll_) pushAll_();
  // Blocks until an event arrives (a click, a repaint, an assistive tool's
  // query) or the time-out's timer fires, then serves what is pending.
  QEventLoop loop;
  QTimer timeout;
  timeout.setSingleShot(true);
  QObject::connect(&timeout, &QTimer::timeout, &loop, [] {});
  timeout.start(ms);
  loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void QtEventPump::runServing(const std::function<void()>& work) {
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  constexpr auto kWait = QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents;
  // A call from an event served below a running exchange waits its turn.
  while (busy_ && dispatcher) dispatcher->processEvents(kWait);
  if (!work) return;
  if (!realTime_ || !dispatcher) {
    work();
    return;
  }
  if (pushAll_) pushAll_();
  busy_ = true;
  std::exception_ptr failure;
  std::thread io([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    busy_ = false;
    dispatcher->wakeUp();
  });
  try {
    while (busy_) dispatcher->processEvents(kWait);
  } catch (...) {
    // Not past the thread while it still works on the port.
    io.join();
    throw;
  }
  io.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace kelvaro::qt
