// The operations of TAnimClip that change tracks and keys. Values are stored so that the
// evaluation, which adds the base clip, shows what the user asked for.
#include "animation/KeyEditing.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "animation/Interpolation.h"
#include "scene/ZypMeshLib.h"

namespace dravik {

namespace {

// Time order with keys whose time is not a number after all others, so that keys from a file
// can always be sorted.
bool TimeLess(const TAnimKey& a, const TAnimKey& b) {
  if (std::isnan(a.Time)) return false;
  return std::isnan(b.Time) || a.Time < b.Time;
}

// The node's current value of a channel, the value a new track starts from.
float NodeValue(const TMesh& node, std::uint32_t keyType) {
  const TVec3* v = nullptr;
  switch (KeyKind(keyType)) {
    case kkPos: v = &node.Position; break;
    // A joint is turned by its JointOrient, which is what the evaluation drives.
    case kkRotation: v = node.TransformKind == 3 ? &node.JointOrient : &node.Rotation; break;
    case kkScale: v = &node.Scale; break;
    default: return 0;
  }
  switch (KeyAxis(keyType)) {
    case 0: return v->x;
    case 1: return v->y;
    case 2: return v->z;
    default: return 0;
  }
}

}  // namespace

void TAnimClip::SortTracks() {
  std::stable_sort(Tracks.begin(), Tracks.end(), [](const TKeyData& a, const TKeyData& b) {
    return ChannelLess(a.TypeKey.NodeName, a.TypeKey.KeyType, b.TypeKey.NodeName,
                       b.TypeKey.KeyType);
  });
}

void TAnimClip::SortKeys(TKeyData& track, TAnimKey** follow) {
  const int followed = follow && *follow ? IndexOfKey(track, *follow) : -1;
  if (followed < 0) {
    std::stable_sort(track.Keys.begin(), track.Keys.end(), TimeLess);
    return;
  }
  std::vector<std::size_t> order(track.Keys.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&track](std::size_t a, std::size_t b) {
    return TimeLess(track.Keys[a], track.Keys[b]);
  });
  std::vector<TAnimKey> sorted;
  sorted.reserve(order.size());
  for (std::size_t i : order) sorted.push_back(track.Keys[i]);
  // Into the same storage: pointers to the track's keys keep naming its slots.
  std::copy(sorted.begin(), sorted.end(), track.Keys.begin());
  const auto at = std::find(order.begin(), order.end(), static_cast<std::size_t>(followed));
  *follow = &track.Keys[static_cast<std::size_t>(at - order.begin())];
}

TKeyData* TAnimClip::FindTrack(std::string_view nodeName, std::uint32_t keyType) {
  for (TKeyData& track : Tracks)
    if (track.TypeKey.NodeName == nodeName && track.TypeKey.KeyType == keyType) return &track;
  return nullptr;
}

int TAnimClip::IndexOfKey(const TKeyData& track, const TAnimKey* key) {
  for (std::size_t i = 0; i < track.Keys.size(); ++i)
    if (&track.Keys[i] == key) return static_cast<int>(i);
  return -1;
}

int TAnimClip::KeyAtTime(const TKeyData& track, float time) {
  for (std::size_t i = 0; i < track.Keys.size(); ++i)
    if (track.Keys[i].Time == time) return static_cast<int>(i);
  return -1;
}

bool TAnimClip::OwnsTrack(const TKeyData* track) const {
  return std::any_of(Tracks.begin(), Tracks.end(),
                     [track](const TKeyData& t) { return &t == track; });
}

bool TAnimClip::AddTrack(const TTypeKey& typeKey, TKeyEditContext& ctx) {
  TMesh* node = ctx.SceneRoot ? ctx.SceneRoot->FindByName(typeKey.NodeName) : nullptr;
  if (!node) return false;
  ctx.SelectedMesh = node;
  const float v = NodeValue(*node, typeKey.KeyType);
  const std::size_t before = Tracks.size();
  SetKey(nullptr, typeKey.KeyType, 0, v, v, ctx);
  return Tracks.size() > before;
}

bool TAnimClip::DeleteTrack(const TTypeKey& typeKey) {
  const auto it = std::find_if(Tracks.begin(), Tracks.end(), [&typeKey](const TKeyData& t) {
    return t.TypeKey.NodeName == typeKey.NodeName && t.TypeKey.KeyType == typeKey.KeyType;
  });
  if (it == Tracks.end()) return false;
  Tracks.erase(it);
  return true;
}

bool TAnimClip::DeleteKey(const TAnimKey* key) {
  for (TKeyData& track : Tracks) {
    const int at = IndexOfKey(track, key);
    if (at < 0) continue;
    // Exactly two: a segment needs both ends. A lone key (only files bring those) may go.
    if (track.Keys.size() == 2) return false;
    track.Keys.erase(track.Keys.begin() + at);
    return true;
  }
  return false;
}

void TAnimClip::SetKey(TKeyData* track, std::uint32_t keyType, float time, float startValue,
                       float value, TKeyEditContext& ctx) {
  if (!ctx.SelectedMesh || std::isnan(time) || std::isnan(value)) return;
  if (track && !OwnsTrack(track)) return;

  const TKeyData* base = FindBaseTrack(ctx.BaseClip, this, ctx.SelectedMesh->Name, keyType);
  if (base && !base->Keys.empty()) {
    const float b = base->Keys.front().Value;
    if (KeyKind(keyType) == kkRescale) {
      value = 2 * value - b;  // the evaluation shows the mean of the two
      startValue = 2.0f;
    } else {
      value = value - b;
      startValue = 0;
    }
  }

  if (!track) {
    if (std::isnan(startValue)) return;
    Tracks.push_back(
        {{ctx.SelectedMesh->Name, false, keyType}, {NewKey(0, startValue), NewKey(time, value)}});
    ctx.SelectedKey = &Tracks.back().Keys[1];
    return;
  }
  if (ctx.SelectedKey && IndexOfKey(*track, ctx.SelectedKey) >= 0 &&
      ctx.SelectedKey->Time == ctx.Slider) {
    ctx.SelectedKey->Value = value;
    return;
  }
  if (const int at = KeyAtTime(*track, time); at >= 0) {
    track->Keys[static_cast<std::size_t>(at)].Value = value;
    return;
  }
  track->Keys.push_back(NewKey(time, value));
  TAnimKey* added = &track->Keys.back();
  SortKeys(*track, &added);
  ctx.SelectedKey = added;
}

}  // namespace dravik
