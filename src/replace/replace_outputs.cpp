#include "replace/replace_outputs.h"

#include "os/accounts.h"
#include "os/file_error.h"
#include "os/file_system.h"
#include "os/folder.h"
#include "os/folder_locks.h"
#include "os/paths.h"
#include "os/temp_files.h"
#include "os/temp_name.h"
#include "os/trusted_path.h"
#include "os/write_policy.h"
#include "replace/owner_policy.h"
#include "text/ascii_case.h"
#include "text/unicode_case.h"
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
  File file;  // the new file while it is written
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
void refuseGameFileName(const OutputPlan& plan, const ReplaceOptions& options) {
  if (plan.name.empty()) return;
  // Where names are the same in any case, or where the system cannot tell,
  // so are whole paths: exFAT over FUSE gives each spelling of a folder an
  // identity of its own, so only the path tells GAME/player.dat from
  // game/PLAYER.DAT.
  if (plan.folder.foldsCase() != 0) {
    const std::string target = normalPath(plan.target);
    for (const GameFileGuard::Path& game : options.game.paths) {
      if (equalFoldingCase(target, normalPath(game.path))) {
        throw FileError(plan.output.shown,
                        "is the game's own file " + game.shown +
                            " in another spelling, the same file on this "
                            "file system; refusing to write over it");
      }
    }
  }
  if (!options.game.has_folder) return;
  FileInfo folder{};
  if (const Status status = plan.folder.info(folder); !status.ok()) {
    throw status.error(plan.folder_shown, "cannot open");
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

// Refuses a target that another user owns in a sticky folder (such as
// /tmp), where only its owner may replace it, and where writing into it
// would be writing into a file someone else placed.
void refuseOthersInStickyFolder(const FileInfo& info, const OutputPlan& plan) {
  FileInfo folder{};
  if (const Status status = plan.folder.info(folder); !status.ok()) {
    throw status.error(plan.folder_shown, "cannot open");
  }
  if (folder.isSticky() && info.user != runUser()) {
    throw FileError(plan.output.shown,
                    "belongs to " + userName(info.user) +
                        " in a sticky folder, where only its owner may "
                        "replace it; refusing to write it");
  }
}

// Makes a new empty file in the plan's folder under a fresh temporary name
// held by `into`, and returns it open for writing.
File createTemp(const OutputPlan& plan, TempFile& into) {
  for (int attempt = 0; attempt < kNameTries; ++attempt) {
    const std::string name = newTempName(plan.stem);
    if (name.empty()) {
      throw FileError(plan.output.shown,
                      "cannot make a temporary file name: the system gives "
                      "no random bytes");
    }
    const SignalBlock block;  // no signal between create and record
    File file;
    const Status made = plan.folder.createNew(name, file);
    if (!made.ok()) {
      if (made.kind() == ErrorKind::kExists) continue;
      throw made.error(
          plan.folder_shown,
          "cannot create a new file in this folder for " + plan.output.shown);
    }
    if (!into.take(plan.folder, name)) {
      plan.folder.remove(name);
      throw FileError(plan.output.shown,
                      "cannot create: too many files at once");
    }
    return file;
  }
  throw FileError(plan.output.shown,
                  "cannot create: no free temporary name in this folder",
                  ErrorKind::kExists);
}

void writeAll(File& file, std::string_view bytes, const std::string& shown) {
  if (const Status status = file.writeAll(bytes); !status.ok()) {
    throw status.error(shown, "cannot write");
  }
}

void flushAndClose(File& file, const std::string& shown) {
  Status status = file.flush();
  if (status.ok()) status = file.close();
  if (!status.ok()) throw status.error(shown, "cannot write");
}

// Step 2 for one target: looks at it again under the lock.
void recheck(OutputPlan& plan, const ReplaceOptions& options) {
  FileInfo info{};
  if (const Status status = plan.folder.look(plan.name, info); !status.ok()) {
    if (status.kind() != ErrorKind::kNotFound) {
      throw status.error(plan.output.shown, "cannot create");
    }
    plan.kind = OutputKind::kCreate;
    return;
  }
  if (!info.isRegular()) {
    throw FileError(plan.output.shown,
                    "changed into another kind of file while the run was "
                    "checking it; refusing to write it");
  }
  refuseGameFile(info, plan, options);
  refuseOthersInStickyFolder(info, plan);
  refuseOwnerLockOut(info, plan.output.shown);
  plan.kind = OutputKind::kReplace;
  plan.old = info;
}

// The reason an in-place target could not be opened.
FileError cannotOpenInPlace(const OutputPlan& plan, const Status& status) {
  const std::string& shown = plan.output.shown;
  if (status.kind() == ErrorKind::kNoReader && plan.old.isFifo()) {
    return FileError(shown,
                     "is a FIFO that no program is reading; nothing was "
                     "written to it",
                     status.kind());
  }
  if (status.kind() == ErrorKind::kNoReader) {
    return FileError(shown,
                     "is a device that cannot be opened now (" + status.text() +
                         "), such as a terminal the run has none of",
                     status.kind());
  }
  return status.error(shown, "cannot open for writing");
}

// Opens an in-place target for writing without blocking: a FIFO that no
// program reads, or a terminal the run has none of, fails at once.
File openInPlace(const OutputPlan& plan) {
  File file;
  const Status status = plan.object.valid()
                            ? plan.object.openToWrite(file)
                            : plan.folder.openToWrite(plan.name, file);
  if (!status.ok()) throw cannotOpenInPlace(plan, status);
  return file;
}

// Step 4 for a FIFO, a character device or a file this process already
// has open: its bytes, written without ever waiting long for a reader.
void writeInPlace(const OutputPlan& plan, std::string_view bytes) {
  const std::string& shown = plan.output.shown;
  if (plan.object.isOwnFile() && plan.old.isRegular()) {
    // A file the run was given open (--json /dev/stdout >>log): written
    // where it stands, appended when it was opened to append.
    File given = plan.object.ownFile();
    writeAll(given, bytes, shown);
    return;
  }
  File file = openInPlace(plan);
  FileInfo info{};
  if (!file.info(info).ok() || !(info.isFifo() || info.isCharDevice())) {
    throw FileError(shown,
                    "changed into another kind of file while the run was "
                    "checking it; refusing to write it");
  }
  std::size_t total = 0;
  const auto failed = [&](const std::string& reason,
                          ErrorKind kind = ErrorKind::kIo) {
    return FileError(shown,
                     total == 0 ? reason
                                : reason + " after " + std::to_string(total) +
                                      " bytes had been written to it",
                     kind);
  };
  while (!bytes.empty()) {
    std::size_t written = 0;
    const Status status = file.write(bytes, written);
    if (status.ok()) {
      bytes.remove_prefix(written);
      total += written;
      continue;
    }
    if (status.kind() != ErrorKind::kWouldBlock) {
      throw failed("cannot write: " + status.text(), status.kind());
    }
    bool ready = false;
    const Status waited = file.waitWritable(
        std::chrono::duration_cast<std::chrono::milliseconds>(kPipeWait),
        ready);
    if (!waited.ok()) {
      throw failed("cannot write: " + waited.text(), waited.kind());
    }
    if (!ready) {
      throw failed("the program reading it stopped reading for " +
                   std::to_string(kPipeWait.count()) +
                   " seconds; gave up writing to it");
    }
  }
  if (const Status closed = file.close(); !closed.ok()) {
    throw failed("cannot write: " + closed.text(), closed.kind());
  }
}

// True when the plan's folder can swap two names atomically: tried on two
// empty files of our own.
bool canExchange(const OutputPlan& plan) {
  TempFile a;
  TempFile b;
  createTemp(plan, a);
  createTemp(plan, b);
  return plan.folder.exchange(a.name(), b.name()).ok();
}

[[noreturn]] void cannotKeep(const Pending& out, const std::string& what,
                             const Status& status) {
  throw FileError(shownOf(out),
                  "cannot keep " + what +
                      " of the old file while replacing it (" + status.text() +
                      "); nothing was replaced",
                  status.kind());
}

// Step 5 where neither a hard link nor a swap can be made: a faithful copy
// of the old file, flushed to disk.
void copyOldFile(Pending& out) {
  const OutputPlan& plan = *out.plan;
  File source;
  FileInfo old{};
  Status status = plan.folder.openToRead(plan.name, source);
  if (status.ok()) status = source.info(old);
  if (!status.ok()) cannotKeep(out, "a copy", status);
  File copy = createTemp(plan, out.kept);
  out.how = Kept::kCopy;
  char buffer[65536];
  for (;;) {
    std::size_t got = 0;
    status = source.read(buffer, sizeof buffer, got);
    if (!status.ok()) cannotKeep(out, "a copy", status);
    if (got == 0) break;
    status = copy.writeAll(std::string_view(buffer, got));
    if (!status.ok()) cannotKeep(out, "a copy", status);
  }
  FileInfo made{};
  status = copy.info(made);
  if (!status.ok()) cannotKeep(out, "a copy", status);
  if (made.user != old.user || made.group != old.group) {
    status = copy.setOwner(old.user, old.group);
    if (!status.ok()) cannotKeep(out, "the owner", status);
  }
  if (made.permissions() != old.permissions()) {
    status = copy.setPermissions(old.permissions());
    if (!status.ok()) cannotKeep(out, "the permissions", status);
  }
  // The times, where the file system lets the run's user set them (exFAT
  // mounted for another user does not; bytes, permissions and owner are
  // what a put-back file must keep).
  status = copy.setTimes(old.accessed, old.modified);
  if (!status.ok() && status.kind() != ErrorKind::kRefused) {
    cannotKeep(out, "the times", status);
  }
  status = copy.flush();
  if (!status.ok()) cannotKeep(out, "a copy", status);
}

// Step 5 for one target that exists: a way back to it.
void keepOldFile(Pending& out) {
  const OutputPlan& plan = *out.plan;
  for (int attempt = 0; attempt < kNameTries; ++attempt) {
    const std::string name = newTempName(plan.stem);
    if (name.empty()) break;
    const SignalBlock block;
    if (!out.kept.take(plan.folder, name)) {
      throw FileError(shownOf(out), "cannot create: too many files at once");
    }
    const Status linked = plan.folder.link(plan.name, name);
    if (linked.ok()) {
      out.how = Kept::kLink;
      return;
    }
    out.kept.release();
    if (linked.kind() == ErrorKind::kExists) continue;
    if (linked.kind() == ErrorKind::kRefused ||
        linked.kind() == ErrorKind::kNotSupported) {
      break;  // another user's file under protected_hardlinks, or a file
              // system without hard links
    }
    throw linked.error(shownOf(out),
                       "cannot keep the old file while replacing it");
  }
  if (canExchange(plan)) {
    out.how = Kept::kExchange;
    return;
  }
  copyOldFile(out);
}

// Puts back, in reverse order, every target renamed so far. Returns "" when
// every old file is back, else what could not be put back and where each
// such old file is kept.
std::string putBack(std::vector<Pending>& outs) {
  std::string problems;
  const auto problem = [&](const Pending& out, const std::string& text) {
    problems += (problems.empty() ? "" : "; ") + shownOf(out) + ": " + text;
  };
  for (auto it = outs.rbegin(); it != outs.rend(); ++it) {
    if (!it->renamed) continue;
    it->renamed = false;
    const OutputPlan& plan = *it->plan;
    if (it->how == Kept::kNothing) {
      const Status removed = plan.folder.remove(plan.name);
      if (!removed.ok() && removed.kind() != ErrorKind::kNotFound) {
        problem(*it,
                "the new file could not be removed (" + removed.text() + ")");
      }
      continue;
    }
    TempFile& old = it->how == Kept::kExchanged ? it->temp : it->kept;
    const Status back = plan.folder.rename(old.name(), plan.name);
    if (!back.ok()) {
      problem(*it,
              "the old file could not be put back (" + back.text() +
                  ") and is kept as " +
                  printableText(joinPath(folderOf(plan.target), old.name())));
    }
    old.release();  // put back, or kept where the message says
  }
  return problems;
}

// The reason a rename failed: a file that another program holds open (a
// board showing the bulletin to a caller, on Windows) is said to be in
// use.
std::string cannotReplace(const Status& status) {
  if (status.kind() == ErrorKind::kInUse) {
    return "cannot replace: it is in use by another program, which still "
           "held it open after the run had waited for it";
  }
  if (status.kind() == ErrorKind::kInterrupted) {
    return "cannot replace: the run was stopped while it waited for the "
           "program that holds it open";
  }
  return "cannot replace: " + status.text();
}

[[noreturn]] void failCommit(std::vector<Pending>& outs,
                             const std::string& file, const Status& status) {
  std::string reason = cannotReplace(status);
  const std::string problems = putBack(outs);
  reason += problems.empty()
                ? "; the old files are kept"
                : "; not every old file could be put back: " + problems;
  // A signal that came meanwhile is told here, not left to end the run
  // before this is said.
  if (const int signal_number = SignalBlock::takePending()) {
    reason += std::string("; ") + signalName(signal_number) + " came meanwhile";
  }
  throw FileError(file, reason, status.kind());
}

}  // namespace

OutputPlan planOutput(const OutputTarget& output,
                      const ReplaceOptions& options) {
  const std::string& shown = output.shown;
  const auto is_folder = [&shown] {
    return FileError(shown, "cannot create: Is a directory",
                     ErrorKind::kIsFolder);
  };
  if (!output.path.empty() && output.path.back() == '/') throw is_folder();
  TrustedPath where = walkTrusted(output.path, shown, "cannot create");
  if (where.name.empty() && !where.object.valid()) throw is_folder();
  OutputPlan plan;
  plan.output = output;
  plan.target = where.target;
  plan.folder = Folder(std::move(where.folder), Purpose::kWrite);
  plan.folder_shown = printableText(openableFolder(folderOf(plan.target)));
  plan.name = where.name;
  plan.object = std::move(where.object);
  if (output.from_game && plan.object.valid()) {
    throw FileError(shown,
                    "names a descriptor of the run, which the game's "
                    "configuration may not write to; name a file, or " +
                        std::string(nullDevicePath()) +
                        " to discard the bulletin");
  }
  if (!plan.object.valid()) {
    refuseGameFileName(plan, options);
    refuseBookkeeping(plan);
  }
  if (where.exists) {
    const FileInfo& info = where.info;
    if (output.from_game && info.isCharDevice() && !isNullDevice(info)) {
      throw FileError(shown,
                      "is a device, which the game's configuration may not "
                      "write to; name a file, or " +
                          std::string(nullDevicePath()) +
                          " to discard the bulletin");
    }
    refuseGameFile(info, plan, options);
    if (!plan.object.valid()) refuseOthersInStickyFolder(info, plan);
    if (info.isFolder()) throw is_folder();
    if (info.isBlockDevice() || info.isSocket()) {
      throw FileError(shown,
                      std::string("is a ") +
                          (info.isBlockDevice() ? "block device" : "socket") +
                          "; only files, FIFOs and character devices "
                          "are written");
    }
    plan.old = info;
    if (plan.object.valid() && info.isRegular() && !plan.object.isOwnFile()) {
      throw FileError(shown, "cannot be reached as a file by its path");
    }
    if (!info.isRegular() || plan.object.valid()) {
      plan.kind = OutputKind::kInPlace;
      return plan;
    }
    plan.kind = OutputKind::kReplace;
  }
  const std::size_t name_limit = plan.folder.nameLimit();
  if (plan.name.size() > name_limit) {
    throw FileError(shown, "cannot create: File name too long",
                    ErrorKind::kTooLong);
  }
  if (name_limit <= 2 + kTempMarker.size() + kTempSuffixLength) {
    throw FileError(plan.folder_shown,
                    "allows only short file names, too short for the "
                    "temporary files that keep " +
                        shown + " safe while it is replaced");
  }
  plan.stem = tempStem(plan.name, name_limit);
  if (const Status status = plan.folder.mayCreateFiles(); !status.ok()) {
    throw FileError(plan.folder_shown,
                    "cannot create a new file in this folder for " + shown +
                        ": " + status.text() + " for " + userName(runUser()),
                    status.kind());
  }
  if (plan.kind == OutputKind::kReplace) refuseOwnerLockOut(plan.old, shown);
  return plan;
}

namespace {

// Steps 2 and 3: every folder locked, every target looked at again, the
// leftovers of killed runs cleared.
void lockAndRecheck(std::vector<Pending>& outs, FolderLocks& locks,
                    const ReplaceOptions& options) {
  std::vector<LockedFolder> folders;
  for (const Pending& out : outs) {
    if (out.plan->kind != OutputKind::kInPlace) {
      folders.emplace_back(out.plan->folder, out.plan->folder_shown);
    }
  }
  locks.lockAll(folders, options.lock_wait, options.on_wait);
  for (const Pending& out : outs) {
    if (out.plan->kind == OutputKind::kInPlace) continue;
    recheck(*out.plan, options);
    removeLeftovers(out.plan->folder, out.plan->folder_shown,
                    out.plan->stem);
  }
}

// Step 4: new files written and flushed first, then the files written in
// place.
void writeNewFiles(std::vector<Pending>& outs) {
  for (Pending& out : outs) {
    if (out.plan->kind == OutputKind::kInPlace) continue;
    out.file = createTemp(*out.plan, out.temp);
    applyOwnerPolicy(
        out.file,
        out.plan->kind == OutputKind::kReplace ? &out.plan->old : nullptr,
        shownOf(out),
        [&out](const std::string& warning) { out.owner_warning = warning; });
    writeAll(out.file, out.contents, shownOf(out));
    // Start writing out now, so that the flushes below overlap.
    out.file.startWriteOut();
  }
  for (Pending& out : outs) {
    if (out.file.isOpen()) flushAndClose(out.file, shownOf(out));
  }
  for (Pending& out : outs) {
    if (out.plan->kind == OutputKind::kInPlace) {
      writeInPlace(*out.plan, out.contents);
    }
  }
}

// Step 5.
void keepOldFiles(std::vector<Pending>& outs) {
  for (Pending& out : outs) {
    if (out.plan->kind == OutputKind::kReplace) keepOldFile(out);
  }
}

// Step 6, with the cleanup signals blocked by the caller.
void commit(std::vector<Pending>& outs, const ReplaceOptions& options) {
  // Ends with the commit: a rename told to wait no longer speaks.
  struct NoticeGuard {
    ~NoticeGuard() { setInUseNotice(nullptr); }
  } notice_guard;
  for (Pending& out : outs) {
    if (out.plan->kind == OutputKind::kInPlace) continue;
    const Folder& folder = out.plan->folder;
    setInUseNotice([&options, &out] {
      if (options.on_in_use) options.on_in_use(shownOf(out));
    });
    if (out.how == Kept::kExchange) {
      const Status swapped = folder.exchange(out.temp.name(), out.plan->name);
      if (!swapped.ok()) failCommit(outs, shownOf(out), swapped);
      out.how = Kept::kExchanged;
      out.renamed = true;
      continue;
    }
    const Status renamed = folder.rename(out.temp.name(), out.plan->name);
    if (!renamed.ok()) failCommit(outs, shownOf(out), renamed);
    out.renamed = true;
    out.temp.release();
  }
  if (const int signal_number = SignalBlock::takePending()) {
    const std::string file = outs.empty() ? "output" : shownOf(outs.front());
    const std::string problems = putBack(outs);
    throw FileError(
        file,
        std::string("interrupted by ") + signalName(signal_number) +
            " while being replaced; " +
            (problems.empty()
                 ? "the old files are kept"
                 : "not every old file could be put back: " + problems),
        ErrorKind::kInterrupted);
  }
}

// Step 7, with the cleanup signals still blocked by the caller.
void finish(std::vector<Pending>& outs, FolderLocks& locks,
            const ReplaceOptions& options) {
  markCommitted();
  for (Pending& out : outs) out.plan->committed = true;
  for (Pending& out : outs) {
    out.kept.remove();
    if (out.how == Kept::kExchanged) out.temp.remove();
  }
  Status flushed;
  const LockedFolder* failed = locks.flushAll(flushed);
  const int late = SignalBlock::takePending();
  if (options.on_warning) {
    for (const Pending& out : outs) {
      if (!out.owner_warning.empty()) options.on_warning(out.owner_warning);
    }
  }
  if (failed != nullptr) {
    throw FileError(failed->shown,
                    "cannot flush the folder to disk: " + flushed.text() +
                        "; the new files are in place but may not be on disk "
                        "yet",
                    flushed.kind());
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
  // Declared first, so that the locks go last: temporary files are removed
  // while the folders are still locked.
  FolderLocks locks;
  std::vector<Pending> outs(outputs.size());  // never resized: see
                                              // TempFile
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    outs[i].plan = &outputs[i];
    outs[i].contents = outputs[i].contents;
  }
  installCleanupHandlers();
  lockAndRecheck(outs, locks, options);
  writeNewFiles(outs);
  try {
    keepOldFiles(outs);
    const SignalBlock block;
    commit(outs, options);
    finish(outs, locks, options);
  } catch (const FileError& error) {
    const std::string note = writtenInPlace(outs);
    if (note.empty()) throw;
    throw error.withMore(note);
  }
}

void probeOutput(const OutputPlan& plan) {
  if (plan.kind != OutputKind::kInPlace) {
    checkFolderLock(LockedFolder(plan.folder, plan.folder_shown));
    return;
  }
  if (!plan.old.isCharDevice()) return;
  const File file = openInPlace(plan);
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
