// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/file_writer.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <random>

namespace kelvaro {
namespace {

namespace fs = std::filesystem;

std::string Why(int err) { return std::strerror(err); }

// Writes all of `bytes` to an open descriptor.
bool WriteAll(int fd, std::string_view bytes, std::string& error) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = Why(errno);
      return false;
    }
    if (n == 0) {
      error = "nothing more could be written";
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// "-", /dev/stdout and /dev/stderr: the descriptor the process already has,
// so a redirection of the shell (">>" included) is honoured as it stands.
int OwnStream(const fs::path& path) {
  const std::string p = path.string();
  if (p == "-" || p == "/dev/stdout" || p == "/dev/fd/1" || p == "/proc/self/fd/1") return STDOUT_FILENO;
  if (p == "/dev/stderr" || p == "/dev/fd/2" || p == "/proc/self/fd/2") return STDERR_FILENO;
  return -1;
}

// What a name leads to once its symbolic links are followed.
struct Target {
  fs::path path;  // the final name: no longer a link
  bool exists = false;
  struct stat st {};
};

bool Resolve(const fs::path& given, Target& t, std::string& error) {
  t.path = given;
  for (int hops = 0;; ++hops) {
    if (::lstat(t.path.c_str(), &t.st) != 0) {
      if (errno == ENOENT) {
        t.exists = false;
        return true;
      }
      error = Why(errno);
      return false;
    }
    if (!S_ISLNK(t.st.st_mode)) {
      t.exists = true;
      return true;
    }
    if (hops >= 40) {
      error = Why(ELOOP);
      return false;
    }
    char buf[PATH_MAX];
    const ssize_t n = ::readlink(t.path.c_str(), buf, sizeof buf - 1);
    if (n < 0) {
      error = Why(errno);
      return false;
    }
    const fs::path link(std::string(buf, static_cast<std::size_t>(n)));
    t.path = link.is_absolute() ? link : t.path.parent_path() / link;
  }
}

// A FIFO, terminal or device: written where it is, never replaced.
bool WriteInPlace(const fs::path& path, int flags, std::string_view bytes, std::string& error) {
  int fd;
  do fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | flags);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error = Why(errno);
    return false;
  }
  bool ok = WriteAll(fd, bytes, error);
  if (::close(fd) != 0 && ok && errno != EINTR) {
    ok = false;
    error = Why(errno);
  }
  return ok;
}

std::string RandomPart() {
  static const char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char raw[10];
  if (::getrandom(raw, sizeof raw, 0) != static_cast<ssize_t>(sizeof raw)) {
    std::random_device rd;
    for (auto& b : raw) b = static_cast<unsigned char>(rd());
  }
  std::string s;
  for (unsigned char b : raw) s += kDigits[b % 36];
  return s;
}

// Hang-up, interrupt, quit and terminate wait while a temporary file exists
// (in this thread); a signal that came meanwhile arrives once it is gone.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) sigaddset(&set, s);
    held_ = ::pthread_sigmask(SIG_BLOCK, &set, &old_) == 0;
  }
  ~SignalsHeld() {
    if (held_) ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t old_;
  bool held_ = false;
};

// Programs adding to files of one folder take turns: each replaces the file
// with the old text and its own, so two at once would each drop the other's
// record. An advisory lock on the folder, held until the replacement is in
// place; where the folder cannot be opened, the append goes on without it.
class FolderTurn {
 public:
  explicit FolderTurn(const fs::path& dir) {
    fd_ = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~FolderTurn() {
    if (fd_ >= 0) ::close(fd_);  // the lock goes with the descriptor
  }
  FolderTurn(const FolderTurn&) = delete;
  FolderTurn& operator=(const FolderTurn&) = delete;

 private:
  int fd_ = -1;
};

bool Replace(const Target& t, std::string_view bytes, std::string& error) {
  const fs::path dir = t.path.parent_path().empty() ? fs::path(".") : t.path.parent_path();
  SignalsHeld held;
  fs::path tmp;
  int fd = CreateTemporaryBeside(t.path, tmp, error);
  if (fd < 0) return false;
  auto fail = [&](const std::string& why) {
    error = why;
    if (fd >= 0) ::close(fd);
    ::unlink(tmp.c_str());
    return false;
  };
  if (t.exists) {
    // The replacement is the same file to everyone who could use the old one.
    if (t.st.st_uid != ::geteuid() || t.st.st_gid != ::getegid()) {
      if (::fchown(fd, t.st.st_uid, t.st.st_gid) != 0) {
        // Only the owner's own groups or a privileged process may; the
        // file is then the writer's, with the old permission bits.
      }
    }
    if (::fchmod(fd, t.st.st_mode & 07777) != 0) return fail(Why(errno));
  }
  if (!WriteAll(fd, bytes, error)) return fail(error);
  if (::fsync(fd) != 0) return fail(Why(errno));
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return fail(Why(errno));
  if (::rename(tmp.c_str(), t.path.c_str()) != 0) return fail(Why(errno));
  SyncFolder(dir);
  return true;
}

}  // namespace

