// The game's configuration file, shared with the game and never written.
// This program takes items 13 and 14 of it: the paths of its two bulletins.
//
// Item rules: spaces before an item are passed over. An item that begins
// with a double quote runs to the next double quote, which may be on a later
// line; anything after that quote up to the next comma or line end is
// dropped. Any other item runs up to, not including, the next comma, CR or
// LF; its trailing spaces are dropped, as no DOS file name ends in a
// space, while a quoted item keeps them. A comma or a line end (CR LF, LF or
// CR) closes the item. An empty line is an empty item. A Ctrl-Z byte (26) ends
// the text, as it does for DOS programs. An item cut short by the end of the
// file ends there and is used.
#ifndef QUORL_DATA_CONFIG_FILE_H_
#define QUORL_DATA_CONFIG_FILE_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorl {

inline constexpr int kSkippedItems = 12;
// No more of the configuration is read than this; items 13 and 14 of any
// real file lie far within it.
inline constexpr std::size_t kConfigReadLimit = 1 << 20;

struct BulletinPaths {
  std::string monochrome;  // item 13, written as file 1
  std::string colour;      // item 14, written as file 2
};

// Reads the items of a configuration text one at a time.
class ConfigItems {
 public:
  explicit ConfigItems(std::string_view text);

  // Returns the next item, or nothing when the text ends before an item
  // begins.
  std::optional<std::string> next();

  // True when the last item returned ended at a comma, a line end, a
  // closing quote or a Ctrl-Z, not at the end of the text.
  bool lastItemClosed() const { return closed_; }
  // True when a Ctrl-Z ended the text.
  bool hasEndMark() const { return has_end_mark_; }

 private:
  void skipSeparator();

  std::string_view text_;
  bool has_end_mark_ = false;  // the text ended at a Ctrl-Z
  std::size_t position_ = 0;
  bool closed_ = false;
};

// Returns items 13 and 14 of a configuration text. `whole` is false when
// the text is only the start of a longer file. Throws FileError naming
// `file` when the text ends before item 14 begins, when it is cut short
// before item 14 ends, or when a path is empty or holds a NUL byte (the
// system would cut such a path short).
BulletinPaths parseBulletinPaths(std::string_view text, const std::string& file,
                                 bool whole = true);

// Reads at most kConfigReadLimit bytes of the configuration file at `path`
// and returns its bulletin paths. Throws FileError when it is missing,
// unreadable or not a regular file, or as parseBulletinPaths does.
BulletinPaths readBulletinPaths(const std::string& path);

}  // namespace quorl

#endif  // QUORL_DATA_CONFIG_FILE_H_
