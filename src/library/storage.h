// SPDX-License-Identifier: GPL-3.0-or-later
// What the tube library keeps, and the storage it keeps it in: an SQLite
// file on the bench (the default) or a PostgreSQL server shared by several
// stations. Both hold the same tables; the Library works over either.
// Every write is one transaction, so a crash or a lost connection leaves
// either the whole entry or nothing.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kelvaro::library {

// Anything that keeps the library from being used: a damaged or foreign
// file, a server that cannot be reached, a refused save. The text says what
// happened without naming the library (the caller does), and never holds a
// password.
class LibraryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kDefaultLibraryFile = "kelvaro-library.sqlite";
// Newest layout of the library (file or server); older ones are brought up
// to it on open.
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

// One tube's quick test among several saved together (a file imported).
struct NewQuickTest {
  std::string label;
  int sections = 1;
  QuickTest test;
};

class Storage {
 public:
  virtual ~Storage() = default;

  // The file, or the server's address without any password.
  virtual std::string name() const = 0;
  virtual int schemaVersion() = 0;

  // Type and label come trimmed and not empty.
  virtual std::int64_t TubeFor(const std::string& type, const std::string& label, int sections) = 0;
  virtual void SetTubeNotes(std::int64_t id, const std::string& notes) = 0;
  virtual std::optional<Tube> FindTube(const std::string& type, const std::string& label) = 0;
  // By type, then label.
  virtual std::vector<Tube> Tubes() = 0;
  virtual std::vector<std::string> Labels(const std::string& type) = 0;

  virtual std::int64_t SaveMeasurement(const std::string& type, const std::string& label, int sections,
                                       const Measurement& m) = 0;
  virtual std::int64_t SaveQuickTest(const std::string& type, const std::string& label, int sections,
                                     const QuickTest& q) = 0;
  // Quick tests of several tubes of a type in one transaction: all or none.
  virtual void SaveQuickTests(const std::string& type, const std::vector<NewQuickTest>& tests) = 0;
  virtual std::optional<Measurement> LoadMeasurement(std::int64_t id) = 0;
  virtual std::optional<QuickTest> LoadQuickTest(std::int64_t id) = 0;
  // The newest quick test of that kind of each tube of the type, by label.
  virtual std::vector<std::pair<Tube, QuickTest>> LatestQuickTests(const std::string& type, QuickKind kind) = 0;
  // Every measurement and quick test, in no particular order.
  virtual std::vector<Entry> Entries() = 0;

  virtual void DeleteMeasurement(std::int64_t id) = 0;
  virtual void DeleteQuickTest(std::int64_t id) = 0;
  virtual void DeleteTube(std::int64_t id) = 0;

  virtual void SavePreset(const Preset& p) = 0;
  virtual void DeletePreset(const std::string& name) = 0;
  virtual std::vector<Preset> UserPresets() = 0;
};

// A libpq connection URI (postgresql://... or postgres://...) names a
// server; anything else is a file.
bool IsServerAddress(const std::string& where);
// The address as it may be shown or stored: a URI without its password
// (neither user:password@ nor a password parameter); a file as it is.
std::string ShownAddress(const std::string& where);

// Opens (creating when new) the storage at `where`. LibraryError when it
// cannot be used.
std::unique_ptr<Storage> OpenStorage(const std::string& where);
std::unique_ptr<Storage> OpenSqliteStorage(const std::filesystem::path& file);
std::unique_ptr<Storage> OpenPostgresStorage(const std::string& uri);

// Helpers both back ends share.
const char* KindText(QuickKind k);
QuickKind KindOf(const std::string& s);
// The figures a library table shows of a quick test.
std::string FiguresSummary(const std::vector<Figure>& figs);
std::string MeasurementWhat(int measType);
std::string MeasurementSummary(std::int64_t points);

}  // namespace kelvaro::library
