// The building sites of an edition-QB level, as the class-tree walk of its exported level data
// found them: the record the building-site editor edits and writes back into that container.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dravik {

class TContainer;
class TClassNode;

// Building types a site's look tells apart, and the type of a free site.
inline constexpr std::uint8_t kBuildingStronghold = 14, kBuildingLight = 15;
inline constexpr std::uint8_t kFreeBuildingType = 255;

// One site, with the values of the nine lists of the site block.
struct TBuildData {
  std::string Name;   // normally "buildHere" and digits
  std::string Label;  // the name without its first 9 characters, beside the marker
  std::array<float, 3> Position{};
  std::uint8_t Victory = 0;       // not 0: a victory location
  std::uint8_t BuildingType = 0;  // 255: free
  std::uint8_t BonusType = 0;
  std::string BuildingName;
  std::int32_t PlayerId = 0;  // team 0 to 4
  float Orientation = 0;
  std::uint8_t Connections = 0;  // eight direction bits
};

struct TQBBuilds {
  std::int32_t Count = 0;
  bool Changed = false;     // the sites differ from the container and must be written back
  bool NamesAdded = false;  // a site name may have added strings to the string table
  TContainer* Container = nullptr;
  // The container's node in the class tree that was walked; valid while that tree lives.
  TClassNode* Node = nullptr;
  // The site block as offsets into the container's body (its first byte and the byte after it),
  // not addresses: the body may be replaced by a new owned copy between the walk and the write.
  std::size_t BlockStart = 0;
  std::size_t BlockEnd = 0;
  // The container and the version of its body the offsets belong to: a write-back checks that
  // they still hold (TContainer::Serial, TContainer::Version).
  std::uint64_t ContainerSerial = 0;
  std::uint32_t BodyVersion = 0;
  std::vector<TBuildData> Sites;
};

}  // namespace dravik
