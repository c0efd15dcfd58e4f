// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cmd_library_csv.h"

#include <CLI/CLI.hpp>

#include <ostream>

#include "cli/library_options.h"
#include "cli/session.h"
#include "common/text_file.h"
#include "library/tube_csv.h"
#include "library/tube_presets.h"
#include "windows/library_window_logic.h"

namespace kelvaro::cli {
namespace {

// --kind, else as the type's preset, else triode.
library::QuickKind KindFor(const std::string& kind, const std::string& type) {
  if (kind == "pentode") return library::QuickKind::Pentode;
  if (kind == "triode") return library::QuickKind::Triode;
  if (const auto* p = library::FindPreset(library::BuiltInPresets(), type)) return p->kind;
  return library::QuickKind::Triode;
}

class Csv : public LibraryCsvCommands {
 public:
  explicit Csv(CLI::App& library) {
    import_ = library.add_subcommand("import", "quick tests of tubes from a CSV file, one row per tube");
    importOptions_.define(*import_, false);
    import_->add_option("file", file_, "the CSV file: a header naming its columns (label, and any of Ia, gm, Ra, "
                                       "mu, Is, Va, Vg, Vs, Vf, taken_at; Ia_1, Ia_2 ... per section)")
        ->required();
    import_->add_option("--type", type_, "the tube type of every row")->required();
    import_->add_option("--kind", kind_, "triode or pentode quick tests (default: as the type's preset, else triode)")
        ->check(CLI::IsMember({"triode", "pentode"}));
    import_->add_flag("--skip-bad", skipBad_, "import the good rows of a file with bad rows");

    export_ = library.add_subcommand("export", "the quick tests of a type as a CSV file that import reads");
    exportOptions_.define(*export_, false);
    export_->add_option("--csv", file_, "the CSV file to write (- for stdout)")->required();
    export_->add_option("--type", type_, "the tube type")->required();
    export_->add_option("--kind", kind_, "triode or pentode quick tests (default: as the type's preset, else triode)")
        ->check(CLI::IsMember({"triode", "pentode"}));
  }

  bool chosen() const override { return import_->parsed() || export_->parsed(); }

  int run(Session& s) override { return import_->parsed() ? runImport(s) : runExport(s); }

 private:
  int runImport(Session& s) {
    importOptions_.apply(s);
    library::CsvImport result;
    if (!LibraryImportTubeCsv(s.app, file_, type_, KindFor(kind_, type_), skipBad_, result)) return kExitFile;
    for (const auto& p : result.problems) s.messages.note(file_ + ": " + library::ProblemText(p));
    if (!result.saved) {
      s.messages.note(result.problems.empty() ? "the file has no rows: nothing imported"
                                              : "nothing imported (--skip-bad imports the good rows)");
      return kExitFile;
    }
    s.out << "Imported " << result.imported << " quick tests of " << type_ << " from " << file_ << ".\n";
    return kExitOk;
  }

  int runExport(Session& s) {
    exportOptions_.apply(s);
    std::string text;
    if (!WithLibrary(s.app, [&](library::Library& lib) { text = library::ExportTubeCsv(lib, type_, KindFor(kind_, type_)); }))
      return kExitFile;
    if (file_ == "-") {
      s.out << text;
      return kExitOk;
    }
    std::string error;
    if (!WriteFileAtomically(file_, text, error)) {
      s.messages.note("the CSV file " + file_ + " could not be written: " + error);
      return kExitFile;
    }
    return kExitOk;
  }

  CLI::App* import_ = nullptr;
  CLI::App* export_ = nullptr;
  LibraryOptions importOptions_, exportOptions_;
  std::string file_, type_, kind_;
  bool skipBad_ = false;
};

}  // namespace

std::unique_ptr<LibraryCsvCommands> AddLibraryCsvCommands(CLI::App& library) { return std::make_unique<Csv>(library); }

}  // namespace kelvaro::cli
