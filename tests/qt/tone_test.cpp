// SPDX-License-Identifier: GPL-3.0-or-later
// The tone: its sound module is loaded at the first beep, from beside the
// program only; without it the system beep sounds and the beep still lasts
// its time; the program itself does not load the audio libraries.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLibraryInfo>
#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "qt/qt_services.h"
#include "support/fakes.h"
#include "qt_app.h"

namespace kelvaro::qt {
namespace {

namespace fs = std::filesystem;

TEST(Tone, WithoutAWorkingModuleTheSystemBeepLastsTheToneTime) {
  test_support::Qapp();
  test::TempDir dir;
  std::ofstream(dir.path() / "not_a_library.so") << "plain text, not a shared object\n";
  // A real library, already loaded, that lacks the tone's function.
  fs::path qtCore = fs::path(QLibraryInfo::path(QLibraryInfo::LibrariesPath).toStdString()) / "libQt6Core.so.6";
  ASSERT_TRUE(fs::exists(qtCore)) << qtCore;
  struct Case {
    const char* what;
    fs::path module;
  };
  std::vector<Case> cases{{"missing", dir.path() / "kelvaro_tone.so"},
                          {"not a library", dir.path() / "not_a_library.so"},
                          {"a library without the tone", qtCore}};
#ifdef KELVARO_TONE_MODULE_PATH
  // The working module, named relative to the working directory it lies in:
  // never taken, the working directory is not the program's.
  const fs::path moduleDir = fs::path(KELVARO_TONE_MODULE_PATH).parent_path();
  cases.push_back({"relative to the working directory", fs::path(".") / fs::path(KELVARO_TONE_MODULE_PATH).filename()});
#endif
  const fs::path cwd = fs::current_path();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
#ifdef KELVARO_TONE_MODULE_PATH
    if (c.module.is_relative()) fs::current_path(moduleDir);
#endif
    test::VirtualClock clock;
    QtTone tone(c.module, &clock);
    tone.beep(2000, 150);
    EXPECT_FALSE(tone.moduleLoaded());
    EXPECT_NEAR(clock.seconds(), 0.150, 1e-9);
    // Tried once: the next beep goes straight to the system beep.
    tone.beep(2000, 150);
    EXPECT_NEAR(clock.seconds(), 0.300, 1e-9);
    fs::current_path(cwd);
  }
}

// Lays out `files` (empty) under `root`.
void Touch(const fs::path& root, std::initializer_list<fs::path> files) {
  for (const auto& f : files) {
    fs::create_directories((root / f).parent_path());
    std::ofstream(root / f) << "";
  }
}

TEST(Tone, TheModuleIsLookedForBesideTheProgramThenWhereTheInstallPutsIt) {
  test::TempDir dir;
  const fs::path bin = KELVARO_INSTALL_BINDIR, module = fs::path(KELVARO_INSTALL_LIBDIR) / "kelvaro" / "kelvaro_tone.so";
  // The build folder: program and module side by side.
  Touch(dir.path() / "build", {"kelvaro", "kelvaro_tone.so"});
  EXPECT_EQ(ToneModulePath(dir.path() / "build" / "kelvaro"), dir.path() / "build" / "kelvaro_tone.so");
  // The package, as the install lays it out under its prefix.
  Touch(dir.path() / "usr", {bin / "kelvaro", module});
  EXPECT_EQ(ToneModulePath(dir.path() / "usr" / bin / "kelvaro"), dir.path() / "usr" / module);
}

#ifdef KELVARO_TONE_MODULE_PATH
TEST(Tone, TheModuleBesideTheProgramIsLoadedAtTheFirstBeep) {
  test_support::Qapp();
  // The tests run from the build folder, where the program and the module lie.
  std::error_code ec;
  EXPECT_TRUE(fs::equivalent(ToneModulePath(), KELVARO_TONE_MODULE_PATH, ec)) << ToneModulePath();
  QtTone tone;
  EXPECT_FALSE(tone.moduleLoaded());
  QElapsedTimer t;
  t.start();
  // Played by the module, or (no audio output here) the system beep: either
  // way the call lasts the tone's time.
  tone.beep(440, 40);
  EXPECT_GE(t.elapsed(), 40);
  EXPECT_TRUE(tone.moduleLoaded());
}
#endif

// The shared libraries the dynamic loader maps for `file`, as ldd lists them.
std::string LoadedLibraries(const std::string& file) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> p(::popen(("ldd '" + file + "' 2>&1").c_str(), "r"), ::pclose);
  if (!p) return out;
  std::array<char, 4096> buf;
  while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p.get())) out.append(buf.data(), n);
  return out;
}

TEST(Tone, TheProgramDoesNotLoadTheAudioLibrariesAtStart) {
  std::string program = LoadedLibraries(KELVARO_PROGRAM_PATH);
  EXPECT_NE(program.find("libQt6Widgets.so"), std::string::npos) << program;
  EXPECT_EQ(program.find("libQt6Multimedia"), std::string::npos) << program;
#ifdef KELVARO_TONE_MODULE_PATH
  std::string module = LoadedLibraries(KELVARO_TONE_MODULE_PATH);
  EXPECT_NE(module.find("libQt6Multimedia.so"), std::string::npos) << module;
#endif
}

}  // namespace
}  // namespace kelvaro::qt
