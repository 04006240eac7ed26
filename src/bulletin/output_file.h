// One bulletin file being replaced. Callers of the board must never see a
// half-written bulletin, and a failed run must leave last night's whole.
//
// A regular or absent target (after following symlinks) is written to a
// hidden temporary file in the target's own folder and renamed over it by
// commit(); until then the old file stays untouched, and a temporary file
// that is never committed is removed, also when SIGINT, SIGTERM, SIGHUP or
// SIGXFSZ ends the process. A target that exists and is not a regular file
// (a FIFO or a device such as /dev/null) is written in place, never
// renamed over. A folder is an error.
#ifndef QUORL_BULLETIN_OUTPUT_FILE_H_
#define QUORL_BULLETIN_OUTPUT_FILE_H_

#include <string>
#include <string_view>

namespace quorl {

class OutputFile {
 public:
  // Prepares to replace the file at `path`. Throws FileError naming `path`
  // when the target is a folder or cannot be created or opened.
  explicit OutputFile(std::string path);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Removes the temporary file unless commit() succeeded.
  ~OutputFile();

  // Writes all of `bytes`. Throws FileError when a write fails.
  void write(std::string_view bytes);

  // Flushes the written bytes to the disk and closes the file. Throws
  // FileError when that fails.
  void close();

  // Puts the closed file in place of the target: renames the temporary file
  // over it, or does nothing for a target written in place. Throws FileError
  // when the rename fails.
  void commit();

 private:
  // Closes the file and removes the temporary file, if any.
  void discard();

  std::string shown_;        // the path as given, safe to print
  std::string target_;       // the path with every symlink followed; empty when
                             // written in place
  std::string temp_;         // the temporary file; empty when written in place
  bool registered_ = false;  // temp_ is known to the signal handler
  int fd_ = -1;
};

}  // namespace quorl

#endif  // QUORL_BULLETIN_OUTPUT_FILE_H_
