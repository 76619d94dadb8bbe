// Scripts of weapon property containers.
#include "schema/FieldGroups.h"
#include "schema/SchemaWalk.h"

namespace dravik {

void RegisterWeaponPropertyScripts(TScriptSet& set) {
  (void)set;
}

}  // namespace dravik
