// SPDX-License-Identifier: GPL-3.0-or-later
// Running the command-line programs as processes: kelvaro-cli with its
// output captured, and kelvaro-sim serving the simulated instrument.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/fakes.h"

namespace kelvaro::clitest {

namespace fs = std::filesystem;

struct Outcome {
  int rc = -1;
  std::string out, err;
};

// A child process with stdout and stderr going to files in `dir`.
class Child {
 public:
  // `env`: NAME=VALUE settings added to the child's environment.
  Child(const std::string& program, const std::vector<std::string>& args, const fs::path& dir,
        const std::string& tag = "cli", const std::vector<std::string>& env = {})
      : out_(dir / (tag + ".out")), err_(dir / (tag + ".err")) {
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    // Emptied here, not only in the child: a wait that starts before the
    // child runs must not read what an earlier process left in the files
    // (an old device path would point at another test's instrument).
    for (const fs::path& p : {out_, err_}) ::close(::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
    pid_ = ::fork();
    if (pid_ == 0) {
      int o = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int e = ::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(o, 1);
      ::dup2(e, 2);
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      for (const auto& e : env) ::putenv(const_cast<char*>(e.c_str()));
      std::vector<char*> argv;
      for (auto& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
  }
  ~Child() {
    if (pid_ > 0 && !done_) {
      ::kill(pid_, SIGKILL);
      wait();
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  void signal(int sig) { ::kill(pid_, sig); }
  std::string err() const { return test::ReadFile(err_); }
  std::string out() const { return test::ReadFile(out_); }
  // Waits (up to `seconds`) until stderr or stdout holds `text`.
  bool waitFor(const std::string& text, double seconds = 20, bool onStdout = false) const {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      if ((onStdout ? out() : err()).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  Outcome wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    done_ = true;
    Outcome o;
    o.rc = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    o.out = out();
    o.err = err();
    return o;
  }

 private:
  fs::path out_, err_;
  pid_t pid_ = -1;
  bool done_ = false;
};

inline Outcome RunCli(const std::vector<std::string>& args, const fs::path& dir,
                      const std::vector<std::string>& env = {}) {
  Child c(KELVARO_CLI_PATH, args, dir, "cli", env);
  return c.wait();
}

// kelvaro-sim on a pseudo-terminal (or with --tcp=0 on a TCP port); the
// device is its first line of output.
class SimServer {
 public:
  explicit SimServer(const fs::path& dir, std::vector<std::string> args = {}, const std::string& tag = "sim")
      : child_(KELVARO_SIM_PATH, args, dir, tag) {
    if (child_.waitFor("\n", 10, true)) {
      device_ = child_.out();
      device_.erase(device_.find('\n'));
    }
  }
  ~SimServer() { child_.signal(SIGTERM); }
  const std::string& device() const { return device_; }
  // Freezes the instrument: the line goes silent as with a pulled cable.
  void freeze() { child_.signal(SIGSTOP); }
  void thaw() { child_.signal(SIGCONT); }

 private:
  Child child_;
  std::string device_;
};

}  // namespace kelvaro::clitest
