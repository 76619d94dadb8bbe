// Scripts of front-end item descriptors.
#include "schema/FieldGroups.h"
#include "schema/SchemaWalk.h"

namespace dravik {

void RegisterFrontEndItemScripts(TScriptSet& set) {
  (void)set;
}

}  // namespace dravik
