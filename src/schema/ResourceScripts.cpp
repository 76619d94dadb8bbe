// Scripts of resource descriptors, data banks and sound.
#include "schema/FieldGroups.h"
#include "schema/SchemaWalk.h"

namespace dravik {

void RegisterResourceScripts(TScriptSet& set) {
  (void)set;
}

}  // namespace dravik
