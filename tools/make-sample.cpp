// make-sample: writes the sample document (SampleDocument.h) as a container file, so that
// `make run` has something real to open.
//
//   make-sample OUT
//   make-sample --help
#include <iostream>
#include <stdexcept>
#include <string>

#include "SampleDocument.h"

using namespace dravik;

namespace {

void PrintUsage(std::ostream& out) { out << "usage: make-sample OUT\n"; }

}  // namespace

int main(int argc, char** argv) {
  const std::string arg = argc == 2 ? argv[1] : "";
  if (arg == "--help" || arg == "-h") {
    PrintUsage(std::cout);
    return 0;
  }
  // An option this tool does not know is a mistake, not the name of the file to write.
  if (argc != 2 || arg.empty() || arg[0] == '-') {
    PrintUsage(std::cerr);
    return 2;
  }
  TZyp doc;
  try {
    BuildSampleDocument(doc);
    std::cout << "wrote " << doc.SaveToFile(arg) << "\n";
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
