// The game is a DOS program, and its configuration names the bulletins as
// DOS paths (C:\BBS\TEXT\QUORL.ANS). This turns such a path into the Linux
// path of the same file, given where each DOS drive lives on Linux.
#ifndef QUORL_DATA_DOS_PATH_H_
#define QUORL_DATA_DOS_PATH_H_

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "os/trusted_path.h"

namespace quorl {

// The Linux folder of each DOS drive that has one (from --drive C=FOLDER).
class DriveMap {
 public:
  // Sets the folder of drive `letter`, A to Z in either case.
  void set(char letter, std::string folder);
  // Returns the folder of drive `letter` (either case), or null.
  const std::string* folder(char letter) const;

 private:
  std::array<std::optional<std::string>, 26> folders_;
};

// True when `c` can be a drive letter: A to Z in either case.
bool isDriveLetter(char c);

// True when `path` is a DOS path: it starts with a letter and a colon, or
// holds a backslash.
bool isDosPath(std::string_view path);

struct BulletinPath {
  std::string as_read;  // the item exactly as read
  std::string path;     // the Linux path it names
  std::string shown;    // for messages: the item made printable, followed by
                        // the Linux path in parentheses when they differ
  char drive = 0;       // the drive letter whose folder the path starts
                        // at, or 0
};

// The DOS device that `item` names, as DOS has them: a last name of NUL,
// CON, AUX, PRN, CLOCK$, COM1 to COM9 or LPT1 to LPT9, in any case, with
// any extension or a colon after it ("NUL:", "nul.txt"); "" for a file.
std::string dosDeviceOf(std::string_view item);

// True when `item` names DOS's device NUL, which discards what is written
// to it.
bool namesNulDevice(std::string_view item);

// The folders listed while items are resolved, each listed once for all
// of a run's items however often they pass through it.
class DosListings {
 public:
  // Returns the entries of `folder` (named `shown`) that equal `name` when
  // ASCII case is ignored, sorted. Throws FileError naming the folder when
  // it cannot be listed.
  std::vector<std::string> matches(const TrustedPath& folder,
                                   const std::string& shown,
                                   const std::string& name);

 private:
  using Names = std::map<std::string, std::vector<std::string>>;
  std::map<std::pair<std::uint64_t, std::uint64_t>, Names> listed_;
};

// Returns the Linux path that item `item` of the configuration (read as
// `text`) names. An absolute Linux path (one that starts with "/") is used
// exactly as read; every other path is found as DOS finds it. Backslashes
// and slashes separate folders, and:
//  - X:\A\B names FOLDER_X/A/B;
//  - \A\B is on the game's own drive, the mapped drive whose folder holds
//    the current folder;
//  - A\B is relative to the current folder (the game's);
//  - X:A\B is relative to the current folder when drive X holds it (DOS's
//    current folder on the game's drive), else to the root of drive X;
//  - "." is passed over, and ".." goes up one folder, never above a drive's
//    root.
// An item naming NUL names the system's null device; one naming another
// DOS device is refused. Each folder name and
// the file name is matched as DOS matches names: the
// one entry that equals it when ASCII case is ignored; a name with no match
// is kept as written, so a new file gets the name as the item writes it.
// Nothing is created. Throws FileError naming `config` when the item is
// longer than the system's longest path, the drive has no folder, two entries
// differ only by case (even when one of them is the exact name), a folder on
// the way cannot be listed, or the path names no file.
// Every folder is reached through the run's gate (trusted_path.h) as one
// whose contents the run believes, and listed once in `listings` (one of
// its own when null).
BulletinPath resolveBulletinPath(const std::string& text, int item,
                                 const DriveMap& drives,
                                 const std::string& config,
                                 DosListings* listings = nullptr);

}  // namespace quorl

#endif  // QUORL_DATA_DOS_PATH_H_
