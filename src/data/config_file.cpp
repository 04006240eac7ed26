/*
 * Reads the bulletin paths from the game's configuration: the first kConfigReadLimit bytes are cut
 * at a Ctrl-Z and split by ConfigItems into items separated by commas or line ends, the first
 * kSkippedItems items are passed over, and the next two become the monochrome and colour paths.
 * When the read may have stopped short of the file's end, each item read must end within it, so a
 * cut or wrong file is reported rather than yielding a cut path.
 */
#include "data/config_file.h"

#include "os/file_error.h"
#include "os/input_file.h"
#include "text/safe_text.h"

namespace quorl {
namespace {

constexpr char kEndOfText = 26;  // Ctrl-Z

// Builds messages such as "item N, the colour bulletin path, is empty"; a NUL byte is refused
// because a path handed to the system ends at its first NUL.
void checkPath(const std::string& path, int item, const char* what,
               const std::string& file) {
  const std::string name =
      "item " + std::to_string(item) + ", the " + what + " bulletin path,";
  if (path.empty()) throw FileError(file, name + " is empty");
  if (path.find('\0') != std::string::npos) {
    throw FileError(file, name + " holds a NUL byte");
  }
}

}  // namespace

// text_ stops at the first Ctrl-Z; has_end_mark_ is true exactly when one was found, since only
// then is text_ shorter than the input.
ConfigItems::ConfigItems(std::string_view text)
    : text_(text.substr(0, text.find(kEndOfText))),
      has_end_mark_(text_.size() < text.size()) {}

std::optional<std::string> ConfigItems::next() {
  while (position_ < text_.size() && text_[position_] == ' ') ++position_;
  // No item at the end of the text, so a trailing separator gives no empty last item, while two
  // adjacent commas do give an empty item.
  if (position_ >= text_.size()) return std::nullopt;

  // A quoted item runs to the next quote and may hold commas; text after the closing quote up to
  // the separator is dropped. Without a closing quote it takes the rest and is closed only if a
  // Ctrl-Z ended the text.
  if (text_[position_] == '"') {
    const std::size_t start = position_ + 1;
    const std::size_t close = text_.find('"', start);
    if (close == std::string_view::npos) {
      position_ = text_.size();
      closed_ = has_end_mark_;
      return std::string(text_.substr(start));
    }
    std::string item(text_.substr(start, close - start));
    closed_ = true;
    position_ = text_.find_first_of(",\r\n", close + 1);
    skipSeparator();
    return item;
  }

  const std::size_t start = position_;
  position_ = text_.find_first_of(",\r\n", start);
  // An unquoted item is closed by a separator or an end mark; trailing spaces are cut, so "  abc
  // ," gives "abc" and an item of only spaces gives "".
  closed_ = position_ != std::string_view::npos || has_end_mark_;
  std::string item(text_.substr(start, position_ - start));
  item.erase(item.find_last_not_of(' ') + 1);
  skipSeparator();
  return item;
}

void ConfigItems::skipSeparator() {
  if (position_ >= text_.size()) {
    position_ = text_.size();
    return;
  }
  // CR LF counts as one separator, so "a\r\nb" gives two items, not an empty one between them.
  const char separator = text_[position_++];
  if (separator == '\r' && position_ < text_.size() &&
      text_[position_] == '\n') {
    ++position_;
  }
}

BulletinPaths parseBulletinPaths(std::string_view text, const std::string& file,
                                 bool whole) {
  ConfigItems items(text);
  // A read shorter than the limit or a Ctrl-Z shows the file's end was seen; otherwise each item
  // needs its separator within the bytes read.
  const bool complete = whole || items.hasEndMark();
  auto item = [&](int number) {
    std::optional<std::string> value = items.next();
    // The cut-off check comes first, so a long file without closed items is reported as such
    // rather than as holding too few items.
    if (!complete && (!value || !items.lastItemClosed())) {
      throw FileError(file, "item " + std::to_string(number) +
                                " does not end within the first " +
                                std::to_string(kConfigReadLimit) +
                                " bytes; is this the game's configuration?");
    }
    if (!value) {
      throw FileError(file, "holds only " + std::to_string(number - 1) +
                                " items; items 13 and 14 must give the "
                                "bulletin paths");
    }
    return std::move(*value);
  };
  for (int number = 1; number <= kSkippedItems; ++number) item(number);
  BulletinPaths paths{item(kSkippedItems + 1), item(kSkippedItems + 2)};
  checkPath(paths.monochrome, kSkippedItems + 1, "monochrome", file);
  checkPath(paths.colour, kSkippedItems + 2, "colour", file);
  return paths;
}

BulletinPaths readBulletinPaths(const std::string& path) {
  const std::string shown = printableText(path);
  InputFile file(path, shown, IfMissing::kFail, Purpose::kBelieve);
  const std::string text = file.readUpTo(kConfigReadLimit);
  // A file of exactly kConfigReadLimit bytes counts as not whole, so each of its items must be
  // closed.
  return parseBulletinPaths(text, shown, text.size() < kConfigReadLimit);
}

}  // namespace quorl
