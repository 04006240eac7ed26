// Open folders and files, and what the program does with them, in its own
// words. A Folder is reached by a trusted walk (trusted_path.h) and every
// operation on a name in it works relative to the open folder, never to
// its path, so a folder swapped for a link meanwhile changes nothing. Each
// operation returns a Status with a kind, and asks the fault hook by the
// name given in brackets (faults.h).
#ifndef QUORL_OS_FOLDER_H_
#define QUORL_OS_FOLDER_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "os/file_error.h"
#include "os/file_info.h"
#include "os/unique_fd.h"

namespace quorl {

// What a run opens a path for; a run that stays root judges each by its
// own rule.
enum class Purpose {
  // A file or folder whose contents decide where the run writes: the
  // game's configuration, DOSBox's, the game's folder and the drives'
  // folders. As root: root's alone along the whole path, the file too.
  kBelieve,
  // A file whose contents only become text (the player file). As root:
  // root's alone along the whole path, the file root's with one name.
  kRead,
  // A folder the run writes files in. As root: root's alone along the
  // whole path; the kernel's own links to this process's descriptors
  // (/dev/stdout) are followed for it alone.
  kWrite,
};

// The name of `purpose` ("believe", "read", "write"), as the fault hook is
// told what each open was admitted for (faults.h).
const char* purposeName(Purpose purpose);

class File {
 public:
  File() = default;
  explicit File(UniqueFd fd) : fd_(std::move(fd)) {}

  bool isOpen() const { return fd_.valid() || borrowed_ >= 0; }

  // What the system tells of the file ["look"].
  Status info(FileInfo& info) const;
  // Writes some of `bytes`, at least one, and sets `written` ["write"]; a
  // slow reader of a FIFO opened without blocking gives kWouldBlock.
  Status write(std::string_view bytes, std::size_t& written);
  // Writes all of `bytes`; a write that takes nothing fails as kIo.
  Status writeAll(std::string_view bytes);
  // Reads at most `size` bytes into `bytes`; `got` 0 at the end ["read"].
  Status read(char* bytes, std::size_t size, std::size_t& got);
  // Waits at most `wait` until the file can be written; `ready` false when
  // the time ran out ["wait"].
  Status waitWritable(std::chrono::milliseconds wait, bool& ready);
  // Starts writing the file's bytes out to disk without waiting; a hint.
  void startWriteOut();
  // Flushes the file's bytes to disk ["flush"].
  Status flush();
  // Closes the file, saying whether its last bytes were written ["close"].
  Status close();
  // Gives the file to `user` and `group` ["owner"]; kKeepUser keeps the
  // user and changes only the group.
  static constexpr std::uint32_t kKeepUser = 0xffffffffu;
  Status setOwner(std::uint32_t user, std::uint32_t group);
  // Sets the permission bits (07777) ["permissions"].
  Status setPermissions(std::uint32_t bits);
  // Sets when the file was last read and written ["times"].
  Status setTimes(Timestamp accessed, Timestamp modified);
  // Removes the file's own ACL, if any, leaving its permission bits
  // ["acl"].
  Status removeAcl();

 private:
  friend class KernelObject;
  // A file this process already has open as `descriptor` (standard output,
  // named as /dev/stdout), written where it stands and never closed here.
  static File borrowed(int descriptor);
  int descriptor() const { return fd_.valid() ? fd_.get() : borrowed_; }
  UniqueFd fd_;
  int borrowed_ = -1;
};

class Folder {
 public:
  Folder() = default;
  // The folder open as `fd`, admitted by the gate (trusted_path.h) for
  // `purpose`: every file opened in it is opened for that purpose.
  Folder(UniqueFd fd, Purpose purpose)
      : fd_(std::move(fd)), purpose_(purpose) {}

  bool isOpen() const { return fd_.valid(); }

  // What the system tells of the folder itself ["look"].
  Status info(FileInfo& info) const;
  // What the system tells of `name`, a link itself rather than what it
  // names; kNotFound when there is no such name ["look"].
  Status look(const std::string& name, FileInfo& info) const;
  // What the system tells of the file `name` leads to, links followed
  // ["look"].
  Status lookThrough(const std::string& name, FileInfo& info) const;
  // Makes a new empty file `name` that only the run's user may open, and
  // opens it for writing; kExists when the name is taken ["open"].
  Status createNew(const std::string& name, File& file) const;
  // Opens the existing file `name` for reading, never following a link and
  // never waiting for a FIFO's writer ["open"].
  Status openToRead(const std::string& name, File& file) const;
  // Opens the existing FIFO or device `name` for writing in place without
  // waiting: kNoReader for a FIFO that no program reads or a device that
  // is not there now ["open"].
  Status openToWrite(const std::string& name, File& file) const;
  // Gives the file `existing` the further name `name` ["link"];
  // kNotSupported where the file system has no hard links, kRefused where
  // the system keeps the run from linking another user's file.
  Status link(const std::string& existing, const std::string& name) const;
  // Renames `from` to `to`, replacing what `to` named ["rename"].
  Status rename(const std::string& from, const std::string& to) const;
  // Swaps the files of the two names at once ["exchange"]; kNotSupported
  // where the system or the file system cannot.
  Status exchange(const std::string& a, const std::string& b) const;
  // Removes the name `name` ["remove"].
  Status remove(const std::string& name) const;
  // Whether the run may make new files here ["access"].
  Status mayCreateFiles() const;
  // The longest name the folder takes.
  std::size_t nameLimit() const;
  // Whether names here are the same in any case: 1, 0, or -1 when the
  // system cannot tell.
  int foldsCase() const;

 private:
  friend struct SeamAccess;
  UniqueFd fd_;
  Purpose purpose_ = Purpose::kWrite;
};

// A file reached only through one of the kernel's own links (/dev/stdout
// names one), held open as what the link names.
class KernelObject {
 public:
  bool valid() const { return object_.valid(); }
  // True when it is a file this process already has open (its standard
  // output).
  bool isOwnFile() const { return own_ >= 0; }
  // Opens it for writing in place, without waiting ["open"].
  Status openToWrite(File& file) const;
  // The file this process already has open, written where it stands and
  // never closed; for isOwnFile() only.
  File ownFile() const { return File::borrowed(own_); }

 private:
  friend struct SeamAccess;
  UniqueFd object_;
  int own_ = -1;
};

// How long a rename waits for a file that another program holds open (a
// board showing the bulletin to a caller, on Windows) before it gives up.
inline constexpr std::chrono::seconds kInUseWait{30};

// Sets what a rename that must wait for a file another program holds open
// (Windows) tells once, when the wait begins; none when `notice` is empty.
void setInUseNotice(std::function<void()> notice);
// Tells the notice set, if any; for the seam's implementations.
void noticeInUse();

// The absolute path that `path` leads to, every link followed, in `real`
// ["resolve"].
Status resolvePath(const std::string& path, std::string& real);

// Succeeds when `path` leads to a folder, links followed ["look"]; fails as
// kNotFound, with the system's words, when it leads to nothing or to
// something else.
Status checkFolder(const std::string& path);

// Opens the current folder, the game's, for reading ["open", admitted for
// "game": its owner decides whom the run acts as, and a run that stays
// root then judges it with every folder above it].
Status openCurrentFolder(Folder& folder);

// True when `info` is the system's null device.
bool isNullDevice(const FileInfo& info);

// The permission bits a new file gets where no old one is replaced: 0666
// less the run's umask (0644 on Windows).
std::uint32_t newFilePermissions();

}  // namespace quorl

#endif  // QUORL_OS_FOLDER_H_
