// SPDX-License-Identifier: GPL-3.0-or-later
// What the link tells a traffic view: the characters of each command as they
// go out and come back, the set-points and settings a command was built from,
// and every result decoded. The communication debug window implements it;
// with no observer the link draws nothing.
#pragma once
#include <string>

namespace kelvaro {

struct Setpoints;
struct SetpointCodes;
struct SettingsFields;
struct DecodedResult;

class ILinkObserver {
 public:
  virtual ~ILinkObserver() = default;
  // A command is about to go out (or would have, on a failed exchange): the
  // sent and echoed lines start empty.
  virtual void commandStarted() = 0;
  virtual void charSent(char c) = 0;
  virtual void charEchoed(char c) = 0;
  // The set-points of a "10", "20" or "40" command and their codes.
  virtual void setpointsEncoded(const Setpoints& volts, const SetpointCodes& codes) = 0;
  // The fields of a "00" settings command.
  virtual void settingsEncoded(const SettingsFields& fields) = 0;
  // A valid result and what it decoded to.
  virtual void resultDecoded(const std::string& result, const DecodedResult& decoded) = 0;
  // The port opened, but not quite as asked (no low-latency mode); what the
  // user can do about it.
  virtual void portNote(const std::string& note) { (void)note; }
};

}  // namespace kelvaro
