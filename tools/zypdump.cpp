// zypdump: loads a container file as the window does and prints what the document holds, one
// line per type, string and container. A test and debugging tool.
//
//   zypdump [--edition Q3D|QUT|QB|Q4|QP|QC|QS|QGC] [--resave OUT] [--tree] FILE
//   zypdump --bank FILE
//   zypdump [--edition ...] --image ID OUT FILE
//   zypdump [--edition ...] --export ID OUT [--q3d] FILE
//   zypdump [--edition ...] --delete ID [--resave OUT] [--tree] FILE
//   zypdump [--edition ...] --mesh ID FILE
//   zypdump [--edition ...] --export-zyp3d ID OUT FILE
//   zypdump [--edition ...] --export-3ds ID OUT FILE
//   zypdump [--edition ...] --import-zyp3d ID IN [--resave OUT] FILE
//   zypdump [--edition ...] --import-3ds ID IN [--resave OUT] FILE
//   zypdump --help
//
// With --tree it prints the class tree of the root instead, one node a line, indented two spaces
// a level, with a line "error: <message>" where the walk met an error; the walk's messages go to
// standard error as the window shows them, each with the file and its reason on a second line.
// With --bank it prints the tree the window shows for a sound bank in the same way: a .sob
// collection (with its .sab bank beside it) by its extension, any other file as an FSB bank.
// With --image it writes the picture of image container ID to OUT as the TGA export does.
// With --export it writes container ID and everything it reaches to OUT as the Export command
// does; with --q3d as "export for Q3D", without the fields edition Q3D lacks.
// With --delete it deletes container ID as "Delete Cntr" does (every reference to it becomes 0,
// and what only it reached goes too), then prints the result and writes it with --resave.
// With --mesh it builds the scene of container ID as selecting it in the window does (after the
// class tree of the root has filled every container's links) and prints the node tree, one node a
// line indented two spaces a level ("KIND \"Name\" #Id v=VERTICES f=FACES tex=TEXTURE box=..."),
// then the flags, the clip names, the current image, the damage the build met ("damage: ...":
// containers whose bodies end before their counts, nodes drawn without an array too short for
// their faces or not drawn at all) and the textures queued for upload; it ends with 1 when the
// build met damage or stopped at an error (printed as "error: ...").
// With --export-zyp3d and --export-3ds it builds the scene of container ID as --mesh does and
// writes its root node as "Export Zyp3D" and "Export 3DS" do, textures beside OUT; a scene with no
// root node writes nothing and says so, naming the container. With --import-zyp3d it reads model
// file IN and, when its tree equals the structure tree of container ID, writes it back as "Import
// Zyp3D" does after the comparison; with --import-3ds it writes the first object of IN into
// container ID as "Import 3DS" does (a texture of another size replaces the old one), whether or
// not its model can be shown. Both then print the document and write it with --resave. Messages go
// to standard error; a refused exchange, and an export whose build met damage, end with 1, an ID
// naming no container with 2.
// --export and --delete end with 1 when the document refuses (the reason goes to standard error)
// and 2 when ID names no container.
// Every ID must be a container Id, a number; anything else (an empty one too) is a bad argument,
// and so is a file name (FILE, IN or OUT) that is empty or starts with "-": that is an option, or a
// mistake, never the name of a file to read or write.
// With --help or -h it prints this usage to standard output and ends with 0.
// Every command first names the damaged geometry of the file on standard error, one line a
// container, as the window's open does (FindGeometryDamage).
// Exit status: 0 when nothing went wrong, 1 when anything reported an error on standard error
// though the command ran: the load (the message, with the file and the reason on a second line;
// what was loaded is still printed), bytes kept after the last container (the message names the
// file and says how many and where; --resave writes them back), damaged geometry, the walk's
// errors under --tree, damage the build met, a message of the command itself, or memory that ran
// out part-way (the message says so); 2 for bad arguments, an unreadable file or one that is not a
// container file (the message names it).
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <new>
#include <streambuf>
#include <string>

#include "animation/AnimationState.h"
#include "document/Errors.h"
#include "document/Format.h"
#include "document/UiLinks.h"
#include "document/ZypLib.h"
#include "exchange/TgaFile.h"
#include "models/ModelCommands.h"
#include "scene/GeometryDamage.h"
#include "scene/MeshDump.h"
#include "scenebuild/BuildMesh.h"
#include "schema/ExportMerge.h"
#include "schema/SchemaWalk.h"
#include "sound/fsblib.h"
#include "sound/soblib.h"

