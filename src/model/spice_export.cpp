// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/spice_export.h"

#include <charconv>

namespace kelvaro {
namespace {

std::string Num(double v) { return ParameterText(v); }

// ln(1 + e^x) written so that no exp() can overflow on a wild Newton step:
// max(x, 0) + ln(1 + e^-|x|).
std::string SoftPlus(const std::string& x) { return "(uramp(" + x + ")+ln(1+exp(-abs(" + x + "))))"; }

std::string OneLine(std::string s) {
  for (char& c : s)
    if (c == '\r' || c == '\n') c = ' ';
  return s;
}

}  // namespace

std::string ParameterText(double v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
  return std::string(buf, r.ptr);
}

std::string SpiceName(const std::string& requested) {
  std::string n;
  for (unsigned char c : requested) {
    bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    n += keep ? static_cast<char>(c) : '_';
  }
  return n.empty() ? "TUBE" : n;
}

std::string SpiceSubcircuit(const ModelFit& fit, const std::string& requestedName,
                            const std::vector<std::string>& notes) {
  const LawInfo& info = LawInfoOf(fit.law);
  const std::string name = SpiceName(requestedName);
  const double* p = fit.params.data();
  std::string s;
  s += "* " + name + ": " + info.caption + " model fitted by the Kelvaro control program\n";
  for (const auto& n : notes) s += "* " + OneLine(n) + "\n";
  s += "* Fitted to " + std::to_string(fit.points) + " points on " + std::to_string(fit.curves) +
       " curves; RMS error " + Num(fit.rmsMa) + " mA (" + Num(fit.rmsPercent) + " % of the largest current, " +
       Num(fit.largestMa) + " mA)\n";
  s += std::string("* Verdict ") + VerdictText(fit.verdict);
  if (fit.validated) s += "; validation error " + Num(fit.validationPercent) + " % (each curve predicted from the others)";
  s += "\n";
  for (const auto& r : fit.reasons) s += "* - " + OneLine(r) + "\n";
  s += "* Parameters:";
  for (std::size_t i = 0; i < info.parameters.size() && i < fit.params.size(); ++i)
    s += std::string(" ") + info.parameters[i].name + "=" + Num(p[i]);
  s += "\n";

  switch (fit.law) {
    case TubeLaw::KorenTriode: {
      using namespace koren_triode;
      const std::string arg = Num(p[kp]) + "*(1/" + Num(p[mu]) + "+V(G,K)/sqrt(" + Num(p[kvb]) + "+V(A,K)*V(A,K)))";
      s += ".SUBCKT " + name + " A G K\n";
      s += "BA A K I=2/" + Num(p[kg1]) + "*pwr(uramp(V(A,K)/" + Num(p[kp]) + "*" + SoftPlus(arg) + ")," + Num(p[ex]) +
           ")\n";
      s += "RA A K 1G\nRG G K 1G\n";
      break;
    }
    case TubeLaw::KorenPentode: {
      using namespace koren_pentode;
      // The screen voltage divides; a nanovolt keeps a dead screen finite.
      const std::string vs = "(uramp(V(G2,K))+1e-9)";
      const std::string arg = Num(p[kp]) + "*(1/" + Num(p[mu]) + "+V(G1,K)/" + vs + ")";
      s += ".SUBCKT " + name + " A G2 G1 K\n";
      s += "BA A K I=2/" + Num(p[kg1]) + "*pwr(uramp(uramp(V(G2,K))/" + Num(p[kp]) + "*" + SoftPlus(arg) + ")," +
           Num(p[ex]) + ")*atan(uramp(V(A,K))/" + Num(p[kvb]) + ")\n";
      s += "BS G2 K I=pwr(uramp(V(G1,K)+uramp(V(G2,K))/" + Num(p[mu]) + ")," + Num(p[ex]) + ")/" + Num(p[kg2]) + "\n";
      s += "RA A K 1G\nRS G2 K 1G\nRG G1 K 1G\n";
      break;
    }
    case TubeLaw::DempwolfTriode: {
      using namespace dempwolf;
      const std::string ik = Num(p[G]) + "*pwr(" + SoftPlus(Num(p[C]) + "*(V(A,K)/" + Num(p[mu]) + "+V(G,K))") + "/" +
                             Num(p[C]) + "," + Num(p[gamma]) + ")";
      const bool grid = p[Gg] > 0;
      const std::string ig = Num(p[Gg]) + "*pwr(" + SoftPlus(Num(p[Cg]) + "*V(G,K)") + "/" + Num(p[Cg]) + "," +
                             Num(p[xi]) + ")";
      s += ".SUBCKT " + name + " A G K\n";
      // The cathode current splits: what the grid takes the anode does not get.
      s += "BA A K I=" + ik + (grid ? "-" + ig : "") + "\n";
      if (grid) s += "BG G K I=" + ig + "\n";
      s += "RA A K 1G\nRG G K 1G\n";
      break;
    }
  }
  s += ".ENDS " + name + "\n";
  return s;
}

}  // namespace kelvaro
