// Scripts of campaigns, levels, locks and collections.
#include "schema/FieldGroups.h"
#include "schema/SchemaWalk.h"

namespace dravik {

void RegisterCampaignScripts(TScriptSet& set) {
  (void)set;
}

}  // namespace dravik
