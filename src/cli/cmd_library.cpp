// SPDX-License-Identifier: GPL-3.0-or-later
// library: the tube library itself, in subcommands (list, copy, ...). Each
// subcommand is a Command of its own; LibrarySubcommands() lists them, so a
// new one is a class and a line in that table.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <map>
#include <ostream>
#include <set>
#include <tuple>
#include <algorithm>
#include <filesystem>

#include "cli/cmd_library_csv.h"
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


// Copies every tube with its measurements, quick tests and the user presets
// into another library, of either kind. An entry the target already holds
// (same tube, kind, time and figures) is not copied twice, so a --merge
// can be repeated.
class Copy : public Command {
 public:
  void define(CLI::App& sub) override {
    sub.add_option("--from", from_, "the library copied: a file, or a postgresql:// address")->required();
    sub.add_option("--to", to_, "the library it goes to (made when new)")->required();
    sub.add_flag("--merge", merge_,
                 "add to a target that already holds tubes (tubes are matched by type and label; the target's "
                 "presets are kept)");
  }

  int run(Session& s) override {
    if (!library::IsServerAddress(from_) && !std::filesystem::exists(from_)) {
      s.messages.note("there is no tube library " + from_ + " to copy from.");
      return kExitFile;
    }
    if (from_ == to_) {
      s.messages.note("the library to copy from and the one to copy to are the same.");
      return kExitUsage;
    }
    return Using(s, from_, [&](Library& src) { return Using(s, to_, [&](Library& dst) { return copy(s, src, dst); }); });
  }

 private:
  using Key = std::tuple<std::string, std::string, Entry::Kind, std::string, std::string>;
  static Key KeyOf(const Entry& e) { return {e.tube.type, e.tube.label, e.kind, e.takenAt, e.summary}; }

  int copy(Session& s, Library& src, Library& dst) {
    auto targetTubes = dst.Tubes();
    auto targetPresets = dst.UserPresets();
    if (!merge_ && (!targetTubes.empty() || !targetPresets.empty())) {
      s.messages.note("the tube library " + dst.name() + " already holds " + std::to_string(targetTubes.size()) +
                      " tubes and " + std::to_string(targetPresets.size()) +
                      " presets; nothing has been copied. Give --merge to add to them.");
      return kExitFile;
    }
    std::set<Key> there;
    for (const auto& e : dst.Entries()) there.insert(KeyOf(e));
    int tubes = 0, measurements = 0, quickTests = 0, presets = 0, skipped = 0;
    for (const auto& t : src.Tubes()) {
      if (dst.FindTube(t.type, t.label)) continue;
      auto id = dst.TubeFor(t.type, t.label, t.sections);
      if (!t.notes.empty()) dst.SetTubeNotes(id, t.notes);
      ++tubes;
    }
    auto entries = src.Entries();
    // In the order they were saved, so the copy lists the same way.
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return std::tie(a.kind, a.id) < std::tie(b.kind, b.id); });
    for (const auto& e : entries) {
      if (there.count(KeyOf(e))) {
        ++skipped;
        continue;
      }
      if (e.kind == Entry::Kind::Measurement) {
        if (auto m = src.LoadMeasurement(e.id)) {
          dst.SaveMeasurement(e.tube.type, e.tube.label, e.tube.sections, *m);
          ++measurements;
        }
      } else if (auto q = src.LoadQuickTest(e.id)) {
        dst.SaveQuickTest(e.tube.type, e.tube.label, e.tube.sections, *q);
        ++quickTests;
      }
    }
    std::set<std::string> presetNames;
    for (const auto& p : targetPresets) presetNames.insert(p.name);
    for (const auto& p : src.UserPresets()) {
      if (presetNames.count(p.name)) {
        ++skipped;
        continue;
      }
      dst.SavePreset(p);
      ++presets;
    }
    s.messages.note("copied " + std::to_string(tubes) + " new tubes, " + std::to_string(measurements) +
                    " measurements, " + std::to_string(quickTests) + " quick tests and " + std::to_string(presets) +
                    " presets from " + src.name() + " to " + dst.name() +
                    (skipped ? "; " + std::to_string(skipped) + " already there were left as they were" : "") + ".");
    return kExitOk;
  }

  std::string from_, to_;
  bool merge_ = false;
};

}  // namespace

const std::vector<LibrarySubcommand>& LibrarySubcommands() {
  static const std::vector<LibrarySubcommand> table = {
      {"list", "the tubes and what is stored for each", Make<List>},
      {"copy", "copy a whole library into another (a file or a server)", Make<Copy>},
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
    csv_ = AddLibraryCsvCommands(sub);
  }

  int run(Session& s) override {
    for (auto& [sub, cmd] : subs_)
      if (sub->parsed()) return cmd->run(s);
    if (csv_ && csv_->chosen()) return csv_->run(s);
    return kExitUsage;
  }

 private:
  std::vector<std::pair<CLI::App*, std::unique_ptr<Command>>> subs_;
  std::unique_ptr<LibraryCsvCommands> csv_;  // import and export
};

}  // namespace

CommandInfo LibraryCommand() {
  return {"library", "the tube library: list what it holds, copy it to another library, import and export tubes as CSV",
          Make<LibraryGroup>};
}

}  // namespace kelvaro::cli
