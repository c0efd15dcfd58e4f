// SPDX-License-Identifier: GPL-3.0-or-later
// match: the tubes of a type in the library grouped into pairs or quads by
// their newest quick test, as the Library window's matching does.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <ostream>
#include <sstream>

#include "cli/commands.h"
#include "cli/library_options.h"
#include "cli/session.h"
#include "cli/terminal_text.h"
#include "library/tube_presets.h"
#include "windows/library_window_logic.h"

namespace kelvaro::cli {
namespace {

// Fills a window state from the options, has the library window's own matching work on it, and
// shows the outcome as that window's text lines or as JSON. Everything passes through this one
// state: run sets its match fields, LibraryRunMatch is then called with it, and the outcome is
// read back from it, so the fields must be set before the call and read after it. The list
// splitter serves both the check of --figures and the filling of the state.
std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> out;
  std::stringstream in(list);
  // Empty items are dropped, so "Ia,,gm" gives two entries and "," gives none. Blanks are kept, so
  // "Ia, gm" holds " gm", which the --figures check refuses.
  for (std::string item; std::getline(in, item, ',');)
    if (!item.empty()) out.push_back(item);
  return out;
}

class Match : public Command {
 public:
  void define(CLI::App& sub) override {
    library_.define(sub, false);
    sub.add_option("--type", type_, "the tube type to match")->required();
    sub.add_option("--size", size_, "2 for pairs, 4 for quads")->required()->check(CLI::IsMember({2, 4}));
    sub.add_option("--tolerance", tolerance_, "the largest spread of a set, in % of its mean")
        ->required()
        ->check(CLI::Range(0.0, 100.0));
    sub.add_option("--figures", figures_, "the quick-test figures compared, of Ia, gm, Ra, mu, Is")
        ->check([](const std::string& v) -> std::string {
          for (const auto& f : Split(v))
            if (f != "Ia" && f != "gm" && f != "Ra" && f != "mu" && f != "Is") return "unknown figure " + f;
          // CLI11 takes an empty text from a check as acceptance and other text as the error to
          // show.
          return Split(v).empty() ? "no figure given" : "";
        });
    sub.add_option("--kind", kind_, "triode or pentode quick tests (default: as the type's preset, else triode)")
        ->check(CLI::IsMember({"triode", "pentode"}));
    sub.add_option("--time-limit", timeLimit_,
                   "seconds for improving the first, greedy grouping (default 1.5); a longer time never gives a "
                   "worse grouping")
        ->check(CLI::Range(0.0, 3600.0));
    sub.add_flag("--json", json_, "the sets as JSON on stdout");
  }

  int run(Session& s) override {
    library_.apply(s);
    auto kind = library::QuickKind::Triode;
    if (kind_ == "pentode") kind = library::QuickKind::Pentode;
    // The preset is consulted just when --kind is absent; a type without a built-in preset stays
    // at triode.
    if (kind_.empty())
      if (const auto* p = library::FindPreset(library::BuiltInPresets(), type_)) kind = p->kind;
    LibraryWindowState st;
    st.matchType = type_;
    st.matchKind = kind;
    st.matchFigures = Split(figures_);
    st.matchSize = size_;
    st.matchTolerance = tolerance_;
    st.matchTimeLimit = timeLimit_;
    // The callback ignores its number and turns false after an interrupt.
    LibraryRunMatch(s.app, st, [](double) { return !gInterrupted; });
    if (!st.matched) return kExitFile;
    const auto& m = st.match;
    // Stopped is tested first, so a grouping that is both stopped and unproven gets one note, not
    // two.
    if (m.result.stopped)
      s.messages.note("the matching stopped at its time limit: the sets are the best found by then");
    else if (!m.result.proven)
      s.messages.note("the sets are the best found, not proven the best grouping");
    if (!json_) {
      for (const auto& line : LibraryMatchLines(st)) s.out << line << "\n";
      return kExitOk;
    }
    nlohmann::json sets = nlohmann::json::array();
    for (const auto& set : m.result.sets) {
      nlohmann::json tubes = nlohmann::json::array();
      // Members and left-over entries are indexes into m.tubes.
      for (int i : set.members) tubes.push_back(m.tubes[i].tube.label);
      sets.push_back({{"tubes", tubes}, {"spread_percent", set.spread}});
    }
    nlohmann::json left = nlohmann::json::array();
    for (int i : m.result.leftOver) left.push_back(m.tubes[i].tube.label);
    s.out << JsonText({{"sets", sets},
                       {"left_over", left},
                       {"total_spread_percent", m.result.totalSpread},
                       {"proven_optimal", m.result.proven},
                       {"count_proven", m.result.countProven},
                       {"stopped", m.result.stopped}})
          << "\n";
    return kExitOk;
  }

 private:
  LibraryOptions library_;
  std::string type_, kind_;
  std::string figures_ = "Ia,gm";
  // The defaults of size and tolerance give way on each run, as both options are required.
  int size_ = 2;
  double tolerance_ = 5;
  double timeLimit_ = 1.5;
  bool json_ = false;
};

}  // namespace

CommandInfo MatchCommand() {
  return {"match", "group the tubes of a type in the library into matched pairs or quads", Make<Match>};
}

}  // namespace kelvaro::cli
