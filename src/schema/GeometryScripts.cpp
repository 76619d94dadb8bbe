// Scripts of geometry, vertex data and streams.
#include "schema/FieldGroups.h"
#include "schema/SchemaWalk.h"

namespace dravik {

void RegisterGeometryScripts(TScriptSet& set) {
  (void)set;
}

}  // namespace dravik
