#include "document/ZypLib.h"

namespace dravik {

// Cut mode drops the fields an export's edition lacks: body bytes [from, to) go through the splice
// and the walk reads on from `from`, which names the first kept byte in the new body. Returns it.
std::size_t TZyp::CutRange(std::size_t from, std::size_t to, TContainer* container) {
  if (container) container->Splice(from, to, {});
  return from;
}

}  // namespace dravik