int CreateTemporaryBeside(const fs::path& target, fs::path& tmp, std::string& error) {
  const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  // The name keeps the start of the target's, within the longest name a
  // folder takes.
  std::string base = target.filename().string();
  if (base.size() > 200) base.resize(200);
  int fd = -1;
  for (int tries = 0; fd < 0 && tries < 100; ++tries) {
    tmp = dir / (".~" + base + "." + RandomPart() + ".tmp");
    fd = ::open(tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST && errno != EINTR) break;
  }
  if (fd < 0) error = Why(errno);
  return fd;
}

void SyncFolder(const fs::path& dir) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // Some file systems cannot flush a folder; the file itself is on disk.
  (void)::fsync(fd);
  ::close(fd);
}

bool WriteFileAtomically(const fs::path& path, std::string_view bytes, std::string& error) {
  if (path.empty()) {
    error = "no file name was given";
    return false;
  }
  if (bytes.size() > kMaxOutputBytes) {
    error = "it would be larger than 512 MB";
    return false;
  }
  if (int fd = OwnStream(path); fd >= 0) return WriteAll(fd, bytes, error);
  Target t;
  if (!Resolve(path, t, error)) return false;
  if (t.exists && S_ISDIR(t.st.st_mode)) {
    error = "it is a folder";
    return false;
  }
  if (t.exists && !S_ISREG(t.st.st_mode)) return WriteInPlace(t.path, 0, bytes, error);
  return Replace(t, bytes, error);
}

bool AppendToFile(const fs::path& path, std::string_view bytes, std::string& error) {
  if (path.empty()) {
    error = "no file name was given";
    return false;
  }
  if (int fd = OwnStream(path); fd >= 0) return WriteAll(fd, bytes, error);
  Target t;
  if (!Resolve(path, t, error)) return false;
  if (t.exists && S_ISDIR(t.st.st_mode)) {
    error = "it is a folder";
    return false;
  }
  if (t.exists && !S_ISREG(t.st.st_mode)) return WriteInPlace(t.path, O_APPEND, bytes, error);
  // The file as it is once this program has its turn.
  FolderTurn turn(t.path.parent_path());
  if (!Resolve(path, t, error)) return false;
  if (t.exists && !S_ISREG(t.st.st_mode)) return WriteInPlace(t.path, O_APPEND, bytes, error);
  std::string whole;
  if (t.exists) {
    if (static_cast<std::size_t>(t.st.st_size) > kMaxOutputBytes - std::min(bytes.size(), kMaxOutputBytes)) {
      error = "it would be larger than 512 MB";
      return false;
    }
    const int fd = ::open(t.path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      error = Why(errno);
      return false;
    }
    char buf[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error = Why(errno);
        ::close(fd);
        return false;
      }
      if (n == 0) break;
      whole.append(buf, static_cast<std::size_t>(n));
      if (whole.size() > kMaxOutputBytes) {
        ::close(fd);
        error = "it would be larger than 512 MB";
        return false;
      }
    }
    ::close(fd);
  }
  whole += bytes;
  if (whole.size() > kMaxOutputBytes) {
    error = "it would be larger than 512 MB";
    return false;
  }
  return Replace(t, whole, error);
}

}  // namespace kelvaro
