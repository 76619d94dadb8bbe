// The clip library of a model: the clips of an XAnimClipLibrary container, read from its body and
// written back into the same container. The body's layout is read by the one layout reader of
// the schema (schema/ClipLibraryLayout.h), which the class tree and the measurement share.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "animation/AnimKeys.h"
#include "document/ZypCntrLib.h"

namespace dravik {

class TContainer;
class TZyp;

class TAnimClips {
 public:
  TAnimClips() = default;
  ~TAnimClips();
  TAnimClips(const TAnimClips&) = delete;
  TAnimClips& operator=(const TAnimClips&) = delete;

  std::vector<std::unique_ptr<TAnimClip>> Clips;  // in body order; owned
  std::vector<std::string> Names;                 // parallel to Clips, for the clip box
  std::int32_t LibraryIndex = 0;                  // Id of the container last read or written
  std::string LibraryName;

  // Frees every clip and forgets the container.
  void Clear();
  std::int32_t Count() const { return static_cast<std::int32_t>(Clips.size()); }

  // Replaces the content with the body of an XAnimClipLibrary container of `doc` and binds the
  // library to that container; returns the number of clips. Node names keep only the text after
  // their last "|". A body that
  // ends early, names a channel beyond its table or goes on after its last clip throws
  // EReadError and leaves the library empty and bound to nothing.
  std::int32_t LoadFromContainer(TZyp& doc, TContainer& container);
  // Writes the library into the container it was read from, replacing its body (the explicit
  // track layout, a rebuilt and sorted channel table). Throws, leaving the document unchanged:
  // EListError when that container is no longer in its document (a reload or a delete since);
  // ERangeError for a library the layout cannot hold unambiguously (more than 65,536 channels or
  // 65,535 tracks in a clip, or outside the QC and QS editions 256 or 257 tracks in a clip, which
  // read back as a list without a count).
  void SaveToContainer();

  // The clip at a position; EListError outside 0..Count-1.
  TAnimClip* GetClip(std::int32_t index) const;
  // Appends a clip and its name; returns its position.
  std::int32_t AddClip(std::unique_ptr<TAnimClip> clip);

  // The bound container while it is still in its document, else null.
  TContainer* Container() const;
  // The library holds what its container does: reading the container again would give the same
  // clips (names, durations, tracks with their channels and flags, keys) and library name, a
  // track's keys put in time order counting as the same. False when the container is gone or its
  // body cannot be read.
  bool MatchesContainer() const;

  // Changes whenever Clear frees the clips (also through LoadFromContainer), so that whoever holds
  // pointers into them can tell they are gone even when new clips take the same addresses.
  std::uint64_t Generation() const { return generation_; }

 private:
  std::uint64_t generation_ = 0;
  TZyp* doc_ = nullptr;
  TContainerRef container_;
};

}  // namespace dravik
