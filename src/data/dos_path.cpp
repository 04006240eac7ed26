#include "data/dos_path.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "data/game_file.h"
#include "os/file_error.h"
#include "os/file_system.h"
#include "os/folder.h"
#include "os/paths.h"
#include "os/trusted_path.h"
#include "text/ascii_case.h"
#include "text/safe_text.h"

namespace quorl {
namespace {

std::optional<std::string> realFolder(const std::string& folder) {
  std::string real;
  if (!resolvePath(openableFolder(folder), real).ok()) return std::nullopt;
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

std::string dosDeviceOf(std::string_view item) {
  // DOS takes "NUL:" for NUL, and a device's name with any extension.
  while (!item.empty() && item.back() == ':') item.remove_suffix(1);
  const std::size_t slash = item.find_last_of("\\/:");
  std::string_view name =
      slash == std::string_view::npos ? item : item.substr(slash + 1);
  name = name.substr(0, name.find('.'));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  static const char* const kDevices[] = {
      "NUL",  "CON",  "AUX",  "PRN",  "CLOCK$", "COM1", "COM2", "COM3",
      "COM4", "COM5", "COM6", "COM7", "COM8",   "COM9", "LPT1", "LPT2",
      "LPT3", "LPT4", "LPT5", "LPT6", "LPT7",   "LPT8", "LPT9"};
  for (const char* device : kDevices) {
    if (equalIgnoringCase(name, device)) return device;
  }
  return "";
}

bool namesNulDevice(std::string_view item) { return dosDeviceOf(item) == "NUL"; }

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

std::vector<std::string> DosListings::matches(const TrustedPath& folder,
                                              const std::string& shown,
                                              const std::string& name) {
  const auto key = std::pair(folder.info.device, folder.info.inode);
  auto found = listed_.find(key);
  if (found == listed_.end()) {
    Names names;
    folderEntries(folder, shown, [&](std::string_view entry) {
      std::string upper(entry);
      for (char& c : upper) c = upperAscii(c);
      names[upper].emplace_back(entry);
      return false;  // kept here, by their names in upper case
    });
    for (auto& [upper, spellings] : names) {
      std::sort(spellings.begin(), spellings.end());
    }
    found = listed_.emplace(key, std::move(names)).first;
  }
  std::string upper = name;
  for (char& c : upper) c = upperAscii(c);
  const auto match = found->second.find(upper);
  if (match == found->second.end()) return {};
  return match->second;
}

BulletinPath resolveBulletinPath(const std::string& text, int item,
                                 const DriveMap& given_drives,
                                 const std::string& config,
                                 DosListings* shared_listings) {
  DosListings own_listings;
  DosListings& listings =
      shared_listings != nullptr ? *shared_listings : own_listings;
  const std::string where =
      "item " + std::to_string(item) + " (" + printableText(text) + ")";
  if (text.size() >= maxPathLength()) {
    throw FileError(config, "item " + std::to_string(item) + " is " +
                                std::to_string(text.size()) +
                                " bytes long, longer than any path the "
                                "system takes (" +
                                std::to_string(maxPathLength() - 1) + ")");
  }
  if (text.front() == '/' && !isDosPath(text)) {
    return {text, text, printableText(text)};
  }
  // A path that no DOS program writes but the system takes as it is: a
  // share (\\server\share\...) or the long form (\\?\...), on Windows.
  if (text.size() > 2 && isPathSeparator(text[0]) && isPathSeparator(text[1]) &&
      pathRootLength(text) > 2) {
    return {text, nativePath(text), printableText(text)};
  }
  if (const std::string device = dosDeviceOf(text);
      !device.empty() && device != "NUL") {
    throw FileError(config, where + " names DOS's device " + device +
                                ", not a file; name a file for the "
                                "bulletin, or NUL to discard it");
  }
  if (namesNulDevice(text)) {
    const std::string null_device = nullDevicePath();
    return {text, null_device, printableText(text) + " (" + null_device + ")"};
  }
  const DriveMap drives = withNativeDrives(given_drives);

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
    if (const Status status = checkFolder(*folder); !status.ok()) {
      throw FileError(config, where + " is on drive " + drive +
                                  ", whose folder " + printableText(*folder) +
                                  " cannot be used: " + status.text());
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

  // The folder reached so far stays open while every folder on the way
  // exists, so that each name is matched in it without walking the path
  // again, and each folder is listed once: the time grows with the item's
  // length, not faster, whatever the folders hold.
  std::vector<std::string> parts;
  std::string folder = base;         // `base` joined with `parts`
  std::vector<std::size_t> lengths;  // `folder`'s length before each part
  // The folders open so far, the last one innermost; a ".." goes back to
  // the one before. Every one is reached through the run's gate.
  std::vector<TrustedPath> open;
  bool listing = true;  // the folders so far exist and can be matched in
  const auto shownFolder = [&] {
    return printableText(openableFolder(folder));
  };
  const auto enter = [&](const std::string& part) {
    lengths.push_back(folder.size());
    folder = joinPath(folder, part);
    parts.push_back(part);
  };
  // Opens the folder `name` in the innermost open one.
  const auto descend = [&](const std::string& name) {
    try {
      open.push_back(walkTrustedFrom(open.back(), name, shownFolder(),
                                     "cannot open", Purpose::kBelieve));
    } catch (const FileError& error) {
      // A folder that does not exist, or a file: nothing to match in it.
      if (error.kind() != ErrorKind::kNotFound) throw;
      listing = false;
    }
  };
  try {
    open.push_back(walkTrusted(openableFolder(folder) + "/", shownFolder(),
                               "cannot open", Purpose::kBelieve));
  } catch (const FileError& error) {
    if (error.kind() != ErrorKind::kNotFound) throw;
    listing = false;
  }
  const std::vector<std::string> given = splitDosPath(rest);
  for (std::size_t i = 0; i < given.size(); ++i) {
    const std::string& part = given[i];
    const bool more = i + 1 < given.size();
    if (part == ".") continue;
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
        folder.resize(lengths.back());
        lengths.pop_back();
        if (listing) open.pop_back();
      } else if (!clamp && ups_left != 0) {
        enter(part);
        if (listing && more) descend(part);
        if (ups_left > 0) --ups_left;
      }
      continue;
    }
    std::vector<std::string> matches;
    if (listing) matches = listings.matches(open.back(), shownFolder(), part);
    if (matches.size() > 1) {
      throw FileError(config, where + ": in " + shownFolder() + ", " +
                                  twoSpellings(matches));
    }
    if (matches.empty()) {
      enter(part);
      listing = false;
    } else {
      enter(matches.front());
      if (more) descend(matches.front());
    }
  }
  if (parts.empty() || parts.back() == "..") {
    throw FileError(config, where + " names a folder, not a file");
  }

  const std::string& path = folder;
  if (path == text) return {text, path, printableText(text), drive_letter};
  return {text, path, printableText(text) + " (" + printableText(path) + ")",
          drive_letter};
}

}  // namespace quorl
