// SPDX-License-Identifier: GPL-3.0-or-later
// setup new / setup set: a set-up file made or changed from the command line.
// Every value goes through the main window's own boxes and checks, so what
// the window would refuse is refused here with the window's message; a
// refused set-up is not written.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>

#include "cli/commands.h"
#include "cli/session.h"
#include "common/number_text.h"
#include "common/text_file.h"
#include "windows/setup_file_window_logic.h"
#include "library/library_app.h"
#include "library/tube_presets.h"
#include "windows/measure_setup_frame.h"
#include "measure/measurement_types.h"
#include "windows/library_app_logic.h"
#include "windows/main_window_logic.h"

namespace kelvaro::cli {
namespace {

// Short names of the 13 measurement types, in the order of the type list:
// the swept variable, then the stepped one.
constexpr const char* kTypeNames[kMeasTypeCount] = {
    "vg-va",    "vg-vavs",  "va-vg",    "va-vs",       "vavs-vg",     "vs-vg",       "pvg-va",
    "va-pvg",   "vh-vg",    "vh-va",    "ul-vg-va",    "ul-va-vg",    "schade-va-vg"};

// The unsigned char parameter matters: std::tolower is undefined for negative values, which plain
// char can give for bytes above 127.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// A type by its short name, its caption in the type list or its position
// (0 to 12); -1 when none fits.
int TypeByName(const std::string& name) {
  const std::string n = Lower(name);
  const auto captions = MeasTypeCaptions();
  // Names and captions are tried first, then the position. "VG-VA" and "0" both give 0; "6.5" and
  // "13" give -1.
  for (int t = 0; t < kMeasTypeCount; ++t)
    if (n == kTypeNames[t] || n == Lower(captions[t])) return t;
  double v = 0;
  if (ParseNumber(name, v) && v == static_cast<int>(v) && v >= 0 && v < kMeasTypeCount) return static_cast<int>(v);
  return -1;
}

// The text serves both the help footer and the message for an unknown type, so the two list the
// same names.
std::string TypeList() {
  std::ostringstream o;
  const auto captions = MeasTypeCaptions();
  for (int t = 0; t < kMeasTypeCount; ++t) o << "  " << t << "  " << kTypeNames[t] << "  \"" << captions[t] << "\"\n";
  return o.str();
}

// "on"/"off" (also yes/no, 1/0).
bool ParseSwitch(const std::string& text, bool& value) {
  // An unknown word returns false and leaves value as it was, so callers must test the result
  // before using value.
  const std::string t = Lower(text);
  if (t == "on" || t == "yes" || t == "1") value = true;
  else if (t == "off" || t == "no" || t == "0") value = false;
  else return false;
  return true;
}

// An entry of one of the main window's lists by its text: the caption as
// shown ("0 - 20 mA", "Automatic", "8X"), or without "0 - " and " mA"
// ("20"), case ignored. -1 when none fits.
int ListEntry(const std::vector<std::string>& items, const std::string& text) {
  const std::string want = Lower(text);
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    std::string item = Lower(items[i]);
    // The full caption is tried before any cutting. "0 - 20 mA" is then cut to "20 ma" and further
    // to "20"; "100 mA" loses just its end.
    if (item == want) return i;
    if (item.rfind("0 - ", 0) == 0) item = item.substr(4);
    if (item.size() > 3 && item.compare(item.size() - 3, 3, " ma") == 0) item.resize(item.size() - 3);
    // "auto" and "off" are short forms of the entries "Automatic" and "Off !", which the cuts
    // above do not touch.
    if (item == want || (want == "auto" && item == "automatic") || (want == "off" && item == "off !")) return i;
  }
  return -1;
}

std::string Entries(const std::vector<std::string>& items) {
  std::string s;
  for (const auto& i : items) s += (s.empty() ? "\"" : ", \"") + i + "\"";
  return s;
}

// Both sub-commands share one run: "new" starts from the application's present state, "set" from
// the opened file. The options are then applied to the window's state in a fixed order, from those
// that bring defaults to those that replace single values, and the file is written at the very
// end. A return before that point leaves the disk untouched.
class Setup : public Command {
 public:
  void define(CLI::App& sub) override {
    sub.require_subcommand(1);
    auto* fresh = sub.add_subcommand("new", "make a set-up file from the defaults of a measurement type and the options");
    fresh->add_option("file", file_, "the set-up file to write (.kvs)")->required();
    fresh->add_flag("--force", force_, "replace the file if it exists");
    options(*fresh);
    auto* change = sub.add_subcommand("set", "change a set-up file: the options given, everything else as it was");
    change->add_option("file", file_, "the set-up file to change (.kvs)")->required();
    change->add_option("--out", out_, "write the changed set-up here instead of over the file");
    options(*change);
    // Kept so that run can ask parsed() which of the two sub-commands was given.
    change_ = change;
    sub.footer("Measurement types (--type takes the number, the short name or the caption):\n" + TypeList() +
               "A change of --type or --vg-low starts from that type's defaults, as in the main window.\n"
               "A value the main window would refuse is refused with its message, and nothing is written.");
  }

