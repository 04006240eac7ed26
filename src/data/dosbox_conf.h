// DOSBox's own configuration as a source of drives: the "mount" lines of
// its [autoexec] section, which a sysop already wrote to give DOSBox its
// drives (mount c /home/bbs/bbs), so that they need not be typed again
// as --drive.
#ifndef QUORL_DATA_DOSBOX_CONF_H_
#define QUORL_DATA_DOSBOX_CONF_H_

#include <string>
#include <string_view>
#include <vector>

namespace quorl {

struct DosboxMount {
  char letter;         // the drive, A to Z
  std::string folder;  // the folder as the line gives it, quotes taken off
  int line;            // the line's number in the file
};

// Returns the folder mounts of the [autoexec] section of a DOSBox
// configuration `text`, in order: "mount LETTER FOLDER" in any case, the
// letter with or without a colon, the folder in double quotes where it
// holds spaces, and options (-t dir, -label NAME, -freesize N, ...) before
// or after them. Mounts of drive images (imgmount), unmounts (mount -u)
// and other commands are passed over; a drive mounted twice keeps its
// first folder, as DOSBox refuses the second mount.
std::vector<DosboxMount> dosboxMounts(std::string_view text);

}  // namespace quorl

#endif  // QUORL_DATA_DOSBOX_CONF_H_
