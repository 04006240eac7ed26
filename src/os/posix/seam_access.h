// How the layer's implementations reach the descriptor inside a Folder,
// File or KernelObject, and make them of descriptors: private to the
// systems' implementations, never used above the layer.
#ifndef QUORL_OS_POSIX_SEAM_ACCESS_H_
#define QUORL_OS_POSIX_SEAM_ACCESS_H_

#include <utility>

#include "os/folder.h"
#include "os/unique_fd.h"

namespace quorl {

struct SeamAccess {
  static int of(const Folder& folder) { return folder.fd_.get(); }
  static KernelObject object(UniqueFd object, int own) {
    KernelObject made;
    made.object_ = std::move(object);
    made.own_ = own;
    return made;
  }
};

}  // namespace quorl

#endif  // QUORL_OS_POSIX_SEAM_ACCESS_H_
