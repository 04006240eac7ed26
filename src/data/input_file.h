// Reading one of the game's files whole, in one pass.
#ifndef QUORL_DATA_INPUT_FILE_H_
#define QUORL_DATA_INPUT_FILE_H_

#include <string>

namespace quorl {

enum class IfMissing { kFail, kCreateEmpty };

// Returns every byte of the file at `path`. A missing file is an error, or
// with kCreateEmpty is created empty (mode 0666 less the umask) and read as
// empty. Throws FileError naming `path` when it cannot be opened or read.
std::string readInputFile(const std::string& path, IfMissing if_missing);

}  // namespace quorl

#endif  // QUORL_DATA_INPUT_FILE_H_
