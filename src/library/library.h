// SPDX-License-Identifier: GPL-3.0-or-later
// The tube library: one SQLite file holding tubes, their measurements (the
// whole set-up file text and the curves) and their quick tests. Every save
// is one transaction, so a crash leaves either the whole entry or nothing.
// Errors from SQLite come out as SQLite::Exception; the front ends catch
// them at their one boundary and show the text.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace SQLite {
class Database;
}

namespace kelvaro::library {

inline constexpr const char* kDefaultLibraryFile = "kelvaro-library.sqlite";
// Newest layout of the file; older files are brought up to it on open.
inline constexpr int kSchemaVersion = 3;

struct Tube {
  std::int64_t id = 0;
  std::string type, label;
  int sections = 1;
  std::string notes;
};

// One point of a curve set: the columns 0 to 6 of the point store.
using CurvePoint = std::array<double, 7>;

struct Measurement {
  std::int64_t id = 0;
  std::int64_t tubeId = 0;
  std::string takenAt;  // local time, "YYYY-MM-DD HH:MM:SS"
  int measType = 0;
  std::string setupText;  // the set-up file exactly as "Save Setup" writes it
  std::vector<CurvePoint> curves;  // the live curve set, measured points only
  int hwVersion = 0;
  std::array<double, 10> calGains{};
};

// One figure of a quick test as the window shows it, with its value in the
// library's fixed unit (mA, kohm, mA/V; none when the window shows no number).
struct Figure {
  int section = 1;
  std::string name;          // "Va", "Ia", "Ra", "gm", "mu", ...
  std::string shown;         // the window's text, e.g. "62.5" or "> 1M"
  std::string unit;          // the window's unit, e.g. "(kohm)"
  std::string percent;       // the window's percentage of nominal, "" if none
  std::optional<double> value;
};

enum class QuickKind { Triode, Pentode };

struct QuickTest {
  std::int64_t id = 0;
  std::int64_t tubeId = 0;
  std::string takenAt;
  QuickKind kind = QuickKind::Triode;
  // Named settings and nominal values as the window's boxes hold them.
  std::vector<std::pair<std::string, double>> settings, nominal;
  std::vector<Figure> figures;
};

// Datasheet-style test condition and nominal figures of a tube type.
struct Preset {
  std::string name;  // the type, e.g. "12AX7"
  std::string alias;  // other names, e.g. "ECC83"
  QuickKind kind = QuickKind::Triode;
  int sections = 1;
  double vf = 0, va = 0, vs = 0, vg = 0;
  double ia = 0, is = 0;  // mA
  double gm = 0;          // mA/V
  double ra = 0;          // kohm
  double mu = 0;          // 0 when the datasheet gives none
  std::string source;     // which datasheet condition the figures come from
};

// One line of the library table: a measurement or a quick test of a tube.
struct Entry {
  enum class Kind { Measurement, QuickTest } kind = Kind::Measurement;
  std::int64_t id = 0;  // of the measurement or quick test
  Tube tube;
  std::string takenAt;
  std::string what;     // "sweep, type 3" / "quick test, triode"
  int measType = -1;    // of a measurement: its measurement type (0..12)
  std::string summary;  // a few figures for the table
};

class Library {
 public:
  // Opens or creates the file and brings its layout up to kSchemaVersion.
  explicit Library(const std::filesystem::path& file);
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  const std::filesystem::path& file() const { return file_; }
  int schemaVersion();

  // The tube of that type and label, created when new. An existing tube
  // keeps its section count and notes.
  std::int64_t TubeFor(const std::string& type, const std::string& label, int sections);
  std::optional<Tube> FindTube(const std::string& type, const std::string& label);
  std::vector<Tube> Tubes();
  // Types of the tubes stored so far, sorted.
  std::vector<std::string> Types();
  // One more than the highest purely numeric label of the type ("1" when none).
  std::string NextLabel(const std::string& type);

  // Each save is one transaction, the tube included when it is new.
  std::int64_t SaveMeasurement(const std::string& type, const std::string& label, int sections, Measurement m);
  std::int64_t SaveQuickTest(const std::string& type, const std::string& label, int sections, QuickTest q);

  std::optional<Measurement> LoadMeasurement(std::int64_t id);
  std::optional<QuickTest> LoadQuickTest(std::int64_t id);
  // Every quick test of a tube of this type, newest first per tube.
  std::vector<std::pair<Tube, QuickTest>> LatestQuickTests(const std::string& type, QuickKind kind);

  // All measurements and quick tests, newest first.
  std::vector<Entry> Entries();

  void DeleteMeasurement(std::int64_t id);
  void DeleteQuickTest(std::int64_t id);
  // The tube with all its measurements and quick tests.
  void DeleteTube(std::int64_t id);

  // User presets, kept in the file; a name of a built-in preset overrides it.
  void SavePreset(const Preset& p);
  void DeletePreset(const std::string& name);
  std::vector<Preset> UserPresets();

  SQLite::Database& db() { return *db_; }

 private:
  std::filesystem::path file_;
  std::unique_ptr<SQLite::Database> db_;
};

// The current local time in the library's form.
std::string NowText();

}  // namespace kelvaro::library
