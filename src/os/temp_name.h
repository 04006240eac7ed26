// The names of this program's temporary files: ".NAME.quorl-XXXXXX" beside
// the file NAME they stand for, XXXXXX being six letters or digits. The
// marker "quorl-" keeps them apart from other programs' temporary files
// (rsync's are ".NAME.XXXXXX"), so that clearing leftovers never removes a
// file another program is writing.
#ifndef QUORL_OS_TEMP_NAME_H_
#define QUORL_OS_TEMP_NAME_H_

#include <cstddef>
#include <string>
#include <string_view>


namespace quorl {

inline constexpr std::string_view kTempMarker = "quorl-";
inline constexpr std::size_t kTempSuffixLength = 6;

// Returns NAME as it goes into the temporary names of `name`: `name` cut
// short so that the whole temporary name fits within `name_limit` bytes.
// Requires `name_limit` to leave room for the marker and the suffix.
std::string tempStem(const std::string& name, std::size_t name_limit);

// True when `entry` is a temporary name this program makes for `stem`.
bool isTempNameOf(std::string_view entry, std::string_view stem);

// True when `entry` is a temporary name this program makes for any stem.
bool isTempName(std::string_view entry);

// Returns a new temporary name for `stem` with an unpredictable suffix.
// Returns "" when no random bytes can be had.
std::string newTempName(const std::string& stem);

}  // namespace quorl

#endif  // QUORL_OS_TEMP_NAME_H_
