// SPDX-License-Identifier: GPL-3.0-or-later
// The one way the program writes a file: every output of the windows and of
// kelvaro-cli (set-ups, exports, CSV, reports, pictures, the calibration and
// pin files, curves.txt, SPICE models) goes through WriteFileAtomically.
#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace kelvaro {

// No output of the program is larger; a bigger one is refused unwritten.
inline constexpr std::size_t kMaxOutputBytes = std::size_t{512} << 20;

// Writes `bytes` to `path` whole or not at all.
//
// A regular file (or a name not yet taken) is replaced: a temporary file is
// made beside it under a random name (".~NAME.XXXXXXXXXX.tmp", created with
// O_CREAT|O_EXCL|O_NOFOLLOW, so a planted file or link is never written
// through), filled, flushed to disk, renamed over the target, and the folder
// is flushed too. The new file has the old one's permission bits (and owner,
// where the process may set it); a new name gets the umask's.
// A symbolic link stays: the file it points to is replaced (or made, for a
// dangling link). A target that is not a regular file (a FIFO, a terminal, a
// device such as /dev/null) is written directly and never replaced; "-",
// /dev/stdout and /dev/stderr are the process's own streams. A folder is
// refused.
//
// On failure the temporary file is gone, the target is left as it was and
// `error` says why in a few words ("No space left on device", "it is a
// folder"). Hang-up, interrupt, quit and terminate signals wait while the
// temporary file exists, so only a kill -9 (or a crash) in that moment can
// leave a ".~NAME.*.tmp" file behind; it is safe to delete.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string& error);

// Adds `bytes` at the end of `path` (made when missing), by the same rules:
// a regular file is read and replaced by the longer one, so a failure never
// leaves half a record; a FIFO, a terminal or a device gets the bytes
// written directly. Programs appending in one folder at once take turns
// (an advisory lock on the folder), so no record is lost.
bool AppendToFile(const std::filesystem::path& path, std::string_view bytes, std::string& error);

// The temporary file beside `target` that the writer uses, for a caller that
// builds a file by other means (the library's new file): made with
// O_CREAT|O_EXCL|O_NOFOLLOW under a random name, opened for reading and
// writing. Returns the descriptor (and the name in `tmp`), or -1 with
// `error` set.
int CreateTemporaryBeside(const std::filesystem::path& target, std::filesystem::path& tmp, std::string& error);
// Flushes a folder's entries to disk (after a rename or link into it).
void SyncFolder(const std::filesystem::path& dir);

}  // namespace kelvaro
