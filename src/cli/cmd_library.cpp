// SPDX-License-Identifier: GPL-3.0-or-later
// library: the tube library itself, in subcommands (list, copy, ...). Each
// subcommand is a Command of its own; LibrarySubcommands() lists them, so a
// new one is a class and a line in that table.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <map>
#include <ostream>
#include <set>

#include "cli/commands.h"
#include "cli/library_options.h"
#include "cli/session.h"
#include "windows/library_window_logic.h"

namespace kelvaro::cli {
namespace {

using library::Entry;
using library::Library;

const char* KindName(Entry::Kind k) { return k == Entry::Kind::Measurement ? "measurement" : "quick test"; }

// Opens the library at `where` and runs `work`; a library that cannot be
// used is named (without a password) with the reason, and is kExitFile.
template <class Work>
int Using(Session& s, const std::string& where, Work&& work) {
  try {
    Library lib(where);
    return work(lib);
  } catch (const std::exception& e) {
    s.messages.note("the tube library " + library::ShownAddress(where) + " could not be used: " + e.what() + ".");
    return kExitFile;
  }
}

std::string Pad(const std::string& s, std::size_t width) {
  return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}

class List : public Command {
 public:
  void define(CLI::App& sub) override {
    library_.define(sub, false);
    sub.add_option("--type", type_, "only the tubes of this type");
    sub.add_flag("--json", json_, "the tubes and their entries as JSON on stdout");
  }

  int run(Session& s) override {
    library_.apply(s);
    return Using(s, LibraryFile(s.app).string(), [&](Library& lib) {
      std::map<std::int64_t, std::vector<Entry>> byTube;
      for (auto& e : lib.Entries()) byTube[e.tube.id].push_back(std::move(e));
      std::vector<library::Tube> tubes;
      for (auto& t : lib.Tubes())
        if (type_.empty() || t.type == type_) tubes.push_back(std::move(t));
      if (json_)
        PrintJson(s.out, lib.name(), tubes, byTube);
      else
        PrintTable(s.out, tubes, byTube);
      return kExitOk;
    });
  }

 private:
  static void PrintJson(std::ostream& out, const std::string& name, const std::vector<library::Tube>& tubes,
                        std::map<std::int64_t, std::vector<Entry>>& byTube) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& t : tubes) {
      nlohmann::json entries = nlohmann::json::array();
      for (const auto& e : byTube[t.id])
        entries.push_back({{"kind", KindName(e.kind)},
                           {"id", e.id},
                           {"taken_at", e.takenAt},
                           {"what", e.what},
                           {"summary", e.summary}});
      list.push_back({{"id", t.id},
                      {"type", t.type},
                      {"label", t.label},
                      {"sections", t.sections},
                      {"notes", t.notes},
                      {"entries", entries}});
    }
    // Labels and notes are the user's text: bytes that are not UTF-8 come
    // out as U+FFFD rather than stopping the output.
    out << nlohmann::json{{"library", name}, {"tubes", list}}.dump(-1, ' ', false,
                                                                      nlohmann::json::error_handler_t::replace)
        << "\n";
  }

  static void PrintTable(std::ostream& out, const std::vector<library::Tube>& tubes,
                         std::map<std::int64_t, std::vector<Entry>>& byTube) {
    std::vector<std::vector<std::string>> rows = {{"tube", "type", "label", "kind", "taken at", "summary"}};
    for (const auto& t : tubes) {
      const auto& entries = byTube[t.id];
      if (entries.empty()) rows.push_back({std::to_string(t.id), t.type, t.label, "-", "-", "nothing stored"});
      for (const auto& e : entries)
        rows.push_back({std::to_string(t.id), t.type, t.label, KindName(e.kind), e.takenAt,
                        e.kind == Entry::Kind::Measurement ? e.what + ", " + e.summary : e.summary});
    }
    std::vector<std::size_t> width(rows[0].size(), 0);
    for (const auto& r : rows)
      for (std::size_t c = 0; c < r.size(); ++c) width[c] = std::max(width[c], r[c].size());
    for (const auto& r : rows) {
      std::string line;
      for (std::size_t c = 0; c < r.size(); ++c) line += c + 1 < r.size() ? Pad(r[c], width[c] + 2) : r[c];
      out << line << "\n";
    }
  }

  LibraryOptions library_;
  std::string type_;
  bool json_ = false;
};

}  // namespace

const std::vector<LibrarySubcommand>& LibrarySubcommands() {
  static const std::vector<LibrarySubcommand> table = {
      {"list", "the tubes and what is stored for each", Make<List>},
  };
  return table;
}

namespace {

class LibraryGroup : public Command {
 public:
  void define(CLI::App& sub) override {
    sub.require_subcommand(1);
    for (const auto& info : LibrarySubcommands()) {
      auto* child = sub.add_subcommand(info.name, info.description);
      auto cmd = info.make();
      cmd->define(*child);
      subs_.emplace_back(child, std::move(cmd));
    }
  }

  int run(Session& s) override {
    for (auto& [sub, cmd] : subs_)
      if (sub->parsed()) return cmd->run(s);
    return kExitUsage;
  }

 private:
  std::vector<std::pair<CLI::App*, std::unique_ptr<Command>>> subs_;
};

}  // namespace

CommandInfo LibraryCommand() {
  return {"library", "the tube library: list what it holds, copy it to another library", Make<LibraryGroup>};
}

}  // namespace kelvaro::cli
