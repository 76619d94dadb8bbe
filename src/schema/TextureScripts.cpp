// Scripts of textures, images, fonts and sprites.
#include "schema/FieldGroups.h"
#include "schema/SchemaWalk.h"

namespace dravik {

void RegisterTextureScripts(TScriptSet& set) {
  (void)set;
}

}  // namespace dravik
