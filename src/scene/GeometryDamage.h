// Damaged geometry: containers whose bodies end before what they claim, geometry sets that name
// containers the file does not hold, and index lists whose faces name vertices the coordinates
// they are drawn with do not have. A damaged file opens and keeps what can be read, but the user
// is told which containers are damaged and how, when the file is opened and again when a model
// built from them is shown.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dravik {

class TContainer;
class TZyp;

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

// "XIndexSet [21] has faces that use 31 vertices, but XCoord3fSet [22] holds 24".
std::string FacesPastVerticesMessage(const TContainer& indexSet, std::size_t used,
                                     const TContainer& vertices, std::size_t held);

// "XIndexedTriangleSet [20] names container 25 for its texture coordinates, which the file does
// not hold".
std::string MissingContainerMessage(const TContainer& from, std::int32_t id, const char* what);

// Every damaged geometry container of a document, one message each, in the order the check meets
// them: bodies that end before the counts they claim, geometry sets that name containers the file
// does not hold, and index lists whose faces name vertices past the coordinates (or vertex stream)
// a geometry set draws them with. Reads each geometry container's body about once and allocates
// nothing but the messages and one number per container; meant for every open.
std::vector<std::string> FindGeometryDamage(const TZyp& doc);

}  // namespace dravik