using namespace dravik;

namespace {

// Standard output in large blocks: a listing or a tree is millions of short lines, each of which
// would otherwise be a trip through the C library's stream.
class TOutputBuffer : public std::streambuf {
 public:
  TOutputBuffer() : block_(std::make_unique_for_overwrite<char[]>(kBlockBytes)) {
    setp(block_.get(), block_.get() + kBlockBytes);
  }
  ~TOutputBuffer() override { Flush(); }
  TOutputBuffer(const TOutputBuffer&) = delete;
  TOutputBuffer& operator=(const TOutputBuffer&) = delete;

 protected:
  int_type overflow(int_type c) override {
    if (!Flush()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return Flush() ? 0 : -1; }

 private:
  static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

  bool Flush() {
    const char* from = pbase();
    while (from < pptr()) {
      const ssize_t n = ::write(STDOUT_FILENO, from, static_cast<std::size_t>(pptr() - from));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      from += n;
    }
    const bool written = from == pptr();
    setp(block_.get(), block_.get() + kBlockBytes);
    return written;
  }

  std::unique_ptr<char[]> block_;
};

// Messages go to standard error; any that is not mere information makes the command end with 1.
class StderrLinks : public TUiLinks {
 public:
  void ShowMessage(const std::string& text, const std::string& caption) override {
    std::cerr << text << "\n";
    if (caption != kCaptionInformation) Reported = true;
  }
  bool Reported = false;
};

// The walk's errors as the window shows them, each naming the file on the line under its first.
void PrintWalkErrors(const TClassTree& tree, const std::string& file) {
  const std::string in = Format("In \"%s\"", {FileNameOnly(file)});
  for (const TWalkError& e : tree.Errors)
    std::cerr << WithReason(e.Message, e.Reason.empty() ? in + "." : in + ": " + e.Reason) << "\n";
}

void PrintUsage(std::ostream& out) {
  out << "usage: zypdump [--edition Q3D|QUT|QB|Q4|QP|QC|QS|QGC] [--resave OUT] [--tree] FILE\n"
         "       zypdump --bank FILE\n"
         "       zypdump [--edition ...] --image ID OUT FILE\n"
         "       zypdump [--edition ...] --export ID OUT [--q3d] FILE\n"
         "       zypdump [--edition ...] --delete ID [--resave OUT] [--tree] FILE\n"
         "       zypdump [--edition ...] --mesh ID FILE\n"
         "       zypdump [--edition ...] --export-zyp3d|--export-3ds ID OUT FILE\n"
         "       zypdump [--edition ...] --import-zyp3d|--import-3ds ID IN [--resave OUT] "
         "FILE\n"
         "       zypdump --help\n";
}

int Usage() {
  PrintUsage(std::cerr);
  return 2;
}

// A file argument names a file: an empty one must not read as "not given", and one that starts
// with "-" is an option given where the name was due.
bool TakeFile(const std::string& option, const std::string& name, std::string& into) {
  if (name.empty() || name[0] == '-') {
    std::cerr << "zypdump: " << option << " needs a file name, not \"" << name << "\"\n";
    return false;
  }
  into = name;
  return true;
}

// An Id argument is a container Id: decimal digits. An empty one must not read as "not given".
bool TakeId(const std::string& option, const std::string& id, std::string& into) {
  const bool digits = !id.empty() && std::all_of(id.begin(), id.end(), [](unsigned char c) {
    return std::isdigit(c) != 0;
  });
  if (!digits) {
    std::cerr << "zypdump: " << option << " needs a container Id (a number), not \"" << id
              << "\"\n";
    return false;
  }
  into = id;
  return true;
}

int DumpBank(const std::string& file, TUiLinks& ui) {
  std::string extension = std::filesystem::path(file).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  TClassTree tree;
  bool complete;
  try {
    if (extension == ".sob") {
      TSOBFile reader;
      complete = reader.LoadFromFile(file, tree, ui);
    } else {
      TFSBFile reader;
      complete = reader.LoadFromFile(file, tree, ui);
    }
  } catch (const std::exception& e) {
    std::cerr << ErrorReason(e) << "\n";
    return 2;
  }
  DumpExpandedTree(tree, std::cout);
  return complete ? 0 : 1;
}

// Exit status: 0 when written, 1 when the export refused (its message goes to standard error),
// 2 when ID names no image container.
int ExportImage(const TZyp& doc, const std::string& id, const std::string& out) {
  std::int32_t slot = 0;
  const auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), slot);
  const TContainer* image = nullptr;
  if (ec == std::errc() && end == id.data() + id.size() && slot > 0 &&
      slot < doc.Containers.Count())
    image = doc.Containers[slot];
  if (!image || image->Type != XTypes::XImage) {
    std::cerr << "no image container " << id << "\n";
    return 2;
  }
  const TImageExport result = SaveImageTGA(*image, doc.GetEdition(), out);
  if (!result.Saved) {
    std::cerr << result.Message.Text << "\n";
    return 1;
  }
  return 0;
}