  int run(Session& s) override {
    const bool changing = change_->parsed();
    auto& app = s.app;
    // Only "set" reads the file; for "new" an existing file is refused unless --force was given,
    // before any option is looked at.
    if (changing) {
      if (int rc = s.openSetup(file_); rc != kExitOk) return rc;
    } else if (std::filesystem::exists(file_) && !force_) {
      s.messages.note(file_ + " already exists (--force replaces it)");
      return kExitFile;
    }
    // From here on every message of the window is a refusal.
    s.messages.clear();

    if (vgLow_) {
      bool on = false;
      if (!ParseSwitch(*vgLow_, on)) return usage(s, "--vg-low takes on or off, not \"" + *vgLow_ + "\"");
      // A change of Vg low loads the type's defaults, so "set" calls this just when the switch
      // really moves and keeps the file's values otherwise. A new file has no values to lose.
      if (VgLowOn(app) != on || !changing) SetVgLow(app, on);
    }
    // The type comes before spacing, lists and boxes because its defaults would overwrite them.
    if (type_) {
      const int t = TypeByName(*type_);
      if (t < 0) return usage(s, "unknown measurement type \"" + *type_ + "\"; the types are:\n" + TypeList());
      SetMeasType(app, t);
    }
    if (spacing_) {
      const std::string v = Lower(*spacing_);
      if (v != "lin" && v != "log") return usage(s, "--spacing takes lin or log, not \"" + *spacing_ + "\"");
      SetLogSpacing(app, v == "log");
    }
    if (beep_) {
      bool on = false;
      if (!ParseSwitch(*beep_, on)) return usage(s, "--beep takes on or off, not \"" + *beep_ + "\"");
      SetEndBeep(app, on);
    }
    struct ListOption {
      const std::optional<std::string>& text;
      SetupList list;
      const char* name;
    };
    for (const ListOption& l : {ListOption{iaRange_, SetupList::IaRange, "--ia-range"},
                                ListOption{isRange_, SetupList::IsRange, "--is-range"},
                                ListOption{average_, SetupList::Average, "--average"},
                                ListOption{compliance_, SetupList::Compliance, "--compliance"}}) {
      if (!l.text) continue;
      const auto& entries = SetupListEntries(app, l.list);
      const int i = ListEntry(entries, *l.text);
      if (i < 0) return usage(s, std::string(l.name) + " \"" + *l.text + "\" is none of " + Entries(entries));
      SelectSetupListEntry(app, l.list, i);
    }

    // The typed boxes, committed as the window commits them.
    bool typed = false;
    // An option that was not given leaves its box alone and typed unset, so a call with no typed
    // values skips ProcessFields.
    auto type = [&typed, &app](SetupBox box, const std::optional<std::string>& text) {
      if (!text) return;
      TypeSetupBox(app, box, *text);
      typed = true;
    };
    if (var1_) {
      std::string start, stop, n;
      std::istringstream in(*var1_);
      // Three parts are needed: "2:300:30" gives 2, 300 and 30, "2:300" lacks the third, and in
      // "2:300:30:5" the last part still holds a colon and is refused. The parts are not checked
      // as numbers here; that is left to the window.
      if (!std::getline(in, start, ':') || !std::getline(in, stop, ':') || !std::getline(in, n) || n.find(':') != n.npos)
        return usage(s, "--var1 is START:STOP:INTERVALS, for example 2:300:30, not \"" + *var1_ + "\"");
      type(SetupBox::Var1Start, start);
      type(SetupBox::Var1Stop, stop);
      type(SetupBox::Var1Nintv, n);
    }
    type(SetupBox::Const1, const1_);
    // Whether there is a second constant depends on the type, so this test must follow
    // SetMeasType.
    if (const2_ && !HasConst2(app))
      return usage(s, "the type \"" + MeasTypeCaption(app) + "\" has no second constant");
    type(SetupBox::Const2, const2_);
    type(SetupBox::Delay, delay_);
    type(SetupBox::Title, title_);
    // One commit serves all the boxes, after each has its new text, so new values are taken
    // together and not one by one against old ones.
    if (typed) ProcessFields(app);
    if (refused(s)) return kExitUsage;
    // The steps go in after the boxes were committed and accepted, and get their own check, as
    // they do not pass through ProcessFields.
    if (steps_) {
      SetVar2Text(app, *steps_);
      if (refused(s)) return kExitUsage;
    }

    // The preset comes last, on top of a set-up already accepted. It also sets the kind of quick
    // test, 2 for a pentode and 1 otherwise.
    if (preset_) {
      const auto& presets = library::BuiltInPresets();
      const library::Preset* p = library::FindPreset(presets, *preset_);
      if (!p) return usage(s, "no built-in tube type \"" + *preset_ + "\"");
      if (p->kind == library::QuickKind::Pentode) {
        library::ApplyPresetPentode(app, *p);
        app.st.qt.intQTtype = 2;
      } else {
        library::ApplyPresetTriode(app, *p);
        app.st.qt.intQTtype = 1;
      }
      if (refused(s)) return kExitUsage;
    }

    std::string text, problem, error;
    // The whole text is made in memory first, so a set-up that cannot be turned into text never
    // reaches the target file.
    if (!SetupFileText(app, text, problem)) {
      s.messages.note("the set-up cannot be written: " + problem);
      return kExitFile;
    }
    // --out exists for "set" alone; without it the file read is the file replaced.
    const std::string target = changing && !out_.empty() ? out_ : file_;
    if (!WriteFileAtomically(target, text, error)) {
      s.messages.note(target + " could not be written: " + error);
      return kExitFile;
    }
    s.messages.note("set-up \"" + MeasTypeCaption(app) + "\", Var1 " + FieldText(app.st.meas.dblVar1Start) +
                    " to " + FieldText(app.st.meas.dblVar1Stop) + " in " + std::to_string(app.st.meas.intVar1Nintv) +
                    " intervals, steps " + Var2Text(app.st.meas) + " written to " + target);
    return kExitOk;
  }

