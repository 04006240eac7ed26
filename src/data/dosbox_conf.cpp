/*
 * Scans DOSBox configuration text line by line, tracking whether the current section is
 * [autoexec], and turns each mount command found there into a DosboxMount. Each line is trimmed
 * and split by wordsOf. Options are dropped together with the values that takesValue says follow
 * them. The first two remaining words become drive and folder. The list built so far also records
 * which letters are taken.
 */
#include "data/dosbox_conf.h"

#include <algorithm>

#include "data/dos_path.h"
#include "text/ascii_case.h"

namespace quorl {
namespace {

// The words of a command line, as DOSBox splits them: at spaces and tabs,
// a double-quoted stretch kept whole without its quotes.
std::vector<std::string> wordsOf(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  bool in_word = false;
  for (const char c : line) {
    // A quote toggles quoting and also starts a word, so a lone pair of quotes still yields an
    // empty word.
    if (c == '"') {
      quoted = !quoted;
      in_word = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

// Options of mount that take a value.
bool takesValue(const std::string& option) {
  for (const char* name : {"-t", "-label", "-size", "-freesize", "-usecd"}) {
    if (equalIgnoringCase(option, name)) return true;
  }
  return false;
}

}  // namespace

std::vector<DosboxMount> dosboxMounts(std::string_view text) {
  std::vector<DosboxMount> mounts;
  bool autoexec = false;
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // With no newline left, end is npos and the whole rest is consumed, so a last line without a
    // newline is still read.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Every line is counted, headers and skipped lines too, so this is the 1-based line number in
    // the file.
    ++number;
    while (!line.empty() &&
           (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
      line.remove_suffix(1);
    }
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
      line.remove_prefix(1);
    }
    if (!line.empty() && line.front() == '[') {
      // With no ']' on the line, find gives npos and npos + 1 wraps to 0, an empty prefix that
      // never matches; any other header ends the section.
      autoexec =
          equalIgnoringCase(line.substr(0, line.find(']') + 1), "[autoexec]");
      continue;
    }
    if (!autoexec) continue;
    if (!line.empty() && line.front() == '@') line.remove_prefix(1);
    const std::vector<std::string> words = wordsOf(line);
    if (words.empty() || !equalIgnoringCase(words[0], "mount")) continue;
    std::vector<std::string> plain;  // the words that are no options
    bool unmount = false;
    for (std::size_t i = 1; i < words.size(); ++i) {
      const std::string& word = words[i];
      if (word.size() > 1 && word[0] == '-') {
        if (equalIgnoringCase(word, "-u")) unmount = true;
        // Skipping the value keeps 'dir' in '-t dir' from being taken as the drive or folder; an
        // option at the very end just ends the loop.
        if (takesValue(word)) ++i;
        continue;
      }
      plain.push_back(word);
    }
    // A line such as 'mount c', with one plain word, names no folder.
    if (unmount || plain.size() < 2) continue;
    const std::string& drive = plain[0];
    if (drive.empty() || drive.size() > 2 ||
        (drive.size() == 2 && drive[1] != ':') || !isDriveLetter(drive[0])) {
      continue;
    }
    const char letter = upperAscii(drive[0]);
    const bool seen = std::any_of(
        mounts.begin(), mounts.end(),
        [&](const DosboxMount& mount) { return mount.letter == letter; });
    if (!seen) mounts.push_back({letter, plain[1], number});
  }
  return mounts;
}

}  // namespace quorl
