// Where a run that stays root may work: only in folders that root alone
// can write, as logrotate insists of the folders it rotates logs in.
// Anyone else who can write such a folder could swap a file there for
// another between two runs, and so choose what root reads and writes.
#ifndef QUORL_OS_ROOT_TERRITORY_H_
#define QUORL_OS_ROOT_TERRITORY_H_

#include <string>

namespace quorl {

// Throws FileError unless the folder open as `folder` belongs to root and
// no one else may write it, and every folder above it, up to "/", belongs
// to root and is either writable by root alone or sticky (as /tmp is,
// where only an entry's owner may replace it). The message names the
// first folder that fails, who else can write it, and suggests --user.
// `shown` names `folder` when its path cannot be told.
void requireRootTerritory(int folder, const std::string& shown);

}  // namespace quorl

#endif  // QUORL_OS_ROOT_TERRITORY_H_
