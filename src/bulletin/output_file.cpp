#include "bulletin/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <vector>

#include "data/file_error.h"
#include "text/safe_text.h"

namespace quorl {
namespace {

// Temporary files not yet committed, for the signal handler to remove. Only
// ever changed with the cleanup signals blocked.
constexpr int kMaxTemps = 8;
const char* volatile g_temps[kMaxTemps] = {};
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};

extern "C" void removeTempsAndDie(int signal_number) {
  for (int i = 0; i < kMaxTemps; ++i) {
    if (const char* temp = g_temps[i]) ::unlink(temp);
  }
  // The handler was reset to the default action on entry; the signal is
  // delivered again as soon as this returns.
  ::raise(signal_number);
}

sigset_t cleanupSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : kCleanupSignals) sigaddset(&set, signal_number);
  return set;
}

// Installs the handler once, for each signal not ignored at start (a run
// under nohup keeps ignoring SIGHUP, and an ignored SIGXFSZ turns a file
// size limit into a failed write).
void installCleanupHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction action {};
  action.sa_handler = removeTempsAndDie;
  action.sa_mask = cleanupSignalSet();
  action.sa_flags = SA_RESETHAND;
  for (int signal_number : kCleanupSignals) {
    struct sigaction old {};
    if (::sigaction(signal_number, nullptr, &old) == 0 &&
        old.sa_handler != SIG_IGN) {
      ::sigaction(signal_number, &action, nullptr);
    }
  }
}

// Sets the registry slot holding `from` to `to`, with the cleanup signals
// blocked. Returns false when no slot holds `from`.
bool swapTempSlot(const char* from, const char* to) {
  const sigset_t set = cleanupSignalSet();
  sigset_t old;
  ::sigprocmask(SIG_BLOCK, &set, &old);
  bool found = false;
  for (int i = 0; i < kMaxTemps && !found; ++i) {
    if (g_temps[i] == from) {
      g_temps[i] = to;
      found = true;
    }
  }
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
  return found;
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Returns `path` with every symlink followed, the last link's target when
// it dangles.
std::string followLinks(const std::string& path, const std::string& shown) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      return current;
    }
    std::vector<char> buffer(static_cast<std::size_t>(info.st_size) + 256);
    const ssize_t length =
        ::readlink(current.c_str(), buffer.data(), buffer.size());
    if (length < 0) throw systemError(shown, "cannot follow the link", errno);
    const std::string link(buffer.data(), static_cast<std::size_t>(length));
    current = link.front() == '/' ? link : joinPath(folderOf(current), link);
  }
  throw systemError(shown, "cannot follow the link", ELOOP);
}

mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

OutputFile::OutputFile(std::string path) : shown_(printableText(path)) {
  // stat() follows every link, /dev/stdout's and /proc's included.
  struct stat info {};
  const bool exists = ::stat(path.c_str(), &info) == 0;
  if (!exists && errno != ENOENT) {
    throw systemError(shown_, "cannot create", errno);
  }
  if (exists && S_ISDIR(info.st_mode)) {
    throw systemError(shown_, "cannot create", EISDIR);
  }
  if (exists && !S_ISREG(info.st_mode)) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) throw systemError(shown_, "cannot open for writing", errno);
    return;
  }

  // A regular file, or none yet: find the final target of any links, which
  // the temporary file is renamed over.
  target_ = followLinks(path, shown_);
  const std::size_t slash = target_.rfind('/');
  const std::string name =
      slash == std::string::npos ? target_ : target_.substr(slash + 1);
  if (name.empty()) throw systemError(shown_, "cannot create", EISDIR);

  installCleanupHandlers();
  std::string temp = joinPath(folderOf(target_), "." + name + ".XXXXXX");
  const sigset_t set = cleanupSignalSet();
  sigset_t old;
  ::sigprocmask(SIG_BLOCK, &set, &old);  // no signal between create and record
  fd_ = ::mkostemp(temp.data(), O_CLOEXEC);
  const int create_error = errno;
  if (fd_ >= 0) {
    temp_ = std::move(temp);
    registered_ = swapTempSlot(nullptr, temp_.c_str());
  }
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
  if (fd_ < 0) throw systemError(shown_, "cannot create", create_error);
  if (!registered_) {
    discard();
    throw FileError(shown_, "cannot create: too many bulletins at once");
  }

  if (exists) {
    // Keep the old file's owner where we may (best effort) and its
    // permission bits.
    if (::fchown(fd_, info.st_uid, info.st_gid) != 0) {
      // Not allowed to: the new file is ours.
    }
  }
  const mode_t mode = exists ? (info.st_mode & 07777) : newFileMode();
  if (::fchmod(fd_, mode) != 0) {
    const int error = errno;
    discard();
    throw systemError(shown_, "cannot create", error);
  }
}

OutputFile::~OutputFile() { discard(); }

void OutputFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  if (registered_) swapTempSlot(temp_.c_str(), nullptr);
  registered_ = false;
  temp_.clear();
}

void OutputFile::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      throw systemError(shown_, "cannot write", errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
#ifdef SYNC_FILE_RANGE_WRITE
  // Start writing the data out now, so that the flushes in close() of two
  // files written one after the other overlap.
  if (!temp_.empty()) ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

void OutputFile::close() {
  if (!temp_.empty() && ::fsync(fd_) != 0) {
    throw systemError(shown_, "cannot write", errno);
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) throw systemError(shown_, "cannot write", errno);
}

void OutputFile::commit() {
  if (temp_.empty()) return;
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    throw systemError(shown_, "cannot replace", errno);
  }
  swapTempSlot(temp_.c_str(), nullptr);
  registered_ = false;
  temp_.clear();
}

}  // namespace quorl
