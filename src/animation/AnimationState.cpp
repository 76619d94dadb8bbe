/*
 * Stamps the current and base clips with the library's generation, so a clip taken from the
 * library resolves to null once that generation moves on. LoadLibrary clears both before reading
 * and picks them again afterwards.
 */
#include "animation/AnimationState.h"

#include <algorithm>

namespace dravik {

namespace {
constexpr char kBaseClipName[] = "Base";
}  // namespace

TAnimationState::TClipRef TAnimationState::Ref(TAnimClip* clip) const {
  // Only a pointer owned by the library is tied to its generation; null, or any other clip,
  // resolves as it was given.
  const bool inLibrary =
      clip && std::any_of(Clips.Clips.begin(), Clips.Clips.end(),
                          [clip](const auto& owned) { return owned.get() == clip; });
  return {clip, inLibrary, Clips.Generation()};
}

TAnimClip* TAnimationState::Resolve(const TClipRef& ref) const {
  if (ref.InLibrary && ref.Generation != Clips.Generation()) return nullptr;
  return ref.Clip;
}

std::int32_t TAnimationState::LoadLibrary(TZyp& doc, TContainer& container) {
  SetCurrentClip(nullptr);
  SetBaseClip(nullptr);
  const std::int32_t count = Clips.LoadFromContainer(doc, container);
  TAnimClip* base = nullptr;
  for (const auto& clip : Clips.Clips)
    if (clip->Name == kBaseClipName) base = clip.get();
  SetBaseClip(base);
  SetCurrentClip(count > 0 ? Clips.GetClip(0) : nullptr);
  return count;
}

float TAnimationState::FrameTime() {
  if (Slider)
    if (const std::optional<float> slider = Slider()) Clock.Elapsed = *slider;
  return Clock.Elapsed;
}

}  // namespace dravik
