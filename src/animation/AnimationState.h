// The animation state of the 3D view: the clip library of the shown model, the clip that is
// played and edited, the library's base clip and the clock. The view's services own the one the
// program has and hand it to scene building (which reads a model's library into it), to the pose
// evaluation, to the editor and to the drawing; a test makes its own.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "animation/AnimClips.h"
#include "animation/AnimTimer.h"

namespace dravik {

class TAnimationState {
 public:
  TAnimationState() = default;
  // A state whose clock reads another counter.
  explicit TAnimationState(THRTimer clock) : Clock(std::move(clock)) {}
  TAnimationState(const TAnimationState&) = delete;
  TAnimationState& operator=(const TAnimationState&) = delete;

  TAnimClips Clips;
  // Advanced by the view timer while AnimPresent, restarted when a clip is chosen, set to the
  // slider's time while the animation editor shows it.
  THRTimer Clock;
  // The shown model has clips: the clock runs, and while "Animation" or "AnimEditor" is down the
  // nodes follow the current clip.
  bool AnimPresent = false;
  // The animation editor's slider: its time while the editor shows it, else none.
  std::function<std::optional<float>()> Slider;

  // The clip that is played, drawn and edited; null when there is none. A clip of the library
  // counts as none once the library has been cleared (or read again) since it was chosen.
  TAnimClip* CurrentClip() const { return Resolve(current_); }
  void SetCurrentClip(TAnimClip* clip) { current_ = Ref(clip); }
  // The clip whose first key per channel the evaluation adds to every other clip; null for none,
  // and like CurrentClip once its library was cleared.
  TAnimClip* BaseClip() const { return Resolve(base_); }
  void SetBaseClip(TAnimClip* clip) { base_ = Ref(clip); }

  // Replaces the library by the clips of an XAnimClipLibrary container (TAnimClips::
  // LoadFromContainer): the first clip becomes the current clip, the last one named exactly
  // "Base" the base clip; none of either without such a clip. Returns the number of clips. A body
  // that cannot be read throws; the library is then empty and neither clip is set.
  std::int32_t LoadLibrary(TZyp& doc, TContainer& container);

  // The clip time a frame shows: the slider's while the editor shows it, which the clock then
  // holds too (the view timer stands meanwhile), else the clock's.
  float FrameTime();

 private:
  // A clip chosen from the library is followed only as long as the library keeps its clips.
  struct TClipRef {
    TAnimClip* Clip = nullptr;
    bool InLibrary = false;
    std::uint64_t Generation = 0;
  };
  TClipRef Ref(TAnimClip* clip) const;
  TAnimClip* Resolve(const TClipRef& ref) const;

  TClipRef current_, base_;
};

}  // namespace dravik
