// libFuzzer target: loads the input as a container file and walks the class tree from every
// container in all eight editions, in display and in remap mode. Any crash, sanitizer report or
// hang is a fault.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "document/ZypLib.h"
#include "schema/SchemaWalk.h"

using namespace dravik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Edition kEditions[] = {Edition::Q3D, Edition::QUT, Edition::QB, Edition::Q4,
                                      Edition::QP,  Edition::QC,  Edition::QS, Edition::QGC};
  TUiLinks quiet;
  for (Edition e : kEditions) {
    TZyp doc;
    try {
      doc.LoadZypBuffer(std::vector<std::uint8_t>(data, data + size), e, false, quiet);
    } catch (const EFileError&) {
      return 0;
    }
    TWalkOptions options;
    options.nodeBudget = 200000;
    for (std::int32_t id = 1; id < doc.Containers.Count(); ++id) {
      TClassTree tree;
      BuildClassTree(doc, doc.Containers[id], tree, options);
    }
    // Remap mode rewrites what it reads; a body must stay consistent through it.
    doc.RemapMode = true;
    for (std::int32_t id = 1; id < doc.Containers.Count(); ++id) {
      TClassTree tree;
      AddClassTree(doc, doc.Containers[id], tree, nullptr, options);
    }
    doc.RemapMode = false;
    try {
      doc.SaveToBytes();
    } catch (const ERangeError&) {
    }
  }
  return 0;
}
