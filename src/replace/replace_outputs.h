// Replacing the files a run writes (the two bulletins and any web files)
// all together or not at all. Callers of the board must never see a
// half-written bulletin or a new bulletin beside an old one, a failed run
// must leave last night's files whole, and a run must never reach beyond
// what its user and root chose.
//
// The protocol, for the set of outputs of one run:
//  1. Plan (planOutput). Each path is opened folder by folder, following a
//     link only when the run's user or root owns it and it has one name
//     (trusted_path.h). Its last folder stays open, and every later step
//     works relative to that descriptor, so a folder swapped for a link
//     meanwhile changes nothing. A run as root plans only in folders that
//     root alone can write, ACL entries included (write_policy.h). A
//     target named by the game's configuration may not be a descriptor of
//     the run or a device other than the null device. A target named as
//     this program's lock or temporary files is refused, and so is one
//     whose whole path is a game file's in another case on a file system
//     where names are the same in any case. A target that is a folder,
//     a block device, a socket, one of the game's own files (by identity,
//     or by name in any case in the game's folder) or, in a sticky folder,
//     another user's file is refused. An existing FIFO or character
//     device, or a file this process already has open (/dev/stdout), is
//     written in place; every other target is replaced.
//  2. Lock. Each folder is locked by a write lock on its lock file
//     (folder_locks.h), in the order of (device, inode), waiting at most
//     kLockWait. Under the lock each target is looked at again without
//     following links: one that has become a link, or another kind of
//     file, or a game file, or another user's in a sticky folder, is
//     refused.
//  3. Clear. Leftovers of killed runs are removed: regular files named
//     ".NAME.quorl-" and six letters or digits (temp_name.h), in a sticky
//     folder only the run's user's own. Nothing else.
//  4. Write. Each replaced target gets a new file under such a name, made
//     only where the name is free, with the old file's permission bits, owner
//     and group where they can be kept (owner_policy.h), written, flushed to
//     disk and closed. Then each target written in place gets its bytes: a FIFO
//     is opened without blocking, so one that no program reads fails the run
//     here, before anything is replaced. A later failure says which of
//     them already got their bytes.
//  5. Keep. Each existing target gets a way back: a hard link to it; where
//     no hard link may be made, the commit swaps new and old file
//     atomically; where that cannot be done either, a
//     copy of its bytes, permission bits, owner and (where the file system
//     lets them be set) times, flushed to disk. When not even that can be
//     made the run fails here.
//  6. Commit. With SIGINT, SIGTERM and SIGHUP blocked, each new file is
//     renamed (or swapped) over its target in order. (On Windows a rename
//     waits, at most 30 seconds, for a target that another program holds
//     open, saying so once, and then fails as "in use"; a Ctrl-C ends the
//     wait at once.) When one fails, or
//     one of those signals arrived meanwhile, every target done so far is
//     put back in reverse order and the run fails, saying so before any
//     pending signal can end it; the message says the old files are kept
//     only when every one was put back, and otherwise names where each old
//     file that could not be is kept.
//  7. Finish. After the last rename the run is committed. The kept files
//     are removed and each folder is flushed to disk (fsync; Windows has
//     no flush of a folder's entries, so there this flushes nothing), the
//     signals still blocked; a failed flush fails the run with "the new files
//     are in place but may not be on disk yet". Warnings about owners are given
//     now, for files that are in place. Then the signals are unblocked (a
//     signal that came after the commit is only warned about) and the locks
//     released.
// Until step 6 a cleanup signal removes every temporary file before the
// process ends, saying so in one line (temp_files.h). SIGXFSZ is ignored
// (a size limit fails a write). A hard kill or a power cut between two
// renames can still leave a mixed set and temporary files; the next run
// clears them in step 3 and leaves a whole new set.
#ifndef QUORL_REPLACE_REPLACE_OUTPUTS_H_
#define QUORL_REPLACE_REPLACE_OUTPUTS_H_

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "os/file_info.h"
#include "os/folder.h"

