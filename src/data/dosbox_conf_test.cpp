/*
 * Checks dosboxMounts through mountsOf, which renders each mount as LETTER=folder@line; so one
 * string comparison per case checks letters, folders, line numbers and order together.
 */
#include "data/dosbox_conf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorl {
namespace {

std::string mountsOf(std::string_view text) {
  std::string found;
  for (const DosboxMount& mount : dosboxMounts(text)) {
    found += std::string(1, mount.letter) + "=" + mount.folder + "@" +
             std::to_string(mount.line) + ";";
  }
  return found;
}

TEST(DosboxMounts, ReadsTheMountsOfAutoexec) {
  struct Case {
    const char* name;
    std::string text;
    std::string mounts;
  };
  const Case cases[] = {
      {"two mounts, CRLF",
       "[sdl]\r\nfullscreen=false\r\n[autoexec]\r\nmount c /home/bbs/bbs\r\n"
       "mount d /srv/games\r\nc:\r\n",
       "C=/home/bbs/bbs@4;D=/srv/games@5;"},
      {"quoted, with options before and after",
       "[autoexec]\n  MOUNT -t dir E: \"/srv/my games\" -label GAMES\n"
       "@mount f \"C:\\DOS Box\\f\" -freesize 100\n",
       "E=/srv/my games@2;F=C:\\DOS Box\\f@3;"},
      {"only [autoexec]", "[dosbox]\nmount c /not/this\n[autoexec]\n", ""},
      {"a drive mounted twice keeps its first folder",
       "[autoexec]\nmount c /first\nmount C /second\n", "C=/first@2;"},
      {"images, unmounts, comments and other commands",
       "[autoexec]\nimgmount d game.iso -t iso\nmount -u c\n# mount x /x\n"
       "mountain c /y\nmount cc /z\nmount c\n",
       ""},
      {"no [autoexec]", "mount c /x\n", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mountsOf(c.text), c.mounts) << c.name;
  }
}

}  // namespace
}  // namespace quorl
