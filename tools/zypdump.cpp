// zypdump: loads a container file as the window does and prints what the document holds, one
// line per type, string and container. A test and debugging tool.
//
//   zypdump [--edition Q3D|QUT|QB|Q4|QP|QC|QS|QGC] [--resave OUT] [--tree] FILE
//
// With --tree it prints the class tree of the root instead, one node a line, indented two spaces
// a level, with a line "error: <message>" where the walk met an error.
// Exit status: 0 after a clean load, 1 when the load reported an error (the message goes to
// standard error; what was loaded is still printed), 2 for bad arguments or an unreadable file.
#include <cstdio>
#include <iostream>
#include <string>

#include "document/Format.h"
#include "document/UiLinks.h"
#include "document/ZypLib.h"
#include "schema/SchemaWalk.h"

using namespace dravik;

namespace {

class StderrLinks : public TUiLinks {
 public:
  void ShowMessage(const std::string& text, const std::string&) override {
    std::cerr << text << "\n";
  }
};

int Usage() {
  std::cerr << "usage: zypdump [--edition Q3D|QUT|QB|Q4|QP|QC|QS|QGC] [--resave OUT] [--tree] FILE\n";
  return 2;
}

void Print(const TZyp& doc) {
  std::cout << Format("header types=%d containers=%d root=%d strings=%d\n",
                      {doc.Header.TypeCount(), doc.Header.ContainerCount(), doc.Header.RootIndex(),
                       doc.Strings.size()});
  for (std::size_t i = 0; i < doc.Types.size(); ++i) {
    const auto& rec = doc.Types[i];
    std::cout << Format("type %d \"%s\" count=%d xtype=%d\n",
                        {i, rec.Name(), rec.Count(), static_cast<int>(XTypeFromName(rec.Name()))});
  }
  for (std::size_t i = 1; i < doc.Strings.size(); ++i)
    std::cout << Format("string %d \"%s\"\n", {i, doc.Strings[i]});
  for (std::int32_t slot = 1; slot < doc.Containers.Count(); ++slot) {
    const TContainer* c = doc.Containers[slot];
    if (!c) {
      std::cout << Format("container %d empty\n", {slot});
      continue;
    }
    std::cout << Format("container %d %s size=%d tag=%d name=\"%s\"\n",
                        {c->Id, XTypeName(c->Type), c->Size(), c->HasTag ? 1 : 0, c->Name});
  }
}

}  // namespace

int main(int argc, char** argv) {
  Edition edition = Edition::Q3D;
  std::string resave, file;
  bool tree = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--edition" && i + 1 < argc) {
      if (!ParseEdition(argv[++i], edition)) return Usage();
    } else if (arg == "--resave" && i + 1 < argc) {
      resave = argv[++i];
    } else if (arg == "--tree") {
      tree = true;
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage();
    } else if (file.empty()) {
      file = arg;
    } else {
      return Usage();
    }
  }
  if (file.empty()) return Usage();

  StderrLinks links;
  ScopedUiLinks scoped(links);
  SetEditionFlags(edition);
  TZyp doc;
  std::string caption;
  bool clean;
  try {
    clean = doc.LoadZypFileName(file, caption, false);
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 2;
  }
  if (tree) {
    TClassTree classTree;
    BuildClassTree(doc, doc.Root, classTree);
    std::cout << DumpClassTree(classTree);
  } else {
    Print(doc);
  }
  if (!resave.empty()) {
    try {
      doc.SaveToFile(resave);
    } catch (const std::exception& e) {
      std::cerr << e.what() << "\n";
      return 1;
    }
  }
  return clean ? 0 : 1;
}
