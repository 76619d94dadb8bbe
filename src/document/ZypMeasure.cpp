// First display names of loaded containers and, for the types whose length can be measured, the
// end of their record.
#include "document/Format.h"
#include "document/ZypLib.h"

namespace dravik {

std::optional<std::size_t> TZyp::ContainerNameAndEnd(std::size_t record, XTypes type,
                                                      std::string& name) {
  (void)type;
  const std::span<const std::uint8_t> file(FileBuffer.data(), FileBuffer.size() - 1);
  name = "[OUT]";
  try {
    ByteReader r(file, record);
    r.Skip(r.PeekTag(kContainerTag) ? 7 : 3);
    const std::int32_t h = ReadVarInt(r);
    if (static_cast<std::size_t>(h) < Strings.size()) name = Strings[static_cast<std::size_t>(h)];
  } catch (const EReadError&) {
    // A name is cosmetic: a record too short to name keeps "[OUT]".
  }
  return std::nullopt;
}

}  // namespace dravik
