// Scripts of animation and world data.
#include "schema/FieldGroups.h"
#include "schema/SchemaWalk.h"

namespace dravik {

void RegisterAnimationWorldScripts(TScriptSet& set) {
  (void)set;
}

}  // namespace dravik
