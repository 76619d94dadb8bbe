// Scripts of landscape, buildings and level objects.
#include "schema/FieldGroups.h"
#include "schema/SchemaWalk.h"

namespace dravik {

void RegisterLandscapeScripts(TScriptSet& set) {
  (void)set;
}

}  // namespace dravik
