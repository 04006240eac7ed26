#include "data/dos_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "data/game_file.h"
#include "os/file_error.h"
#include "os/file_system.h"
#include "os/system_calls.h"
#include "text/safe_text.h"

namespace quorl {
namespace {

char upperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

std::optional<std::string> realFolder(const std::string& folder) {
  std::string real = systemCalls().realPath(openableFolder(folder));
  if (real.empty()) return std::nullopt;
  return real;
}

// True when the folder `outer` is `inner` or holds it.
bool holds(const std::string& outer, const std::string& inner) {
  if (!outer.empty() && outer.back() == '/') {  // a root: "/", "C:/"
    return inner.compare(0, outer.size(), outer) == 0;
  }
  return inner == outer || (inner.size() > outer.size() &&
                            inner.compare(0, outer.size(), outer) == 0 &&
                            inner[outer.size()] == '/');
}

// Returns the letter of the mapped drive whose folder holds the current
// folder, the innermost when several do.
std::optional<char> ownDrive(const DriveMap& drives) {
  const std::optional<std::string> here = realFolder(".");
  if (!here) return std::nullopt;
  std::optional<char> best;
  std::size_t best_length = 0;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string* folder = drives.folder(letter);
    if (folder == nullptr) continue;
    const std::optional<std::string> real = realFolder(*folder);
    if (real && holds(*real, *here) && (!best || real->size() > best_length)) {
      best = letter;
      best_length = real->size();
    }
  }
  return best;
}

std::vector<std::string> splitDosPath(std::string_view rest) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : rest) {
    if (c == '\\' || c == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

}  // namespace

void DriveMap::set(char letter, std::string folder) {
  folders_[static_cast<std::size_t>(upperAscii(letter) - 'A')] =
      std::move(folder);
}

const std::string* DriveMap::folder(char letter) const {
  if (!isDriveLetter(letter)) return nullptr;
  const auto& entry =
      folders_[static_cast<std::size_t>(upperAscii(letter) - 'A')];
  return entry ? &*entry : nullptr;
}

bool isDriveLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isDosPath(std::string_view path) {
  return (path.size() >= 2 && isDriveLetter(path[0]) && path[1] == ':') ||
         path.find('\\') != std::string_view::npos;
}

namespace {

// Returns `given` with the system's own folder for each drive it leaves
// out, where the system has drives (Windows: C: is C:/).
DriveMap withNativeDrives(const DriveMap& given) {
  DriveMap drives = given;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (drives.folder(letter) != nullptr) continue;
    std::string native = nativeDriveFolder(letter);
    if (!native.empty()) drives.set(letter, std::move(native));
  }
  return drives;
}

}  // namespace

BulletinPath resolveBulletinPath(const std::string& text, int item,
                                 const DriveMap& given_drives,
                                 const std::string& config) {
  if (text.front() == '/' && !isDosPath(text)) {
    return {text, text, printableText(text)};
  }
  const DriveMap drives = withNativeDrives(given_drives);

  const std::string where =
      "item " + std::to_string(item) + " (" + printableText(text) + ")";
  const bool has_drive =
      isDriveLetter(text[0]) && text.size() >= 2 && text[1] == ':';
  const std::string_view rest =
      std::string_view(text).substr(has_drive ? 2 : 0);
  const bool rooted = !rest.empty() && (rest[0] == '\\' || rest[0] == '/');

  std::string base;    // "" is the current folder
  bool clamp = false;  // ".." stops at `base`, a drive's root
  // From the current folder: how many ".." reach the root of the drive
  // that holds it, where DOS stops; -1 when no mapped drive holds it.
  int ups_left = -1;
  char drive_letter = 0;
  const auto depthBelow = [](const std::string& outer,
                             const std::string& inner) {
    int depth = 0;
    const bool root = !outer.empty() && outer.back() == '/';
    for (std::size_t i = root ? outer.size() - 1 : outer.size();
         i < inner.size(); ++i) {
      if (inner[i] == '/') ++depth;
    }
    return depth;
  };
  if (has_drive) {
    const char letter = upperAscii(text[0]);
    const std::string* folder = drives.folder(letter);
    const std::string drive = std::string(1, letter) + ":";
    if (folder == nullptr) {
      throw FileError(config, where + " is on drive " + drive +
                                  ", which has no folder; run with --drive " +
                                  std::string(1, letter) + "=FOLDER");
    }
    FileInfo info{};
    const bool found = systemCalls().stat(folder->c_str(), &info) == 0;
    if (!found || !S_ISDIR(info.mode)) {
      const int error = found ? ENOTDIR : errno;
      throw FileError(config, where + " is on drive " + drive +
                                  ", whose folder " + printableText(*folder) +
                                  " cannot be used: " + std::strerror(error));
    }
    const std::optional<std::string> real = realFolder(*folder);
    const std::optional<std::string> here = realFolder(".");
    drive_letter = letter;
    if (rooted || !real || !here || !holds(*real, *here)) {
      base = *folder;
      clamp = true;
    } else {
      ups_left = depthBelow(*real, *here);
    }
  } else if (rooted) {
    const std::optional<char> own = ownDrive(drives);
    if (!own) {
      throw FileError(config, where +
                                  " starts at the root of the game's drive, "
                                  "but no --drive folder holds the game "
                                  "folder; run with --drive LETTER=FOLDER");
    }
    base = *drives.folder(*own);
    clamp = true;
    drive_letter = *own;
  } else if (const std::optional<char> own = ownDrive(drives)) {
    const std::optional<std::string> real = realFolder(*drives.folder(*own));
    const std::optional<std::string> here = realFolder(".");
    if (real && here) ups_left = depthBelow(*real, *here);
    drive_letter = *own;
  }

  std::vector<std::string> parts;
  bool listing = true;  // the folders so far exist and can be matched in
  for (const std::string& part : splitDosPath(rest)) {
    if (part == ".") continue;
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!clamp && ups_left != 0) {
        parts.push_back(part);
        if (ups_left > 0) --ups_left;
      }
      continue;
    }
    std::string folder = base;
    for (const std::string& done : parts) folder = joinPath(folder, done);
    std::vector<std::string> matches;
    if (listing) {
      try {
        matches = dosMatches(folder, part);
      } catch (const FileError& error) {
        // A folder that does not exist: nothing to match in it.
        if (error.errorNumber() != ENOENT && error.errorNumber() != ENOTDIR) {
          throw;
        }
        listing = false;
      }
    }
    if (matches.size() > 1) {
      throw FileError(config, where + ": in " +
                                  printableText(openableFolder(folder)) + ", " +
                                  twoSpellings(matches));
    }
    if (matches.empty()) {
      parts.push_back(part);
      listing = false;
    } else {
      parts.push_back(matches.front());
    }
  }
  if (parts.empty() || parts.back() == "..") {
    throw FileError(config, where + " names a folder, not a file");
  }

  std::string path = base;
  for (const std::string& part : parts) path = joinPath(path, part);
  if (path == text) return {text, path, printableText(text), drive_letter};
  return {text, path, printableText(text) + " (" + printableText(path) + ")",
          drive_letter};
}

}  // namespace quorl
