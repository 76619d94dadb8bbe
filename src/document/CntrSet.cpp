#include "document/CntrSet.h"

#include "document/ZypCntrLib.h"

namespace dravik {

TCntrSet::TCntrSet(TContainer* container, std::size_t position, std::int32_t count)
    : Container(container),
      Position(position),
      Count(count),
      BodyVersion(container ? container->Version() : 0) {}

bool TCntrSet::IsCurrent() const { return Container && Container->Version() == BodyVersion; }

}  // namespace dravik