namespace quorl {

// How long a run waits for another run's lock on a folder: far longer than
// any run takes.
inline constexpr std::chrono::minutes kLockWait{10};
// How long a program reading a FIFO may stall the run.
inline constexpr std::chrono::seconds kPipeWait{10};

struct OutputTarget {
  std::string path;   // the Linux path to write
  std::string shown;  // how messages name it
  // Named by the game's configuration, which the board's user may write:
  // never a descriptor of the run or a device, but the null device.
  bool from_game = false;
};

// A file that no output may be: one of the game's own.
struct ProtectedFile {
  std::uint64_t device;
  std::uint64_t inode;
  std::string shown;  // how messages name it
};

// The game's own files, which no output may be: by identity, and by name
// in the game's folder, in any case, as DOS would find them.
struct GameFileGuard {
  std::vector<ProtectedFile> files;
  bool has_folder = false;
  std::uint64_t folder_device = 0;
  std::uint64_t folder_inode = 0;
  struct Name {
    std::string name;
    std::string shown;
  };
  std::vector<Name> names;
  // Their absolute paths, for file systems where names are the same in
  // any case.
  struct Path {
    std::string path;
    std::string shown;
  };
  std::vector<Path> paths;
};

struct ReplaceOptions {
  GameFileGuard game;
  std::chrono::milliseconds lock_wait = kLockWait;
  // Told once, with the folder's printable name, when the run must wait for
  // another run's lock.
  std::function<void(const std::string& folder)> on_wait;
  // Told once, with the output's printable name, when its rename must wait
  // for a program that holds the file open (Windows).
  std::function<void(const std::string& file)> on_in_use;
  // Told each warning, such as an owner that could not be kept: a whole
  // line without the program's name.
  std::function<void(const std::string& warning)> on_warning;
};

enum class OutputKind {
  kCreate,   // a new file where none is
  kReplace,  // a regular file replaced as a whole
  kInPlace,  // a FIFO or character device written as it is
};

// One output of a run: where it was asked for, the plan for it, and what
// goes into it. The one record of an output from its planning to its
// replacement.
struct OutputPlan {
  OutputTarget output;
  OutputKind kind = OutputKind::kCreate;
  std::string target;        // the Linux path reached, every link
                             // followed; absolute
  Folder folder;             // the target's folder
  std::string folder_shown;  // how messages name the folder
  std::string name;          // the target's name in `folder`
  KernelObject object;       // kInPlace only: the target itself, when it
                             // is reached only through a link of the
                             // kernel's (/dev/stdout)
  std::string stem;          // NAME in the temporary files' names
  FileInfo old{};            // the existing target (kReplace, kInPlace)
  std::string contents;      // what goes into it, before replaceOutputs
  bool committed = false;    // set once replaceOutputs has put it in place
};

// Returns the plan for `output` (step 1), after checking everything that
// can be checked without writing: a folder that refuses new files, an
// owner who would be locked out. Throws FileError naming the output, an
// untrusted link, or the folder that refuses new files.
OutputPlan planOutput(const OutputTarget& output,
                      const ReplaceOptions& options);

// Checks, writing nothing, what steps 2 and 4 would find: the folder's
// lock file, and of an in-place target, a device that cannot be opened now
// (a terminal the run has none of). A FIFO is not opened, since a reader
// would see the end of its input. Throws FileError as replaceOutputs
// would.
void probeOutput(const OutputPlan& plan);

// Writes each output's contents to it, all together or none, by steps 2
// to 7 above, in the order given; each output's kind then tells what was
// done. Throws FileError naming what failed; unless its reason says
// otherwise, all old files are then as they were.
void replaceOutputs(std::vector<OutputPlan>& outputs,
                    const ReplaceOptions& options);

// Plans each output (with its contents) and replaces them all, as the two
// calls above do.
void replaceOutputs(
    const std::vector<std::pair<OutputTarget, std::string>>& outputs,
    const ReplaceOptions& options);

}  // namespace quorl

#endif  // QUORL_REPLACE_REPLACE_OUTPUTS_H_
