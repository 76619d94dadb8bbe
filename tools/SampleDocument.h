// The sample document: a small container document that shows every page of the window something
// real. make-sample writes it as the file of `make run`; the fuzz targets of the model imports
// take it as the model they import into.
#pragma once

#include "document/ZypLib.h"

namespace dravik {

// Fills a new, empty document with the sample: a graph set whose entries are a textured model (a
// group tree with transforms and two shapes sharing one shader and one triangle set, with
// normals, colours and texture coordinates), the model's clip library, a sound whose samples lie
// in the file itself and three more pictures (DXT1, DXT5 and paletted). Throws std::logic_error
// when the document it builds would not be consistent.
void BuildSampleDocument(TZyp& doc);

}  // namespace dravik
