// Damaged geometry: containers whose bodies end before what they claim, and geometry sets that
// name containers the file does not hold. A damaged file opens and keeps what can be read, but the
// user is told which containers are damaged and how.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace dravik {

class TContainer;

// How the messages name a container: its type and Id ("XTexCoord2fSet [25]"). Geometry data sets
// carry no name of their own, only a preview of their values.
std::string DamagedContainerName(const TContainer& c);

// The message of a geometry container whose body ends before what it claims, for instance
// "XTexCoord2fSet [25] ends after 23 of its 24 texture coordinates" or "XCoord3fSet [22] ends
// before its count of vertices"; none when its body holds all it claims, or it is no container the
// 3D view reads geometry from.
std::optional<std::string> ShortGeometryBody(const TContainer& c);
// The same, or "... ends before its fields" when a reader found the body too short for fields
// ShortGeometryBody does not look at.
std::string DamagedBodyMessage(const TContainer& c);

// "XIndexedTriangleSet [20] names container 25 for its texture coordinates, which the file does
// not hold".
std::string MissingContainerMessage(const TContainer& from, std::int32_t id, const char* what);

}  // namespace dravik
