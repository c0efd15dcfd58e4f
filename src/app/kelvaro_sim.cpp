// SPDX-License-Identifier: GPL-3.0-or-later
// kelvaro-sim: a simulated Kelvaro on a pseudo-terminal. Prints the device
// to open (for example as KELVARO_PORT_1) and serves until interrupted.
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "sim/pty_server.h"
#include "sim/tcp_server.h"

namespace {

std::atomic<bool> gStop{false};

void OnSignal(int) { gStop = true; }

void Usage(std::ostream& o) {
  o << "Usage: kelvaro-sim [--paced] [--tube=NAME] [--version=N] [--supply=VOLTS] [--tcp=PORT] [--fault=KIND:N:AT]\n"
       "  --paced          pace every character at 9600 baud (1.04 ms), like the real line\n"
       "  --tube=NAME      simulated tube:";
  for (const auto& t : kelvaro::sim::KnownTubes()) o << ' ' << t.name;
  o << " (default " << kelvaro::sim::KnownTubes().front().name << ")\n"
       "  --version=N      hardware version 1 (300 V), 2 (1000 V, default) or 3 (50 V)\n"
       "  --supply=VOLTS   the instrument's supply voltage (default 19.5)\n"
       "  --tcp=PORT       serve as a raw TCP serial bridge on 127.0.0.1:PORT instead\n"
       "                   (0: any free port); the first line is then tcp:127.0.0.1:PORT\n"
       "  --fault=KIND:N:AT  a link fault on the N-th command (counted from 0) at its\n"
       "                   character AT: silence, wrong-echo, cut-result or bad-hex\n"
       "  --version        alone: print the tool's version\n"
       "  --help           print this help\n"
       "Prints the device to open on the first line, then serves until stopped.\n";
}

// "silence:12:1" -> Silence on command 12 from character 1.
bool ParseFault(const std::string& text, kelvaro::sim::Fault& f) {
  using kelvaro::sim::FaultKind;
  auto a = text.find(':'), b = text.rfind(':');
  if (a == std::string::npos || a == b) return false;
  const std::string kind = text.substr(0, a);
  if (kind == "silence") f.kind = FaultKind::Silence;
  else if (kind == "wrong-echo") f.kind = FaultKind::WrongEcho;
  else if (kind == "cut-result") f.kind = FaultKind::CutResult;
  else if (kind == "bad-hex") f.kind = FaultKind::BadHex;
  else return false;
  char* end = nullptr;
  const std::string n = text.substr(a + 1, b - a - 1), at = text.substr(b + 1);
  f.onCommand = static_cast<int>(std::strtol(n.c_str(), &end, 10));
  if (n.empty() || *end || f.onCommand < 0) return false;
  f.at = static_cast<int>(std::strtol(at.c_str(), &end, 10));
  return !at.empty() && !*end && f.at >= 1;
}

// "--name=value" or "--name value".
bool Value(int argc, char** argv, int& i, const std::string& name, std::string& value) {
  std::string a = argv[i];
  if (a.rfind(name + "=", 0) == 0) {
    value = a.substr(name.size() + 1);
    return true;
  }
  if (a == name && i + 1 < argc && argv[i + 1][0] != '-') {
    value = argv[++i];
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  bool paced = false;
  int version = 2;
  double supply = 19.5;
  std::string tube = kelvaro::sim::KnownTubes().front().name;
  std::vector<kelvaro::sim::Fault> faults;
  int tcpPort = -1;  // serve on a pseudo-terminal
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i], v;
    if (a == "--paced") {
      paced = true;
    } else if (Value(argc, argv, i, "--tube", v)) {
      if (!kelvaro::sim::FindTube(v)) {
        std::cerr << "kelvaro-sim: unknown tube \"" << v << "\"\n";
        Usage(std::cerr);
        return 2;
      }
      tube = v;
    } else if (Value(argc, argv, i, "--version", v)) {
      if (v != "1" && v != "2" && v != "3") {
        std::cerr << "kelvaro-sim: hardware version must be 1, 2 or 3, not \"" << v << "\"\n";
        return 2;
      }
      version = std::stoi(v);
    } else if (a == "--version") {
      std::cout << "kelvaro-sim " KELVARO_VERSION "\n";
      return 0;
    } else if (Value(argc, argv, i, "--supply", v)) {
      char* end = nullptr;
      supply = std::strtod(v.c_str(), &end);
      if (end == v.c_str() || *end || !(supply > 0 && supply < 100)) {
        std::cerr << "kelvaro-sim: the supply must be a voltage between 0 and 100, not \"" << v << "\"\n";
        return 2;
      }
    } else if (Value(argc, argv, i, "--tcp", v)) {
      char* end = nullptr;
      long p = std::strtol(v.c_str(), &end, 10);
      if (end == v.c_str() || *end || p < 0 || p > 65535) {
        std::cerr << "kelvaro-sim: --tcp wants a port number (0 for any free one), not \"" << v << "\"\n";
        return 2;
      }
      tcpPort = static_cast<int>(p);
    } else if (Value(argc, argv, i, "--fault", v)) {
      kelvaro::sim::Fault f{};
      if (!ParseFault(v, f)) {
        std::cerr << "kelvaro-sim: a fault is KIND:COMMAND:CHARACTER, for example silence:12:1, not \"" << v << "\"\n";
        return 2;
      }
      faults.push_back(f);
    } else if (a == "--help" || a == "-h") {
      Usage(std::cout);
      return 0;
    } else {
      std::cerr << "kelvaro-sim: unknown option " << a << "\n";
      Usage(std::cerr);
      return 2;
    }
  }

  kelvaro::sim::Instrument instrument(version);
  instrument.setTube(tube);
  instrument.setSupplyVolts(supply);
  for (const auto& f : faults) instrument.injectFault(f);
  kelvaro::sim::PtyServer pty(instrument);
  kelvaro::sim::TcpServer tcp(instrument);
  std::string error, device;
  if (tcpPort >= 0) {
    tcp.setPaced(paced);
    if (!tcp.open(tcpPort, error)) {
      std::cerr << "kelvaro-sim: " << error << "\n";
      return 1;
    }
    device = tcp.device();
  } else {
    pty.setPaced(paced);
    if (!pty.open(error)) {
      std::cerr << "kelvaro-sim: " << error << "\n";
      return 1;
    }
    device = pty.devicePath();
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::cout << device << std::endl;
  std::cerr << "kelvaro-sim: hardware version " << version << ", tube " << tube << ", supply " << supply << " V"
            << (paced ? ", paced at 9600 baud" : "") << "; stop with Ctrl+C\n";
  if (tcpPort >= 0)
    tcp.serve(gStop);
  else
    pty.serve(gStop);
  return 0;
}
