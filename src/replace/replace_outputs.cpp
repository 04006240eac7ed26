#include "replace/replace_outputs.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "os/file_error.h"
#include "os/file_system.h"
#include "os/folder_locks.h"
#include "os/temp_files.h"
#include "os/temp_name.h"
#include "os/trusted_path.h"
#include "replace/owner_policy.h"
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
};

const std::string& shownOf(const Pending& out) {
  return out.plan->output.shown;
}

void refuseGameFile(const struct stat& info, const OutputPlan& plan,
                    const ReplaceOptions& options) {
  for (const ProtectedFile& game : options.game_files) {
    if (game.device == info.st_dev && game.inode == info.st_ino) {
      throw FileError(plan.output.shown, "is the game's own file " +
                                             game.shown +
                                             "; refusing to write over it");
    }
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
      ::unlinkat(plan.folder.get(), name.c_str(), 0);
      ::close(fd);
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
    if (written < 0) {
      if (errno == EINTR) continue;
      throw systemError(shown, "cannot write", errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void flushAndClose(UniqueFd& fd, const std::string& shown, SystemCalls& calls) {
  if (calls.fsync(fd.get()) != 0) {
    throw systemError(shown, "cannot write", errno);
  }
  if (::close(fd.release()) != 0) {
    throw systemError(shown, "cannot write", errno);
  }
}

// Step 2 for one target: looks at it again under the lock.
void recheck(OutputPlan& plan, const ReplaceOptions& options) {
  struct stat info {};
  if (::fstatat(plan.folder.get(), plan.name.c_str(), &info,
                AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT)
      throw systemError(plan.output.shown, "cannot create", errno);
    plan.kind = OutputKind::kCreate;
    return;
  }
  if (!S_ISREG(info.st_mode)) {
    throw FileError(plan.output.shown,
                    "changed into another kind of file while the run was "
                    "checking it; refusing to write it");
  }
  refuseGameFile(info, plan, options);
  refuseOwnerLockOut(info, plan.output.shown);
  plan.kind = OutputKind::kReplace;
  plan.old = info;
}

// Step 4 for a FIFO or character device: its bytes, written without ever
// waiting long for a reader.
void writeInPlace(const OutputPlan& plan, std::string_view bytes,
                  SystemCalls& calls) {
  const std::string& shown = plan.output.shown;
  const int flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  UniqueFd fd(
      plan.object.valid()
          ? calls.openAt(
                AT_FDCWD,
                ("/proc/self/fd/" + std::to_string(plan.object.get())).c_str(),
                flags, 0)
          : calls.openAt(plan.folder.get(), plan.name.c_str(),
                         flags | O_NOFOLLOW, 0));
  if (!fd.valid()) {
    if (errno == ENXIO) {
      throw FileError(shown,
                      "is a FIFO that no program is reading; nothing was "
                      "written, and no other file was replaced");
    }
    throw systemError(shown, "cannot open for writing", errno);
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 ||
      !(S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode))) {
    throw FileError(shown,
                    "changed into another kind of file while the run was "
                    "checking it; refusing to write it");
  }
  while (!bytes.empty()) {
    const ssize_t written = calls.write(fd.get(), bytes.data(), bytes.size());
    if (written >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN) throw systemError(shown, "cannot write", errno);
    pollfd ready{fd.get(), POLLOUT, 0};
    const int wait_ms = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(kPipeWait)
            .count());
    const int polled = ::poll(&ready, 1, wait_ms);
    if (polled == 0) {
      throw FileError(shown, "the program reading it stopped reading for " +
                                 std::to_string(kPipeWait.count()) +
                                 " seconds; gave up writing to it");
    }
    if (polled < 0 && errno != EINTR) {
      throw systemError(shown, "cannot write", errno);
    }
  }
  if (::close(fd.release()) != 0) {
    throw systemError(shown, "cannot write", errno);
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
  struct stat old {};
  if (!source.valid() || ::fstat(source.get(), &old) != 0) {
    cannotKeep(out, "a copy", errno);
  }
  UniqueFd copy = createTemp(plan, out.kept, calls);
  out.how = Kept::kCopy;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(source.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) cannotKeep(out, "a copy", errno);
    if (got == 0) break;
    std::string_view bytes(buffer, static_cast<std::size_t>(got));
    while (!bytes.empty()) {
      const ssize_t written =
          calls.write(copy.get(), bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) cannotKeep(out, "a copy", errno);
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
  }
  struct stat made {};
  if (::fstat(copy.get(), &made) != 0) cannotKeep(out, "a copy", errno);
  if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
      ::fchown(copy.get(), old.st_uid, old.st_gid) != 0) {
    cannotKeep(out, "the owner", errno);
  }
  if (::fchmod(copy.get(), old.st_mode & 07777) != 0) {
    cannotKeep(out, "the permissions", errno);
  }
  const timespec times[2] = {old.st_atim, old.st_mtim};
  if (::futimens(copy.get(), times) != 0) cannotKeep(out, "the times", errno);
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

[[noreturn]] void failCommit(std::vector<Pending>& outs, SystemCalls& calls,
                             const std::string& file, std::string reason) {
  const std::string problems = putBack(outs, calls);
  if (!problems.empty()) {
    reason += "; not every old file could be put back: " + problems;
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
  OutputPlan plan;
  plan.output = output;
  plan.target = where.target;
  plan.folder = std::move(where.folder);
  plan.folder_shown = printableText(openableFolder(folderOf(plan.target)));
  plan.name = where.name;
  plan.object = std::move(where.object);
  if (where.exists) {
    const struct stat& info = where.info;
    refuseGameFile(info, plan, options);
    if (S_ISDIR(info.st_mode))
      throw systemError(shown, "cannot create", EISDIR);
    if (S_ISBLK(info.st_mode) || S_ISSOCK(info.st_mode)) {
      throw FileError(shown,
                      std::string("is a ") +
                          (S_ISBLK(info.st_mode) ? "block device" : "socket") +
                          "; only files, FIFOs and character devices "
                          "are written");
    }
    plan.old = info;
    if (plan.object.valid() && S_ISREG(info.st_mode)) {
      throw FileError(shown, "cannot be reached as a file by its path");
    }
    if (!S_ISREG(info.st_mode)) {
      plan.kind = OutputKind::kInPlace;
      return plan;
    }
    plan.kind = OutputKind::kReplace;
  }
  const long limit = ::fpathconf(plan.folder.get(), _PC_NAME_MAX);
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
  if (::faccessat(plan.folder.get(), ".", W_OK | X_OK, AT_EACCESS) != 0) {
    throw systemError(plan.folder_shown,
                      "cannot create a new file in this folder for " + shown,
                      errno);
  }
  if (plan.kind == OutputKind::kReplace) refuseOwnerLockOut(plan.old, shown);
  return plan;
}

void replaceOutputs(std::vector<Replacement>& replacements,
                    const ReplaceOptions& options) {
  SystemCalls& calls = options.calls ? *options.calls : systemCalls();
  // Declared first, so that the locks go last: temporary files are removed
  // while the folders are still locked.
  FolderLocks locks(calls);
  std::vector<Pending> outs(replacements.size());  // never resized: see
                                                   // TempFile
  std::vector<LockedFolder> folders;
  for (std::size_t i = 0; i < replacements.size(); ++i) {
    OutputPlan& plan = replacements[i].plan;
    outs[i].plan = &plan;
    outs[i].contents = replacements[i].contents;
    if (plan.kind != OutputKind::kInPlace) {
      folders.push_back({plan.folder.get(), plan.folder_shown});
    }
  }
  installCleanupHandlers();

  // Steps 2 and 3.
  locks.lockAll(folders, options.lock_wait, options.on_wait,
                options.on_warning);
  for (const Pending& out : outs) {
    if (out.plan->kind == OutputKind::kInPlace) continue;
    recheck(*out.plan, options);
    removeLeftovers(out.plan->folder.get(), out.plan->folder_shown,
                    out.plan->stem);
  }

  // Step 4: new files written and flushed first, then the files written in
  // place.
  for (Pending& out : outs) {
    if (out.plan->kind == OutputKind::kInPlace) continue;
    out.fd = createTemp(*out.plan, out.temp, calls);
    applyOwnerPolicy(
        out.fd.get(),
        out.plan->kind == OutputKind::kReplace ? &out.plan->old : nullptr,
        shownOf(out), options.on_warning);
    writeAll(out.fd.get(), out.contents, shownOf(out), calls);
#ifdef SYNC_FILE_RANGE_WRITE
    // Start writing out now, so that the flushes below overlap.
    ::sync_file_range(out.fd.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
  }
  for (Pending& out : outs) {
    if (out.fd.valid()) flushAndClose(out.fd, shownOf(out), calls);
  }
  for (Pending& out : outs) {
    if (out.plan->kind == OutputKind::kInPlace) {
      writeInPlace(*out.plan, out.contents, calls);
    }
  }

  // Step 5.
  for (Pending& out : outs) {
    if (out.plan->kind == OutputKind::kReplace) keepOldFile(out, calls);
  }

  // Step 6.
  const SignalBlock block;
  for (Pending& out : outs) {
    if (out.plan->kind == OutputKind::kInPlace) continue;
    const int dir = out.plan->folder.get();
    const char* name = out.plan->name.c_str();
    if (out.how == Kept::kExchange) {
      if (calls.exchangeAt(dir, out.temp.name().c_str(), name) != 0) {
        const int error = errno;
        failCommit(outs, calls, shownOf(out),
                   std::string("cannot replace: ") + std::strerror(error));
      }
      out.how = Kept::kExchanged;
      out.renamed = true;
      continue;
    }
    if (calls.renameAt(dir, out.temp.name().c_str(), name) != 0) {
      const int error = errno;
      failCommit(outs, calls, shownOf(out),
                 std::string("cannot replace: ") + std::strerror(error));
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

  // Step 7: committed.
  for (Pending& out : outs) {
    out.kept.remove();
    if (out.how == Kept::kExchanged) out.temp.remove();
  }
  const LockedFolder* failed = locks.flushAll();
  const int flush_error = errno;
  const int late = SignalBlock::takePending();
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

void replaceOutputs(const std::vector<NewContents>& outputs,
                    const ReplaceOptions& options) {
  std::vector<Replacement> replacements;
  replacements.reserve(outputs.size());
  for (const NewContents& output : outputs) {
    replacements.push_back(
        {planOutput(output.output, options), output.contents});
  }
  replaceOutputs(replacements, options);
}

}  // namespace quorl
