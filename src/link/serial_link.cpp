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

bool ExpectsResult(const std::string& cmd) {
  const std::string code = cmd.substr(0, 2);
  return code == "10" || code == "50";
}

void CloseLink(const LinkPort& link) {
  if (link.ahead) *link.ahead = {};
  // An exchange still travelling on another thread ends first.
  if (link.pump) link.pump->runServing({});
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
  // A result not taken is gone with the next command.
  if (link.ahead) *link.ahead = {};
  if (blnFault) return;
  if (link.ahead && link.elsewhere() && ExpectsResult(cmd)) {
    Tracer::SentAndReceived x = Tracer(link).sendCharsAndReceive(cmd);
    Report(link, x.sent.error, blnFault);
    // The result's own outcome waits for RecString, where it would have come.
    if (x.sent.ok()) *link.ahead = {true, std::move(x.received.result), std::move(x.received.error)};
    return;
  }
  Report(link, Tracer(link).sendChars(cmd).error, blnFault);
}

void RecString(const LinkPort& link, std::string& result, bool& blnFault) {
  result.clear();
  if (blnFault) return;
  if (link.ahead && link.ahead->held) {
    LinkAhead a = std::move(*link.ahead);
    *link.ahead = {};
    result = std::move(a.result);
    Report(link, a.error, blnFault);
    return;
  }
  TracerReply r = Tracer(link).receive();
  result = std::move(r.result);
  Report(link, r.error, blnFault);
}

void SndEsc(const LinkPort& link) {
  bool fault = false;
  if (!OpenLink(link, fault)) return;
  Tracer(link).escape();
}

}  // namespace kelvaro