 private:
  // Called for both sub-commands, which share these fields; require_subcommand(1) makes sure that
  // just one of them fills them.
  void options(CLI::App& c) {
    c.add_option("--type", type_, "the measurement type: number, short name or caption (kelvaro-cli setup --help lists them)");
    c.add_option("--vg-low", vgLow_, "\"Vg low\": on for the narrow grid limits, or off");
    c.add_option("--var1", var1_, "the swept variable: START:STOP:INTERVALS, for example 2:300:30");
    c.add_option("--spacing", spacing_, "spacing of the swept variable: lin or log");
    c.add_option("--steps", steps_, "the stepping values, one curve each, separated by blanks: \"0 -1 -2\"");
    c.add_option("--const1", const1_, "the first constant (named by the type: Vs, Vh, Va, Vg, k)");
    c.add_option("--const2", const2_, "the second constant (Vh, Vs or SFB) where the type has one");
    c.add_option("--delay", delay_, "settling time before each point, in whole seconds");
    c.add_option("--ia-range", iaRange_, "anode current range: an entry of the list (\"0 - 20 mA\", \"20\", auto)");
    c.add_option("--is-range", isRange_, "screen current range, as --ia-range");
    c.add_option("--average", average_, "averaging: none, 2X, 4X, 8X, 16X, 32X or Automatic");
    c.add_option("--compliance", compliance_, "current limit: an entry of the list (\"100 mA\", \"100\", off)");
    c.add_option("--beep", beep_, "two beeps at the end of a sweep: on or off");
    c.add_option("--title", title_, "the plot's title");
    c.add_option("--quicktest-preset", preset_,
                 "quick-test settings and nominal values of a built-in tube type (12AX7, EL84, ...)");
  }

  int usage(Session& s, const std::string& text) {
    s.messages.note(text);
    return kExitUsage;
  }

  // Whether the window said anything about what was typed: it refuses with
  // a message (and would have corrected the value).
  bool refused(Session& s) {
    // Relies on run having cleared the messages after loading; an older one left in place would
    // count as a refusal.
    if (s.messages.texts().empty()) return false;
    s.messages.note("the set-up was not written");
    return true;
  }

  std::string file_, out_;
  bool force_ = false;
  CLI::App* change_ = nullptr;
  // An optional keeps "not given" apart from a value, which is how "set" leaves everything else as
  // it was.
  std::optional<std::string> type_, vgLow_, var1_, spacing_, steps_, const1_, const2_, delay_, iaRange_, isRange_,
      average_, compliance_, beep_, title_, preset_;
};

}  // namespace

CommandInfo SetupCommand() {
  return {"setup", "make (setup new) or change (setup set) a set-up file from options, without the window", Make<Setup>};
}

}  // namespace kelvaro::cli
