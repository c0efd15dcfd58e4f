// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/serial_link.h"

#include "link/tracer.h"

namespace kelvaro {
namespace {

void Warn(const LinkPort& link, const std::string& text) { link.msg->show(text, MsgIcon::Exclamation); }

// Shows the error of an operation and sets the fault flag.
void Report(const LinkPort& link, const std::string& error, bool& blnFault) {
  if (error.empty()) return;
  Warn(link, error);
  blnFault = true;
}

}  // namespace

bool OpenLink(const LinkPort& link, bool& blnFault) {
  const TracerStatus s = Tracer(link).open();
  Report(link, s.error, blnFault);
  return s.ok();
}

void CloseLink(const LinkPort& link) {
  if (link.serial && link.serial->isOpen()) link.serial->close();
}

void SndString(const LinkPort& link, const std::string& cmd, bool& blnFault) {
  if (blnFault) {
    // A failed exchange sends nothing more, but the port and the traffic
    // view behave as for any send. The fault is already being reported, so a
    // port that will not open says nothing more here.
    if (link.serial && !link.serial->isOpen()) link.serial->open(link.intCOMport);
  } else {
    OpenLink(link, blnFault);
  }
  if (link.observer) link.observer->commandStarted();
  if (blnFault) return;
  Report(link, Tracer(link).sendChars(cmd).error, blnFault);
}

void RecString(const LinkPort& link, std::string& result, bool& blnFault) {
  result.clear();
  if (blnFault) return;
  TracerReply r = Tracer(link).receive();
  result = std::move(r.result);
  Report(link, r.error, blnFault);
}

void SndEsc(const LinkPort& link) {
  bool fault = false;
  if (!OpenLink(link, fault)) return;
  link.serial->writeChar(kEscapeChar);
}

}  // namespace kelvaro
