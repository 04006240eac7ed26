#include "data/game_file.h"

#include <sys/stat.h>

#include <algorithm>

#include "data/file_error.h"
#include "data/file_system.h"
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

std::vector<std::string> dosMatches(const std::string& folder,
                                    const std::string& name) {
  struct stat info {};
  if (::lstat(joinPath(folder, name).c_str(), &info) == 0) return {name};
  return caseInsensitiveMatches(name, folderEntries(folder));
}

std::string matchList(const std::vector<std::string>& matches) {
  std::string list;
  for (const std::string& match : matches) {
    if (!list.empty()) list += ", ";
    list += printableText(match);
  }
  return list;
}

std::optional<std::string> findGameFile(const std::string& name) {
  const std::vector<std::string> matches = dosMatches("", name);
  if (matches.empty()) return std::nullopt;
  if (matches.size() == 1) return matches.front();
  throw FileError(name, "several files match by case (" + matchList(matches) +
                            "); keep one or rename it to " + name);
}

}  // namespace quorl
