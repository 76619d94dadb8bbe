// Scripts of weapon data, inventories and weapon factories.
#include "schema/FieldGroups.h"
#include "schema/SchemaWalk.h"

namespace dravik {

void RegisterWeaponDataScripts(TScriptSet& set) {
  (void)set;
}

}  // namespace dravik
