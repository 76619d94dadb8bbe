// The all-or-nothing form of the model commands: a command stages every new body, type and type
// record first, reading the bodies as the staged edits so far leave them, and the document takes
// them over only when the whole command has been staged without a refusal. A refusal drops the
// stage, and the document is byte for byte as it was.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "document/Errors.h"
#include "document/XTypes.h"
#include "schema/ExportMerge.h"

namespace dravik {

class TContainer;
class TUiLinks;
class TZyp;

// A command that cannot be carried out as a whole: its message says why.
class ERefused : public std::runtime_error {
 public:
  explicit ERefused(const std::string& why) : std::runtime_error(why) {}
};

// Refuses naming the container the command could not take: "XIndexSet [12]: why".
[[noreturn]] void RefuseFor(const TContainer& c, const std::string& why);

// Reads a body's fields through a function; a body shorter than its fields refuses the command.
template <typename F>
auto ReadFields(const TContainer& c, F&& read) {
  try {
    return read();
  } catch (const EReadError&) {
    RefuseFor(c, "its body ends before its fields");
  }
}

// The end of a refused command: the message goes to `ui` under "Error" and comes back as the
// result's Error.
TEditResult Refusal(TUiLinks& ui, const std::string& why);

class TStagedEdits {
 public:
  explicit TStagedEdits(TZyp& doc) : doc_(doc) {}
  TStagedEdits(const TStagedEdits&) = delete;
  TStagedEdits& operator=(const TStagedEdits&) = delete;

  TZyp& Doc() const { return doc_; }

  // The body of a container as the staged edits leave it.
  std::span<const std::uint8_t> Bytes(const TContainer& c) const;
  bool Staged(const TContainer& c) const { return bodies_.contains(&c); }

  // A new body for a container.
  void SetBody(TContainer& c, std::vector<std::uint8_t> body);
  // A new body of 3 zero header bytes, the varint count and the elements, as TContainer::SetArray
  // writes it.
  void SetArray(TContainer& c, std::span<const std::uint8_t> elements, std::uint32_t count,
                std::size_t elementSize);
  // The container's type after the commit.
  void SetType(TContainer& c, XTypes type);
  // The type record at a position of the type table takes another type's name and GUID.
  void SetTypeGuid(std::size_t position, const std::array<std::uint8_t, 16>& guid, XTypes type);

  bool Empty() const { return bodies_.empty() && types_.empty() && records_.empty(); }
  // The containers whose bodies change, in the order they were first staged.
  const std::vector<TContainer*>& Changed() const { return order_; }

  // The document takes every staged edit over. Nothing can fail here: whatever could refuse was
  // checked while staging.
  void Commit();

 private:
  struct TRetype {
    std::size_t Position;
    std::array<std::uint8_t, 16> Guid;
    XTypes Type;
  };
  TZyp& doc_;
  std::unordered_map<const TContainer*, std::vector<std::uint8_t>> bodies_;
  std::vector<TContainer*> order_;
  std::vector<std::pair<TContainer*, XTypes>> types_;
  std::vector<TRetype> records_;
};

}  // namespace dravik
