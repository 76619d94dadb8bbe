// Scripts of render states, materials, shaders and uniforms.
#include "schema/FieldGroups.h"
#include "schema/SchemaWalk.h"

namespace dravik {

void RegisterRenderStateScripts(TScriptSet& set) {
  (void)set;
}

}  // namespace dravik
