/*
 * Keeps edits to containers and to the type table aside until Commit hands them all to the
 * document at once. Bytes answers reads with the staged body where there is one, so each staging
 * step sees the ones before it. SetBody and SetArray stage bodies keyed by container, and SetType
 * and SetTypeGuid queue type changes. Commit applies bodies in first-staged order, then types,
 * then type records, and empties every list.
 */
#include "models/StagedEdits.h"

#include "document/Format.h"
#include "document/UiLinks.h"
#include "document/ZypLib.h"

namespace dravik {

// Throws rather than returns, so a failure deep inside staging unwinds to the command's catch. The
// message leads with the container's type name and Id.
void RefuseFor(const TContainer& c, const std::string& why) {
  throw ERefused(Format("%s [%d]: %s", {XTypeName(c.Type), c.Id, why}));
}

// Fills only Error, after showing the same text to the user.
TEditResult Refusal(TUiLinks& ui, const std::string& why) {
  TEditResult r;
  r.Error = why;
  ui.ShowMessage(why, kCaptionError);
  return r;
}

std::span<const std::uint8_t> TStagedEdits::Bytes(const TContainer& c) const {
  auto it = bodies_.find(&c);
  return it == bodies_.end() ? c.Bytes() : std::span<const std::uint8_t>(it->second);
}

// A body longer than INT32_MAX bytes is refused before anything is stored. Staging a container
// again replaces its body but keeps its first place in order_, because order_ is appended only for
// a new key.
void TStagedEdits::SetBody(TContainer& c, std::vector<std::uint8_t> body) {
  if (body.size() > static_cast<std::size_t>(INT32_MAX))
    throw ERefused("a body would be too large");
  auto [it, added] = bodies_.insert_or_assign(&c, std::move(body));
  if (added) order_.push_back(&c);
}

void TStagedEdits::SetArray(TContainer& c, std::span<const std::uint8_t> elements,
                            std::uint32_t count, std::size_t elementSize) {
  if (count > kMaxVarInt) throw ERefused("a list would hold more entries than a body can count");
  // Builds the body in a scratch container with the same Id and no owner, so
  // TContainer::SetArray's layout is reused without touching c before the commit.
  TContainer scratch(nullptr, c.Id);
  scratch.SetArray(elements, count, elementSize);
  SetBody(c, std::vector<std::uint8_t>(scratch.Bytes().begin(), scratch.Bytes().end()));
}

void TStagedEdits::SetType(TContainer& c, XTypes type) { types_.emplace_back(&c, type); }

void TStagedEdits::SetTypeGuid(std::size_t position, const std::array<std::uint8_t, 16>& guid,
                               XTypes type) {
  if (position >= doc_.Types.size()) throw ERefused("the type table has no such record");
  records_.push_back({position, guid, type});
}

void TStagedEdits::Commit() {
  // at() finds every entry here, because order_ gains a container only when SetBody inserts its
  // key.
  for (TContainer* c : order_) c->LoadFromStream(std::move(bodies_.at(c)));
  for (auto& [c, type] : types_) c->Type = type;
  for (const TRetype& r : records_) doc_.SetTypeGuid(r.Position, r.Guid, r.Type);
  bodies_.clear();
  order_.clear();
  types_.clear();
  records_.clear();
}

}  // namespace dravik
