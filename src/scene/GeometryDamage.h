// Damaged geometry: containers whose bodies end before what they claim, geometry sets that name
// containers the file does not hold, and index lists whose faces name vertices (or normals,
// colours, texture coordinates) the arrays they are drawn with do not have. A damaged file opens
// and keeps what can be read; the open names all of it, and the 3D view then shows each model
// with what can be drawn of it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/Processors.h"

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

// "XPsVertexDataSet [2] holds the bone numbers of 0 vertices, but XPsVertexDataSet [3] weighs 1".
std::string SkinBonesMessage(const TContainer& bones, std::size_t held, const TContainer& weights,
                             std::size_t weighed);

// "XIndexedTriangleSet [20] names container 25 for its texture coordinates, which the file does
// not hold".
std::string MissingContainerMessage(const TContainer& from, std::int32_t id, const char* what);

// The damage of every geometry container of a document, in the order the check meets it: bodies
// that end before the counts they claim, and for each geometry set what its reading meets
// (NameGeometrySetDamage of GeometrySources: the same containers, and the same messages, as the
// readers of a build report). Each message once. Reads each geometry container's body about once
// and allocates nothing but the messages and one number per container; meant for every open.
// With more than one thread, a large document is checked in parts side by side (each thread then
// keeps its own number per container), giving the same messages in the same order; by default as
// many as the process may run on, at most kMostDamageThreads. It changes nothing of the document,
// not even a name built on request, so that other threads may read the document meanwhile
// (zypdump lists it while the check runs).
inline constexpr unsigned kMostDamageThreads = 4;
std::vector<std::string> FindGeometryDamage(const TZyp& doc,
                                            unsigned threads = ThreadsToUse(kMostDamageThreads));

}  // namespace dravik