// The container a command-line Id names; null when it names none.
TContainer* ContainerById(const TZyp& doc, const std::string& id) {
  std::int32_t slot = 0;
  const auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), slot);
  if (ec != std::errc() || end != id.data() + id.size() || slot <= 0 ||
      slot >= doc.Containers.Count())
    return nullptr;
  return doc.Containers[slot];
}

void PrintRefusal(const TEditResult& result) {
  std::cerr << result.Error << "\n";
  for (const std::string& message : result.WalkErrors) std::cerr << message << "\n";
}

int ExportTo(TZyp& doc, const std::string& id, const std::string& out, bool forQ3D) {
  TContainer* container = ContainerById(doc, id);
  if (!container) {
    std::cerr << "no container " << id << "\n";
    return 2;
  }
  const TExportResult result = ExportContainer(doc, container, forQ3D);
  if (!result.Done()) {
    PrintRefusal(result);
    return 1;
  }
  try {
    result.Document->SaveToFile(out);
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}

const char* TexelFormatName(TTexelFormat format) {
  switch (format) {
    case TTexelFormat::Rgb8: return "RGB8";
    case TTexelFormat::Rgba8: return "RGBA8";
    case TTexelFormat::Dxt1: return "DXT1";
    case TTexelFormat::Dxt3: return "DXT3";
    case TTexelFormat::Dxt5: return "DXT5";
  }
  return "?";
}

int DumpMesh(TZyp& doc, const std::string& id) {
  TContainer* container = ContainerById(doc, id);
  if (!container) {
    std::cerr << "no container " << id << "\n";
    return 2;
  }
  TClassTree classTree;
  BuildClassTree(doc, doc.Root, classTree);
  TSceneRoot root(&doc.Containers);
  TTextureUploads textures;
  TWindowlessMeshHost host(container);
  TAnimationState animation;
  const TMeshBuild build = BuildMesh(doc, root, host, textures, *container, &animation);
  if (const TMesh* mesh = root.Mesh()) std::cout << DumpMeshTree(*mesh);
  std::cout << Format(
      "flags image=%d mesh=%d anim=%d\n",
      {build.ImageShown ? 1 : 0, build.MeshShown ? 1 : 0, build.AnimPresent ? 1 : 0});
  if (!host.ClipNames.empty()) {
    std::cout << "clips";
    for (const std::string& name : host.ClipNames) std::cout << " \"" << name << "\"";
    std::cout << "\n";
  }
  if (host.CurrentImage) std::cout << Format("current image %d\n", {host.CurrentImage->Id});
  for (const std::string& damage : host.Damage) std::cout << "damage: " << damage << "\n";
  for (const TTextureUpload& t : textures.Pending())
    std::cout << Format("texture %d %s %dx%d levels=%d %s\n",
                        {t.Name, TexelFormatName(t.Format), t.Width(), t.Height(), t.Levels.size(),
                         t.Clamp ? "clamp" : "repeat"});
  if (!build.Error.empty()) {
    std::cout << Format("error: %s: %s\n", {build.ErrorClass, build.Error});
    return 1;
  }
  return host.Damage.empty() ? 0 : 1;
}

// The model exchange on the scene of container ID. Exit status as for the other commands.
int ExchangeModel(TZyp& doc, const std::string& option, const std::string& id,
                  const std::string& path, TUiLinks& links) {
  TContainer* container = ContainerById(doc, id);
  if (!container) {
    std::cerr << "no container " << id << "\n";
    return 2;
  }
  TClassTree classTree;
  BuildClassTree(doc, doc.Root, classTree);
  if (option == "--import-zyp3d") {
    auto import = PrepareZyp3DImport(*container, &doc.Containers, path, links);
    if (!import) return 1;
    if (!import->Comparison.Equal) {
      std::cerr << "the model's tree differs from the container's\n";
      return 1;
    }
    return WriteBackZyp3D(doc, import->Model.Labels, import->OutTree, import->Folder, {}, links)
                   .Done()
               ? 0
               : 1;
  }
  const TAskYesNo yes = [](const std::string&, const std::string&) { return true; };
  // The write-back goes into the container itself: a model that cannot be shown can be repaired.
  if (option == "--import-3ds") return Import3ds(doc, *container, path, yes, links).Done() ? 0 : 1;
  TSceneRoot root(&doc.Containers);
  TTextureUploads textures;
  TWindowlessMeshHost host(container);
  const TMeshBuild build = BuildMesh(doc, root, host, textures, *container);
  for (const std::string& damage : host.Damage) std::cerr << damage << "\n";
  // A build that a reader's error ended holds part of the model: the window offers no export of
  // it either.
  if (!build.Error.empty()) {
    std::cerr << build.Error << "\n";
    return 1;
  }
  if (!root.Mesh()) {
    std::cerr << NoModelToExport(*container) << "\n";
    return 1;
  }
  const bool written = option == "--export-zyp3d" ? SaveZyp3D(*root.Mesh(), doc, path, links).Saved
                                                  : Export3ds(*root.Mesh(), doc, path, links);
  // The file holds what the build gave; the damage it reported ends the command with 1.
  return written && host.Damage.empty() ? 0 : 1;
}

void Print(const TZyp& doc) {
  // One line buffer for the whole listing.
  std::string line;
  const auto put = [&line](std::string_view pattern, std::initializer_list<FmtArg> args) {
    line.clear();
    AppendFormat(line, pattern, args);
    std::cout.write(line.data(), static_cast<std::streamsize>(line.size()));
  };
  put("header types=%d containers=%d root=%d strings=%d\n",
      {doc.Header.TypeCount(), doc.Header.ContainerCount(), doc.Header.RootIndex(),
       doc.Strings.size()});
  for (std::size_t i = 0; i < doc.Types.size(); ++i) {
    const auto& rec = doc.Types[i];
    put("type %d \"%s\" count=%d xtype=%d\n",
        {i, rec.Name(), rec.Count(), static_cast<int>(XTypeFromName(rec.Name()))});
  }
  for (std::size_t i = 1; i < doc.Strings.size(); ++i)
    put("string %d \"%s\"\n", {i, doc.Strings[i]});
  for (std::int32_t slot = 1; slot < doc.Containers.Count(); ++slot) {
    const TContainer* c = doc.Containers[slot];
    if (!c) {
      put("container %d empty\n", {slot});
      continue;
    }
    put("container %d %s size=%d tag=%d name=\"%s\"\n",
        {c->Id, XTypeName(c->Type), c->Size(), c->HasTag ? 1 : 0, c->Name.Text()});
  }
}

// The command; main ends it with a message when memory runs out.
int Run(int argc, char** argv) {
  Edition edition = Edition::Q3D;
  std::string resave, file, bank, imageId, imageOut, exportId, exportOut, deleteId, meshId;
  std::string modelOption, modelId, modelPath;
  bool tree = false, forQ3D = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      PrintUsage(std::cout);
      return 0;
    }
    if (arg == "--edition" && i + 1 < argc) {
      if (!ParseEdition(argv[++i], edition)) return Usage();
    } else if (arg == "--resave" && i + 1 < argc) {
      if (!TakeFile(arg, argv[++i], resave)) return 2;
    } else if (arg == "--tree") {
      tree = true;
    } else if (arg == "--bank" && i + 1 < argc) {
      if (!TakeFile(arg, argv[++i], bank)) return 2;
    } else if (arg == "--image" && i + 2 < argc) {
      if (!TakeId(arg, argv[++i], imageId) || !TakeFile(arg, argv[++i], imageOut)) return 2;
    } else if (arg == "--export" && i + 2 < argc) {
      if (!TakeId(arg, argv[++i], exportId) || !TakeFile(arg, argv[++i], exportOut)) return 2;
    } else if (arg == "--mesh" && i + 1 < argc) {
      if (!TakeId(arg, argv[++i], meshId)) return 2;
    } else if ((arg == "--export-zyp3d" || arg == "--export-3ds" || arg == "--import-zyp3d" ||
                arg == "--import-3ds") &&
               i + 2 < argc && modelOption.empty()) {
      modelOption = arg;
      if (!TakeId(arg, argv[++i], modelId) || !TakeFile(arg, argv[++i], modelPath)) return 2;
    } else if (arg == "--q3d") {
      forQ3D = true;
    } else if (arg == "--delete" && i + 1 < argc) {
      if (!TakeId(arg, argv[++i], deleteId)) return 2;
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage();
    } else if (file.empty()) {
      file = arg;
    } else {
      return Usage();
    }
  }
  if (!bank.empty() && (!file.empty() || tree || !resave.empty())) return Usage();
  if (!imageId.empty() && (tree || !resave.empty() || !bank.empty())) return Usage();
  const bool editing = !exportId.empty() || !deleteId.empty();
  if (editing && (!bank.empty() || !imageId.empty())) return Usage();
  if (!exportId.empty() && (tree || !resave.empty() || !deleteId.empty())) return Usage();
  if (forQ3D && exportId.empty()) return Usage();
  if (!meshId.empty() && (tree || !resave.empty() || !bank.empty() || !imageId.empty() || editing))
    return Usage();

  if (!modelOption.empty() &&
      (tree || !bank.empty() || !imageId.empty() || editing || !meshId.empty() ||
       (!resave.empty() && modelOption.rfind("--import", 0) != 0)))
    return Usage();

  StderrLinks links;
  if (!bank.empty()) return DumpBank(bank, links);
  if (file.empty()) return Usage();
  TZyp doc;
  std::string caption;
  try {
    // A load that stops at damage, and bytes kept after the last container, are told through
    // `links` as an error and a warning: either ends the command with 1 (status below).
    doc.LoadZypFileName(file, edition, caption, false, links);
  } catch (const std::exception& e) {
    std::cerr << ErrorReason(e) << "\n";
    return 2;
  }
  bool clean = true;
  // Damaged geometry is named as the window's open names it.
  for (const std::string& damage : FindGeometryDamage(doc)) {
    std::cerr << damage << "\n";
    clean = false;
  }
  // A command that succeeded ends with 1 all the same when anything on the way reported an error.
  const auto status = [&clean, &links](int command) {
    return command == 0 && (!clean || links.Reported) ? 1 : command;
  };
  if (!imageId.empty()) return status(ExportImage(doc, imageId, imageOut));
  if (!exportId.empty()) return status(ExportTo(doc, exportId, exportOut, forQ3D));
  if (!modelOption.empty()) {
    const int exchanged = ExchangeModel(doc, modelOption, modelId, modelPath, links);
    if (exchanged != 0 || modelOption.rfind("--export", 0) == 0) return status(exchanged);
  }
  if (!meshId.empty()) return status(DumpMesh(doc, meshId));
  if (!deleteId.empty()) {
    TContainer* container = ContainerById(doc, deleteId);
    if (!container) {
      std::cerr << "no container " << deleteId << "\n";
      return 2;
    }
    const TEditResult result = DeleteContainer(doc, container);
    if (!result.Done()) {
      PrintRefusal(result);
      return 1;
    }
  }
  if (tree) {
    TClassTree classTree;
    StreamClassTree(doc, doc.Root, classTree, std::cout);
    PrintWalkErrors(classTree, file);
    if (!classTree.Errors.empty()) clean = false;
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
  return status(0);
}

}  // namespace

int main(int argc, char** argv) {
  // Everything printed goes through one buffer, written out before any end of the command.
  TOutputBuffer output;
  struct TRestore {
    std::streambuf* standard;
    ~TRestore() {
      std::cout.flush();
      std::cout.rdbuf(standard);
    }
  } restore{std::cout.rdbuf(&output)};
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    // Whatever was printed stands; the rest of the command is not done.
    std::cout.flush();
    std::cerr << "zypdump: out of memory; the command was stopped\n";
    return 1;
  }
}
