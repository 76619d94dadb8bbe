// Scripts of particle effects and scenery effects.
#include "schema/FieldGroups.h"
#include "schema/SchemaWalk.h"

namespace dravik {

void RegisterEffectScripts(TScriptSet& set) {
  (void)set;
}

}  // namespace dravik
