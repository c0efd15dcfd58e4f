// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/library.h"

#include <algorithm>
#include <ctime>

#include "library/storage_sqlite.h"

namespace kelvaro::library {
namespace {

std::string Trimmed(const std::string& s) {
  auto a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  auto b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

void RequireName(const std::string& type, const std::string& label) {
  if (Trimmed(type).empty()) throw LibraryError("the tube type is empty");
  if (Trimmed(label).empty()) throw LibraryError("the tube label is empty");
}

}  // namespace

const char* KindText(QuickKind k) { return k == QuickKind::Triode ? "triode" : "pentode"; }
QuickKind KindOf(const std::string& s) { return s == "pentode" ? QuickKind::Pentode : QuickKind::Triode; }

std::string FiguresSummary(const std::vector<Figure>& figs) {
  std::string s;
  for (const auto& f : figs) {
    if (f.name != "Ia" && f.name != "gm" && f.name != "Ra" && f.name != "mu") continue;
    if (!s.empty()) s += ", ";
    s += f.name + (f.section > 1 ? "2" : "") + " " + f.shown;
    if (f.name != "mu") s += " " + f.unit;
  }
  return s;
}

std::string MeasurementWhat(int measType) { return "sweep, type " + std::to_string(measType); }
std::string MeasurementSummary(std::int64_t points) { return std::to_string(points) + " points"; }

std::string NowText() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

Library::Library(const std::filesystem::path& where) : file_(where), storage_(OpenStorage(where.string())) {}

Library::~Library() = default;

bool Library::onServer() const { return IsServerAddress(file_.string()); }

int Library::schemaVersion() { return storage_->schemaVersion(); }

SQLite::Database& Library::db() {
  auto* s = dynamic_cast<SqliteStorage*>(storage_.get());
  if (!s) throw LibraryError("the library is on a server, not in an SQLite file");
  return s->db();
}

std::int64_t Library::TubeFor(const std::string& type, const std::string& label, int sections) {
  RequireName(type, label);
  return storage_->TubeFor(Trimmed(type), Trimmed(label), std::clamp(sections, 1, 2));
}

void Library::SetTubeNotes(std::int64_t id, const std::string& notes) { storage_->SetTubeNotes(id, notes); }

std::optional<Tube> Library::FindTube(const std::string& type, const std::string& label) {
  return storage_->FindTube(Trimmed(type), Trimmed(label));
}

std::vector<Tube> Library::Tubes() { return storage_->Tubes(); }

std::vector<std::string> Library::Types() {
  std::vector<std::string> out;
  for (const auto& t : storage_->Tubes())
    if (out.empty() || out.back() != t.type) out.push_back(t.type);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::string Library::NextLabel(const std::string& type) {
  long long highest = 0;
  for (const auto& l : storage_->Labels(Trimmed(type))) {
    if (l.empty() || l.size() > 15 || !std::all_of(l.begin(), l.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    highest = std::max(highest, std::stoll(l));
  }
  return std::to_string(highest + 1);
}

std::int64_t Library::SaveMeasurement(const std::string& type, const std::string& label, int sections,
                                      Measurement m) {
  RequireName(type, label);
  if (m.takenAt.empty()) m.takenAt = NowText();
  return storage_->SaveMeasurement(Trimmed(type), Trimmed(label), std::clamp(sections, 1, 2), m);
}

std::int64_t Library::SaveQuickTest(const std::string& type, const std::string& label, int sections, QuickTest q) {
  RequireName(type, label);
  if (q.takenAt.empty()) q.takenAt = NowText();
  return storage_->SaveQuickTest(Trimmed(type), Trimmed(label), std::clamp(sections, 1, 2), q);
}

void Library::SaveQuickTests(const std::string& type, const std::vector<NewQuickTest>& tests) {
  std::vector<NewQuickTest> checked = tests;
  for (auto& q : checked) {
    RequireName(type, q.label);
    q.label = Trimmed(q.label);
    q.sections = std::clamp(q.sections, 1, 2);
    if (q.test.takenAt.empty()) q.test.takenAt = NowText();
  }
  storage_->SaveQuickTests(Trimmed(type), checked);
}

std::optional<Measurement> Library::LoadMeasurement(std::int64_t id) { return storage_->LoadMeasurement(id); }
std::optional<QuickTest> Library::LoadQuickTest(std::int64_t id) { return storage_->LoadQuickTest(id); }

std::vector<std::pair<Tube, QuickTest>> Library::LatestQuickTests(const std::string& type, QuickKind kind) {
  return storage_->LatestQuickTests(Trimmed(type), kind);
}

std::vector<Entry> Library::Entries() {
  auto out = storage_->Entries();
  // Measurements first among equal times, each kind in the order saved.
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
    if (a.takenAt != b.takenAt) return a.takenAt > b.takenAt;
    if (a.kind != b.kind) return a.kind == Entry::Kind::Measurement;
    return a.id < b.id;
  });
  return out;
}

void Library::DeleteMeasurement(std::int64_t id) { storage_->DeleteMeasurement(id); }
void Library::DeleteQuickTest(std::int64_t id) { storage_->DeleteQuickTest(id); }
void Library::DeleteTube(std::int64_t id) { storage_->DeleteTube(id); }

void Library::SavePreset(const Preset& p) {
  if (Trimmed(p.name).empty()) throw LibraryError("the preset has no type name");
  Preset q = p;
  q.name = Trimmed(p.name);
  q.sections = std::clamp(p.sections, 1, 2);
  storage_->SavePreset(q);
}

void Library::DeletePreset(const std::string& name) { storage_->DeletePreset(Trimmed(name)); }
std::vector<Preset> Library::UserPresets() { return storage_->UserPresets(); }

bool IsServerAddress(const std::string& where) {
  return where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0;
}

std::string ShownAddress(const std::string& where) {
  if (!IsServerAddress(where)) return where;
  auto scheme = where.find("://") + 3;
  std::string out = where.substr(0, scheme);
  std::string rest = where.substr(scheme);
  // user:password@ before the host (the last '@' of the authority).
  auto authorityEnd = rest.find_first_of("/?");
  std::string authority = rest.substr(0, authorityEnd);
  std::string tail = authorityEnd == std::string::npos ? std::string() : rest.substr(authorityEnd);
  auto at = authority.rfind('@');
  if (at != std::string::npos) {
    std::string user = authority.substr(0, at);
    auto colon = user.find(':');
    if (colon != std::string::npos) user.resize(colon);
    authority = user + "@" + authority.substr(at + 1);
  }
  out += authority;
  // password=... among the parameters.
  auto q = tail.find('?');
  if (q != std::string::npos) {
    std::string kept;
    std::string params = tail.substr(q + 1);
    std::size_t start = 0;
    while (start <= params.size()) {
      auto amp = params.find('&', start);
      std::string p = params.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
      if (!p.empty() && p.rfind("password=", 0) != 0) kept += (kept.empty() ? "" : "&") + p;
      if (amp == std::string::npos) break;
      start = amp + 1;
    }
    tail = tail.substr(0, q) + (kept.empty() ? "" : "?" + kept);
  }
  return out + tail;
}

std::unique_ptr<Storage> OpenStorage(const std::string& where) {
  if (IsServerAddress(where)) return OpenPostgresStorage(where);
  return OpenSqliteStorage(where);
}

}  // namespace kelvaro::library
