// Runs of fields that several container scripts share. A group reads at the calling script's
// cursor, adds its nodes under the container's node and shares the script's walk state.
#pragma once

#include "schema/SchemaWalk.h"

namespace dravik {

extern const FieldGroup AddFmvEvent;
extern const FieldGroup AddLock;
extern const FieldGroup AddCameraProperties;
extern const FieldGroup AddControlBase;
extern const FieldGroup AddButton;
extern const FieldGroup AddListControl;
extern const FieldGroup AddListColumn;
extern const FieldGroup AddTextBox;
extern const FieldGroup AddItemBase;
extern const FieldGroup AddFrontEndItem;
extern const FieldGroup AddNavigableItem;
extern const FieldGroup AddMeshObjectItem;
extern const FieldGroup AddCharacterItem;
extern const FieldGroup AddIconColumns;
extern const FieldGroup AddStringColumns;
extern const FieldGroup AddWeaponBase;
extern const FieldGroup AddPayloadWeapon;
extern const FieldGroup AddBoundBox;
extern const FieldGroup AddNodeBounds;
extern const FieldGroup AddParticleEmitter;
extern const FieldGroup AddPfxEmitterGeom;

// Every group, for the consistency checks.
std::span<const FieldGroup* const> AllFieldGroups();

}  // namespace dravik
