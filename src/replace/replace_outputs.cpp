#include "replace/replace_outputs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "os/accounts.h"
#include "os/file_error.h"
#include "os/file_system.h"
#include "os/folder_locks.h"
#include "os/temp_files.h"
#include "os/temp_name.h"
#include "os/trusted_path.h"
#include "os/write_policy.h"
#include "replace/owner_policy.h"
#include "text/ascii_case.h"
#include "text/safe_text.h"

namespace quorl {
namespace {

constexpr int kNameTries = 100;

// How the old file of a target is kept until the commit is done.
enum class Kept {
  kNothing,    // there was no old file
  kLink,       // a hard link, `kept`
  kExchange,   // none yet: the commit swaps it with the new file
  kExchanged,  // swapped: `temp` names the old file
  kCopy,       // a copy, `kept`
};

// One output on its way: its plan, its new file and the kept old one.
struct Pending {
  OutputPlan* plan = nullptr;
  std::string_view contents;
  TempFile temp;  // the new file until the commit; then the old if swapped
  TempFile kept;  // a hard link to, or a copy of, the old file
  Kept how = Kept::kNothing;
  UniqueFd fd;
  bool renamed = false;
  std::string owner_warning;  // said only once the new file is in place
};

const std::string& shownOf(const Pending& out) {
  return out.plan->output.shown;
}

void refuseGameFile(const FileInfo& info, const OutputPlan& plan,
                    const ReplaceOptions& options) {
  for (const ProtectedFile& game : options.game.files) {
    if (game.device == info.device && game.inode == info.inode) {
      throw FileError(plan.output.shown, "is the game's own file " +
                                             game.shown +
                                             "; refusing to write over it");
    }
  }
}

// `path` with "." and ".." taken out, as the folders it passes are no
// links (a walk has followed them all): "/a/b/../c" is "/a/c".
std::string normalPath(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  const std::size_t root = pathRootLength(path);
  for (std::size_t i = root; i <= path.size(); ++i) {
    if (i < path.size() && !isPathSeparator(path[i])) {
      part += path[i];
      continue;
    }
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    part.clear();
  }
  std::string normal = path.substr(0, root);
  for (const std::string& name : parts) normal = joinPath(normal, name);
  return normal;
}

// Refuses an output in the game's folder named as one of the game's files
// in any case: on a file system where each spelling is a file of its own,
// or before the player file exists, no identity would tell them apart.
void refuseGameFileName(const OutputPlan& plan, const ReplaceOptions& options,
                        SystemCalls& calls) {
  if (plan.name.empty()) return;
  // Where names are the same in any case, or where the system cannot tell,
  // so are whole paths: exFAT over FUSE gives each spelling of a folder an
  // identity of its own, so only the path tells GAME/player.dat from
  // game/PLAYER.DAT.
  if (calls.foldsCase(plan.folder.get()) != 0) {
    const std::string target = normalPath(plan.target);
    for (const GameFileGuard::Path& game : options.game.paths) {
      if (equalIgnoringCase(target, normalPath(game.path))) {
        throw FileError(plan.output.shown,
                        "is the game's own file " + game.shown +
                            " in another spelling, the same file on this "
                            "file system; refusing to write over it");
      }
    }
  }
  if (!options.game.has_folder) return;
  FileInfo folder{};
  if (calls.fstat(plan.folder.get(), &folder) != 0) {
    throw systemError(plan.folder_shown, "cannot open", errno);
  }
  if (folder.device != options.game.folder_device ||
      folder.inode != options.game.folder_inode) {
    return;
  }
  for (const GameFileGuard::Name& game : options.game.names) {
    if (equalIgnoringCase(plan.name, game.name)) {
      throw FileError(plan.output.shown,
                      "is the game's own file " + game.shown +
                          " in another spelling, the same file to DOS; "
                          "refusing to write over it");
    }
  }
}

// Refuses a target that is the run's own bookkeeping: a folder's lock
// file, which two runs must share to exclude each other, or a temporary
// file of this program.
void refuseBookkeeping(const OutputPlan& plan) {
  if (isLockFileName(plan.name) || isTempName(plan.name)) {
    throw FileError(plan.output.shown,
                    "is named as this program's own lock or temporary "
                    "files; refusing to write over it");
  }
}

// True when the file of `info` is the system's null device.
bool isNullDevice(const FileInfo& info) {
  FileInfo null_device{};
  return systemCalls().stat(nullDevicePath(), &null_device) == 0 &&
         null_device.device == info.device && null_device.inode == info.inode;
}

// Refuses a target that another user owns in a sticky folder (such as
// /tmp), where only its owner may replace it, and where writing into it
// would be writing into a file someone else placed.
void refuseOthersInStickyFolder(const FileInfo& info, const OutputPlan& plan,
                                SystemCalls& calls) {
  FileInfo folder{};
  if (calls.fstat(plan.folder.get(), &folder) != 0) {
    throw systemError(plan.folder_shown, "cannot open", errno);
  }
  if ((folder.mode & S_ISVTX) != 0 && info.user != ::geteuid()) {
    throw FileError(plan.output.shown,
                    "belongs to " + userName(info.user) +
                        " in a sticky folder, where only its owner may "
                        "replace it; refusing to write it");
  }
}

// Makes a new empty file in the plan's folder under a fresh temporary name
// held by `into`, and returns it open for writing.
UniqueFd createTemp(const OutputPlan& plan, TempFile& into,
                    SystemCalls& calls) {
  for (int attempt = 0; attempt < kNameTries; ++attempt) {
    const std::string name = newTempName(plan.stem, calls);
    if (name.empty()) {
      throw FileError(plan.output.shown,
                      "cannot make a temporary file name: the system gives "
                      "no random bytes");
    }
    const SignalBlock block;  // no signal between create and record
    const int fd = calls.openAt(
        plan.folder.get(), name.c_str(),
        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      throw systemError(
          plan.folder_shown,
          "cannot create a new file in this folder for " + plan.output.shown,
          errno);
    }
    if (!into.take(plan.folder.get(), name)) {
      calls.unlinkAt(plan.folder.get(), name.c_str());
      calls.close(fd);
      throw FileError(plan.output.shown,
                      "cannot create: too many files at once");
    }
    return UniqueFd(fd);
  }
  throw systemError(plan.output.shown, "cannot create", EEXIST);
}

void writeAll(int fd, std::string_view bytes, const std::string& shown,
              SystemCalls& calls) {
  while (!bytes.empty()) {
    const ssize_t written = calls.write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    // A write that takes nothing would be tried for ever.
    if (written <= 0) {
      throw systemError(shown, "cannot write", written < 0 ? errno : EIO);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void flushAndClose(UniqueFd& fd, const std::string& shown, SystemCalls& calls) {
  if (calls.fsync(fd.get()) != 0) {
    throw systemError(shown, "cannot write", errno);
  }
  if (calls.close(fd.release()) != 0) {
    throw systemError(shown, "cannot write", errno);
  }
}

// Step 2 for one target: looks at it again under the lock.
void recheck(OutputPlan& plan, const ReplaceOptions& options,
             SystemCalls& calls) {
  FileInfo info{};
  if (calls.fstatAt(plan.folder.get(), plan.name.c_str(), &info,
                    AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT)
      throw systemError(plan.output.shown, "cannot create", errno);
    plan.kind = OutputKind::kCreate;
    return;
  }
  if (!S_ISREG(info.mode)) {
    throw FileError(plan.output.shown,
                    "changed into another kind of file while the run was "
                    "checking it; refusing to write it");
  }
  refuseGameFile(info, plan, options);
  refuseOthersInStickyFolder(info, plan, calls);
  refuseOwnerLockOut(info, plan.output.shown);
  plan.kind = OutputKind::kReplace;
  plan.old = info;
}

// The reason an in-place target could not be opened with `error`.
FileError cannotOpenInPlace(const OutputPlan& plan, int error) {
  const std::string& shown = plan.output.shown;
  if (error == ENXIO && S_ISFIFO(plan.old.mode)) {
    return FileError(shown,
                     "is a FIFO that no program is reading; nothing was "
                     "written to it",
                     error);
  }
  if (error == ENXIO) {
    return FileError(shown,
                     "is a device that cannot be opened now (" +
                         std::string(std::strerror(error)) +
                         "), such as a terminal the run has none of",
                     error);
  }
  return systemError(shown, "cannot open for writing", error);
}

// Opens an in-place target for writing without blocking: a FIFO that no
// program reads, or a terminal the run has none of, fails at once.
UniqueFd openInPlace(const OutputPlan& plan, SystemCalls& calls) {
  const int flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  UniqueFd fd(
      plan.object.valid()
          ? calls.openAt(
                AT_FDCWD,
                ("/proc/self/fd/" + std::to_string(plan.object.get())).c_str(),
                flags, 0)
          : calls.openAt(plan.folder.get(), plan.name.c_str(),
                         flags | O_NOFOLLOW, 0));
  if (!fd.valid()) throw cannotOpenInPlace(plan, errno);
  return fd;
}

// Step 4 for a FIFO, a character device or a file this process already
// has open: its bytes, written without ever waiting long for a reader.
void writeInPlace(const OutputPlan& plan, std::string_view bytes,
                  SystemCalls& calls) {
  const std::string& shown = plan.output.shown;
  if (plan.open_fd >= 0 && S_ISREG(plan.old.mode)) {
    // A file the run was given open (--json /dev/stdout >>log): written
    // where it stands, appended when it was opened to append.
    writeAll(plan.open_fd, bytes, shown, calls);
    return;
  }
  UniqueFd fd = openInPlace(plan, calls);
  FileInfo info{};
  if (calls.fstat(fd.get(), &info) != 0 ||
      !(S_ISFIFO(info.mode) || S_ISCHR(info.mode))) {
    throw FileError(shown,
                    "changed into another kind of file while the run was "
                    "checking it; refusing to write it");
  }
  std::size_t total = 0;
  const auto partly = [&](const std::string& reason) {
    return total == 0 ? reason
                      : reason + " after " + std::to_string(total) +
                            " bytes had been written to it";
  };
  while (!bytes.empty()) {
    const ssize_t written = calls.write(fd.get(), bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      total += static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written == 0 || errno != EAGAIN) {
      const int error = written == 0 ? EIO : errno;
      throw FileError(
          shown, partly(std::string("cannot write: ") + std::strerror(error)),
          error);
    }
    const int wait_ms = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(kPipeWait)
            .count());
    const int polled = calls.waitWritable(fd.get(), wait_ms);
    if (polled == 0) {
      throw FileError(shown,
                      partly("the program reading it stopped reading for " +
                             std::to_string(kPipeWait.count()) +
                             " seconds; gave up writing to it"));
    }
    if (polled < 0 && errno != EINTR) {
      throw FileError(
          shown, partly(std::string("cannot write: ") + std::strerror(errno)),
          errno);
    }
  }
  if (calls.close(fd.release()) != 0) {
    throw FileError(
        shown, partly(std::string("cannot write: ") + std::strerror(errno)),
        errno);
  }
}

// True when the plan's folder can swap two names atomically: tried on two
// empty files of our own.
bool canExchange(const OutputPlan& plan, SystemCalls& calls) {
  TempFile a;
  TempFile b;
  createTemp(plan, a, calls);
  createTemp(plan, b, calls);
  return calls.exchangeAt(plan.folder.get(), a.name().c_str(),
                          b.name().c_str()) == 0;
}

[[noreturn]] void cannotKeep(const Pending& out, const std::string& what,
                             int error) {
  throw FileError(shownOf(out), "cannot keep " + what +
                                    " of the old file while replacing it (" +
                                    std::strerror(error) +
                                    "); nothing was replaced");
}

// Step 5 where neither a hard link nor a swap can be made: a faithful copy
// of the old file, flushed to disk.
void copyOldFile(Pending& out, SystemCalls& calls) {
  const OutputPlan& plan = *out.plan;
  UniqueFd source(calls.openAt(plan.folder.get(), plan.name.c_str(),
                               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                               0));
  FileInfo old{};
  if (!source.valid() || calls.fstat(source.get(), &old) != 0) {
    cannotKeep(out, "a copy", errno);
  }
  UniqueFd copy = createTemp(plan, out.kept, calls);
  out.how = Kept::kCopy;
  char buffer[65536];
  for (;;) {
    const ssize_t got = calls.read(source.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) cannotKeep(out, "a copy", errno);
    if (got == 0) break;
    std::string_view bytes(buffer, static_cast<std::size_t>(got));
    while (!bytes.empty()) {
      const ssize_t written =
          calls.write(copy.get(), bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) cannotKeep(out, "a copy", written < 0 ? errno : EIO);
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
  }
  FileInfo made{};
  if (calls.fstat(copy.get(), &made) != 0) cannotKeep(out, "a copy", errno);
  if ((made.user != old.user || made.group != old.group) &&
      calls.fchown(copy.get(), old.user, old.group) != 0) {
    cannotKeep(out, "the owner", errno);
  }
  if ((made.mode & 07777) != (old.mode & 07777) &&
      calls.fchmod(copy.get(), static_cast<mode_t>(old.mode & 07777)) != 0) {
    cannotKeep(out, "the permissions", errno);
  }
  // The times, where the file system lets the run's user set them (exFAT
  // mounted for another user does not; bytes, permissions and owner are
  // what a put-back file must keep).
  if (calls.setTimes(copy.get(), old.accessed, old.modified) != 0 &&
      errno != EPERM && errno != EACCES) {
    cannotKeep(out, "the times", errno);
  }
  if (calls.fsync(copy.get()) != 0) cannotKeep(out, "a copy", errno);
}

// Step 5 for one target that exists: a way back to it.
void keepOldFile(Pending& out, SystemCalls& calls) {
  const OutputPlan& plan = *out.plan;
  for (int attempt = 0; attempt < kNameTries; ++attempt) {
    const std::string name = newTempName(plan.stem, calls);
    if (name.empty()) break;
    const SignalBlock block;
    if (!out.kept.take(plan.folder.get(), name)) {
      throw FileError(shownOf(out), "cannot create: too many files at once");
    }
    if (calls.linkAt(plan.folder.get(), plan.name.c_str(), name.c_str()) == 0) {
      out.how = Kept::kLink;
      return;
    }
    const int error = errno;
    out.kept.release();
    if (error == EEXIST) continue;
    if (error == EPERM || error == EACCES || error == EMLINK ||
        error == EOPNOTSUPP || error == ENOSYS) {
      break;  // another user's file under protected_hardlinks, or a file
              // system without hard links
    }
    throw systemError(shownOf(out),
                      "cannot keep the old file while replacing it", error);
  }
  if (canExchange(plan, calls)) {
    out.how = Kept::kExchange;
    return;
  }
  copyOldFile(out, calls);
}

// Puts back, in reverse order, every target renamed so far. Returns "" when
// every old file is back, else what could not be put back and where each
// such old file is kept.
std::string putBack(std::vector<Pending>& outs, SystemCalls& calls) {
  std::string problems;
  const auto problem = [&](const Pending& out, const std::string& text) {
    problems += (problems.empty() ? "" : "; ") + shownOf(out) + ": " + text;
  };
  for (auto it = outs.rbegin(); it != outs.rend(); ++it) {
    if (!it->renamed) continue;
    it->renamed = false;
    const OutputPlan& plan = *it->plan;
    const int dir = plan.folder.get();
    if (it->how == Kept::kNothing) {
      if (calls.unlinkAt(dir, plan.name.c_str()) != 0 && errno != ENOENT) {
        problem(*it, std::string("the new file could not be removed (") +
                         std::strerror(errno) + ")");
      }
      continue;
    }
    TempFile& old = it->how == Kept::kExchanged ? it->temp : it->kept;
    if (calls.renameAt(dir, old.name().c_str(), plan.name.c_str()) != 0) {
      problem(*it,
              std::string("the old file could not be put back (") +
                  std::strerror(errno) + ") and is kept as " +
                  printableText(joinPath(folderOf(plan.target), old.name())));
    }
    old.release();  // put back, or kept where the message says
  }
  return problems;
}

// The reason a rename failed with `error`: a file that another program
// holds open (a board showing the bulletin to a caller, on Windows) is said
// to be in use.
std::string cannotReplace(int error) {
  if (error == EBUSY) {
    return "cannot replace: it is in use by another program, which still "
           "held it open after the run had waited for it";
  }
  if (error == EINTR) {
    return "cannot replace: the run was stopped while it waited for the "
           "program that holds it open";
  }
  return std::string("cannot replace: ") + std::strerror(error);
}

[[noreturn]] void failCommit(std::vector<Pending>& outs, SystemCalls& calls,
                             const std::string& file, std::string reason) {
  const std::string problems = putBack(outs, calls);
  reason += problems.empty()
                ? "; the old files are kept"
                : "; not every old file could be put back: " + problems;
  // A signal that came meanwhile is told here, not left to end the run
  // before this is said.
  if (const int signal_number = SignalBlock::takePending()) {
    reason += std::string("; ") + signalName(signal_number) + " came meanwhile";
  }
  throw FileError(file, reason);
}

}  // namespace

OutputPlan planOutput(const OutputTarget& output,
                      const ReplaceOptions& options) {
  const std::string& shown = output.shown;
  if (!output.path.empty() && output.path.back() == '/') {
    throw systemError(shown, "cannot create", EISDIR);
  }
  TrustedPath where = walkTrusted(output.path, shown, "cannot create");
  if (where.name.empty() && !where.object.valid()) {
    throw systemError(shown, "cannot create", EISDIR);
  }
  SystemCalls& calls = options.calls ? *options.calls : systemCalls();
  OutputPlan plan;
  plan.output = output;
  plan.target = where.target;
  plan.folder = std::move(where.folder);
  plan.folder_shown = printableText(openableFolder(folderOf(plan.target)));
  plan.name = where.name;
  plan.object = std::move(where.object);
  plan.open_fd = where.open_fd;
  if (output.from_game && plan.object.valid()) {
    throw FileError(shown,
                    "names a descriptor of the run, which the game's "
                    "configuration may not write to; name a file, or " +
                        std::string(nullDevicePath()) +
                        " to discard the bulletin");
  }
  if (!plan.object.valid()) {
    // A run as root writes only where root alone can write; a file the run
    // was handed open is its caller's choice.
    if (::geteuid() == 0) {
      requireRootTerritory(plan.folder.get(), plan.folder_shown);
    }
    refuseGameFileName(plan, options, calls);
    refuseBookkeeping(plan);
  }
  if (where.exists) {
    const FileInfo& info = where.info;
    if (output.from_game && S_ISCHR(info.mode) && !isNullDevice(info)) {
      throw FileError(shown,
                      "is a device, which the game's configuration may not "
                      "write to; name a file, or " +
                          std::string(nullDevicePath()) +
                          " to discard the bulletin");
    }
    refuseGameFile(info, plan, options);
    if (!plan.object.valid()) refuseOthersInStickyFolder(info, plan, calls);
    if (S_ISDIR(info.mode)) throw systemError(shown, "cannot create", EISDIR);
    if (S_ISBLK(info.mode) || S_ISSOCK(info.mode)) {
      throw FileError(shown,
                      std::string("is a ") +
                          (S_ISBLK(info.mode) ? "block device" : "socket") +
                          "; only files, FIFOs and character devices "
                          "are written");
    }
    plan.old = info;
    if (plan.object.valid() && S_ISREG(info.mode) && plan.open_fd < 0) {
      throw FileError(shown, "cannot be reached as a file by its path");
    }
    if (!S_ISREG(info.mode) || plan.object.valid()) {
      plan.kind = OutputKind::kInPlace;
      return plan;
    }
    plan.kind = OutputKind::kReplace;
  }
  const long limit = calls.nameMax(plan.folder.get());
  const std::size_t name_limit =
      limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
  if (plan.name.size() > name_limit) {
    throw systemError(shown, "cannot create", ENAMETOOLONG);
  }
  if (name_limit <= 2 + kTempMarker.size() + kTempSuffixLength) {
    throw FileError(plan.folder_shown,
                    "allows only short file names, too short for the "
                    "temporary files that keep " +
                        shown + " safe while it is replaced");
  }
  plan.stem = tempStem(plan.name, name_limit);
  if (calls.accessAt(plan.folder.get(), ".", W_OK | X_OK) != 0) {
    const int error = errno;
    throw FileError(plan.folder_shown,
                    "cannot create a new file in this folder for " + shown +
                        ": " + std::strerror(error) + " for " +
                        userName(::geteuid()),
                    error);
  }
  if (plan.kind == OutputKind::kReplace) refuseOwnerLockOut(plan.old, shown);
  return plan;
}

namespace {

// Steps 2 and 3: every folder locked, every target looked at again, the
// leftovers of killed runs cleared.
void lockAndRecheck(std::vector<Pending>& outs, FolderLocks& locks,
                    const ReplaceOptions& options, SystemCalls& calls) {
  std::vector<LockedFolder> folders;
  for (const Pending& out : outs) {
    if (out.plan->kind != OutputKind::kInPlace) {
      folders.push_back({out.plan->folder.get(), out.plan->folder_shown});
    }
  }
  locks.lockAll(folders, options.lock_wait, options.on_wait);
  for (const Pending& out : outs) {
    if (out.plan->kind == OutputKind::kInPlace) continue;
    recheck(*out.plan, options, calls);
    removeLeftovers(out.plan->folder.get(), out.plan->folder_shown,
                    out.plan->stem);
  }
}

// Step 4: new files written and flushed first, then the files written in
// place.
void writeNewFiles(std::vector<Pending>& outs, SystemCalls& calls) {
  for (Pending& out : outs) {
    if (out.plan->kind == OutputKind::kInPlace) continue;
    out.fd = createTemp(*out.plan, out.temp, calls);
    applyOwnerPolicy(
        out.fd.get(),
        out.plan->kind == OutputKind::kReplace ? &out.plan->old : nullptr,
        shownOf(out),
        [&out](const std::string& warning) { out.owner_warning = warning; });
    writeAll(out.fd.get(), out.contents, shownOf(out), calls);
    // Start writing out now, so that the flushes below overlap.
    calls.startWriteOut(out.fd.get());
  }
  for (Pending& out : outs) {
    if (out.fd.valid()) flushAndClose(out.fd, shownOf(out), calls);
  }
  for (Pending& out : outs) {
    if (out.plan->kind == OutputKind::kInPlace) {
      writeInPlace(*out.plan, out.contents, calls);
    }
  }
}

// Step 5.
void keepOldFiles(std::vector<Pending>& outs, SystemCalls& calls) {
  for (Pending& out : outs) {
    if (out.plan->kind == OutputKind::kReplace) keepOldFile(out, calls);
  }
}

// Step 6, with the cleanup signals blocked by the caller.
void commit(std::vector<Pending>& outs, SystemCalls& calls,
            const ReplaceOptions& options) {
  // Ends with the commit: a rename told to wait no longer speaks.
  struct NoticeGuard {
    ~NoticeGuard() { setInUseNotice(nullptr); }
  } notice_guard;
  for (Pending& out : outs) {
    if (out.plan->kind == OutputKind::kInPlace) continue;
    const int dir = out.plan->folder.get();
    const char* name = out.plan->name.c_str();
    setInUseNotice([&options, &out] {
      if (options.on_in_use) options.on_in_use(shownOf(out));
    });
    if (out.how == Kept::kExchange) {
      if (calls.exchangeAt(dir, out.temp.name().c_str(), name) != 0) {
        const int error = errno;
        failCommit(outs, calls, shownOf(out), cannotReplace(error));
      }
      out.how = Kept::kExchanged;
      out.renamed = true;
      continue;
    }
    if (calls.renameAt(dir, out.temp.name().c_str(), name) != 0) {
      const int error = errno;
      failCommit(outs, calls, shownOf(out), cannotReplace(error));
    }
    out.renamed = true;
    out.temp.release();
  }
  if (const int signal_number = SignalBlock::takePending()) {
    const std::string file = outs.empty() ? "output" : shownOf(outs.front());
    const std::string problems = putBack(outs, calls);
    throw FileError(
        file, std::string("interrupted by ") + signalName(signal_number) +
                  " while being replaced; " +
                  (problems.empty()
                       ? "the old files are kept"
                       : "not every old file could be put back: " + problems));
  }
}

// Step 7, with the cleanup signals still blocked by the caller.
void finish(std::vector<Pending>& outs, FolderLocks& locks,
            const ReplaceOptions& options) {
  markCommitted();
  for (Pending& out : outs) {
    out.kept.remove();
    if (out.how == Kept::kExchanged) out.temp.remove();
  }
  const LockedFolder* failed = locks.flushAll();
  const int flush_error = errno;
  const int late = SignalBlock::takePending();
  if (options.on_warning) {
    for (const Pending& out : outs) {
      if (!out.owner_warning.empty()) options.on_warning(out.owner_warning);
    }
  }
  if (failed != nullptr) {
    throw FileError(failed->shown,
                    std::string("cannot flush the folder to disk: ") +
                        std::strerror(flush_error) +
                        "; the new files are in place but may not be on disk "
                        "yet");
  }
  if (late != 0 && options.on_warning) {
    options.on_warning(std::string(signalName(late)) +
                       " came after the new files were in place; the run is "
                       "complete");
  }
}

// What a failure after step 4 must add: the targets written in place
// already hold their new bytes, whatever else was kept.
std::string writtenInPlace(const std::vector<Pending>& outs) {
  std::string note;
  for (const Pending& out : outs) {
    if (out.plan->kind != OutputKind::kInPlace) continue;
    note += (note.empty() ? "; " : ", ") + shownOf(out);
  }
  return note.empty() ? note : note + " already got its new bytes";
}

}  // namespace

void replaceOutputs(std::vector<OutputPlan>& outputs,
                    const ReplaceOptions& options) {
  SystemCalls& calls = options.calls ? *options.calls : systemCalls();
  // Declared first, so that the locks go last: temporary files are removed
  // while the folders are still locked.
  FolderLocks locks(calls);
  std::vector<Pending> outs(outputs.size());  // never resized: see
                                              // TempFile
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    outs[i].plan = &outputs[i];
    outs[i].contents = outputs[i].contents;
  }
  installCleanupHandlers();
  lockAndRecheck(outs, locks, options, calls);
  writeNewFiles(outs, calls);
  try {
    keepOldFiles(outs, calls);
    const SignalBlock block;
    commit(outs, calls, options);
    finish(outs, locks, options);
  } catch (const FileError& error) {
    const std::string note = writtenInPlace(outs);
    if (note.empty()) throw;
    throw error.withMore(note);
  }
}

void probeOutput(const OutputPlan& plan) {
  if (plan.kind != OutputKind::kInPlace) {
    checkFolderLock({plan.folder.get(), plan.folder_shown});
    return;
  }
  if (!S_ISCHR(plan.old.mode)) return;
  SystemCalls& calls = systemCalls();
  const UniqueFd fd = openInPlace(plan, calls);
}

void replaceOutputs(
    const std::vector<std::pair<OutputTarget, std::string>>& outputs,
    const ReplaceOptions& options) {
  std::vector<OutputPlan> plans;
  plans.reserve(outputs.size());
  for (const auto& [target, contents] : outputs) {
    plans.push_back(planOutput(target, options));
    plans.back().contents = contents;
  }
  replaceOutputs(plans, options);
}

}  // namespace quorl
