// Scripts of teams and creature records.
#include "schema/FieldGroups.h"
#include "schema/SchemaWalk.h"

namespace dravik {

void RegisterTeamScripts(TScriptSet& set) {
  (void)set;
}

}  // namespace dravik
