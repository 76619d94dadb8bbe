// Scripts of cut-scene event containers.
#include "schema/FieldGroups.h"
#include "schema/SchemaWalk.h"

namespace dravik {

void RegisterCutSceneScripts(TScriptSet& set) {
  (void)set;
}

}  // namespace dravik
