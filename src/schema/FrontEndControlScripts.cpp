// Scripts of front-end control descriptors.
#include "schema/FieldGroups.h"
#include "schema/SchemaWalk.h"

namespace dravik {

void RegisterFrontEndControlScripts(TScriptSet& set) {
  (void)set;
}

}  // namespace dravik
