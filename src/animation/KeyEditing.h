// The state the key-editing operations of TAnimClip work with. The window owns it and fills it
// from its editor state; nothing here is global.
#pragma once

#include "animation/AnimKeys.h"

namespace dravik {

class TMesh;

struct TKeyEditContext {
  // The document's scene tree, where AddTrack finds a channel's node by name.
  TMesh* SceneRoot = nullptr;
  // The scene node being edited: its name names new tracks and picks the base clip's track.
  TMesh* SelectedMesh = nullptr;
  // The selected key or null; SetKey leaves it on a key of the changed track. Other operations
  // that add or remove keys or tracks leave it to the caller to clear.
  TAnimKey* SelectedKey = nullptr;
  // The base clip whose first key per channel the evaluation adds (the animation state's).
  const TAnimClip* BaseClip = nullptr;
  // The track panel's slider: the edit time.
  float Slider = 0;
};

}  // namespace dravik
