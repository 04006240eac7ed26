#include "data/game_file.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "data/file_error.h"
#include "text/safe_text.h"

namespace quorl {
namespace {

char lowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return lowerAscii(x) == lowerAscii(y);
         });
}

std::vector<std::string> currentFolderEntries() {
  std::vector<std::string> entries;
  DIR* folder = ::opendir(".");
  if (folder == nullptr)
    throw systemError(".", "cannot list the current folder", errno);
  while (const dirent* entry = ::readdir(folder))
    entries.emplace_back(entry->d_name);
  ::closedir(folder);
  return entries;
}

}  // namespace

std::vector<std::string> caseInsensitiveMatches(
    std::string_view name, const std::vector<std::string>& entries) {
  std::vector<std::string> matches;
  for (const std::string& entry : entries) {
    if (equalIgnoringCase(entry, name)) matches.push_back(entry);
  }
  std::sort(matches.begin(), matches.end());
  return matches;
}

std::optional<std::string> findGameFile(const std::string& name) {
  struct stat info {};
  if (::lstat(name.c_str(), &info) == 0) return name;

  const std::vector<std::string> matches =
      caseInsensitiveMatches(name, currentFolderEntries());
  if (matches.empty()) return std::nullopt;
  if (matches.size() == 1) return matches.front();

  std::string list;
  for (const std::string& match : matches) {
    if (!list.empty()) list += ", ";
    list += printableText(match);
  }
  throw FileError(name, "several files match by case (" + list +
                            "); keep one or rename it to " + name);
}

}  // namespace quorl
