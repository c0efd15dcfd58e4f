// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/file_choice.h"

#include <filesystem>
#include <system_error>

namespace kelvaro {
namespace {

namespace fs = std::filesystem;

std::string InitialDir(const MeasurementSession& s) {
  std::error_code ec;
  if (!s.lastDir.empty() && fs::is_directory(s.lastDir, ec)) return s.lastDir.string();
  return s.workDir.string();
}

void Remember(MeasurementSession& s, const std::string& path) {
  fs::path dir = fs::path(path).parent_path();
  if (!dir.empty()) s.lastDir = dir;
}

}  // namespace

std::string WithFilterExtension(const std::string& path, const std::string& filter, int entry) {
  // The pattern of pair `entry`: the text after its bar, up to the next bar.
  std::size_t at = 0;
  for (int i = 0; i < entry && at != std::string::npos; ++i) {
    at = filter.find('|', at);
    if (at != std::string::npos) at = filter.find('|', at + 1);
    if (at != std::string::npos) ++at;
  }
  if (entry < 0 || at == std::string::npos) return path;
  auto bar = filter.find('|', at);
  if (bar == std::string::npos) return path;
  std::string pattern = filter.substr(bar + 1, filter.find('|', bar + 1) - (bar + 1));
  pattern = pattern.substr(0, pattern.find(';'));
  if (pattern.size() < 3 || pattern.compare(0, 2, "*.") != 0 || pattern.find('*', 1) != std::string::npos)
    return path;
  fs::path p(path);
  if (p.filename().empty() || p.filename().has_extension()) return path;
  return path + pattern.substr(1);
}

std::string ChooseFileToSave(MeasurementSession& s, const std::string& filter) {
  if (!s.sv.dialog) return {};
  std::string chosen = s.sv.dialog->save(filter, InitialDir(s));
  if (chosen.empty()) return {};
  std::string path = WithFilterExtension(chosen, filter);
  std::error_code ec;
  // The dialog confirmed overwriting the name it was given, not this one.
  if (path != chosen && fs::exists(path, ec) &&
      !s.askDefaultNo(fs::path(path).filename().string() + " already exists. Do you want to replace it?"))
    return {};
  Remember(s, path);
  return path;
}

std::string ChooseFileToOpen(MeasurementSession& s, const std::string& filter) {
  if (!s.sv.dialog) return {};
  std::string path = s.sv.dialog->open(filter, InitialDir(s));
  if (!path.empty()) Remember(s, path);
  return path;
}

}  // namespace kelvaro
