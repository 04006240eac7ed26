// Replacing the files a run writes (the two bulletins and any web files)
// all together or not at all. Callers of the board must never see a
// half-written bulletin or a new bulletin beside an old one, and a failed
// run must leave last night's files whole.
//
// The protocol, for the set of outputs of one run:
//  1. Plan. Each path is followed through its links to its final target.
//     A target that is the game's own configuration or player file, a
//     folder, a block device or a socket is refused before anything is
//     written. An existing FIFO or character device is written in place;
//     every other target is replaced.
//  2. Lock. The folder of every replaced target is opened read-only and
//     locked with flock(LOCK_EX), in the order of (device, inode), so that
//     runs of two games sharing a folder never deadlock. A run that finds a
//     folder locked says so once and waits, for at most kLockWait. The locks
//     are held to the end; no lock file is made.
//  3. Clear. Leftovers of killed runs are removed: regular files named as
//     this protocol names its temporary files for these targets, ".NAME."
//     and six letters or digits. Nothing else is removed.
//  4. Write. Each replaced target gets a new file ".NAME.XXXXXX" (mkostemp)
//     in its own folder, with the old file's permission bits and owner
//     where they can be kept (set-user and set-group bits always off), or,
//     for a new target, 0666 less the umask and, as root, the folder's
//     owner. NAME is shortened when the folder's name limit needs it. Each
//     new file is written, flushed to disk and closed. Then targets written
//     in place get their bytes.
//  5. Keep. Each existing target gets a second name, a hard link named as
//     in step 4, so that it can be put back. Where no hard link may be made
//     (another user's file under protected_hardlinks, a file system without
//     them), the commit instead swaps new and old file atomically
//     (RENAME_EXCHANGE), leaving the old one under the new file's name.
//  6. Commit. With SIGINT, SIGTERM, SIGHUP and SIGXFSZ blocked, each new
//     file is renamed over its target in order. When a rename fails, or one
//     of those signals arrived meanwhile, the targets already renamed are
//     put back in reverse order (the kept link renamed over the target, or
//     the new file removed where there was no old one) and the run fails.
//  7. Finish. The kept links are removed, each folder is flushed to disk
//     (fsync), the signals are unblocked and the locks released.
// Until step 6 a cleanup signal removes every temporary file before the
// process ends. A hard kill or a power cut between two renames can still
// leave a mixed set and temporary files; the next run clears them in step 3
// and leaves a whole new set.
#ifndef QUORL_BULLETIN_OUTPUT_FILE_H_
#define QUORL_BULLETIN_OUTPUT_FILE_H_

#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quorl {

// How long a run waits for another run's lock on a bulletin folder: far
// longer than any run takes.
inline constexpr std::chrono::minutes kLockWait{10};

struct OutputTarget {
  std::string path;   // the Linux path to write
  std::string shown;  // how messages name it
};

struct ReplaceOptions {
  // The game's own files; a target that is one of them is refused.
  std::vector<std::string> game_files;
  std::chrono::milliseconds lock_wait = kLockWait;
  // Told once, with the folder's printable name, when the run must wait for
  // another run's lock.
  std::function<void(const std::string& folder)> on_wait;
  // Told each warning, such as an owner that could not be kept: a whole
  // line without the program's name.
  std::function<void(const std::string& warning)> on_warning;
  // Renames a new file over its target in step 6; a seam for tests.
  std::function<int(const char* from, const char* to)> rename_new;
};

enum class OutputKind {
  kCreate,   // a new file where none is
  kReplace,  // a regular file replaced as a whole
  kInPlace,  // a FIFO or character device written as it is
};

struct OutputPlan {
  OutputKind kind;
  std::string target;  // the final target, every link followed
  std::string folder;  // the target's folder; "" for the current one
  std::string stem;    // NAME in the temporary files' names
  struct stat old {};  // the existing target (kReplace, kInPlace)
};

// Returns what replacing `output` would do, after checking everything that
// can be checked without writing (step 1, a folder that refuses new files,
// an owner that would be locked out). Throws FileError naming the output,
// or its folder for a folder that refuses new files.
OutputPlan planOutput(const OutputTarget& output,
                      const ReplaceOptions& options);

// Writes `contents[i]` to `outputs[i]` for every i, all together or none,
// by the protocol above. Throws FileError naming the file that failed; all
// old files are then as they were.
void replaceOutputs(const std::vector<OutputTarget>& outputs,
                    const std::vector<std::string_view>& contents,
                    const ReplaceOptions& options);

}  // namespace quorl

#endif  // QUORL_BULLETIN_OUTPUT_FILE_H_
