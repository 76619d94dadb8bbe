// zypdump: loads a container file as the window does and prints what the document holds, one
// line per type, string and container. A test and debugging tool; the usage it prints on --help
// (kUsage below) is what it promises, exit statuses included.
//
// Every command but --bank first names the damage the open finds (a load that stopped early,
// bytes kept after the last container, a root that names no container, damaged geometry), each on
// standard error, as the window's open does. Whatever goes to standard error goes there once and
// ends a command that did its work with status 3, so that a script can tell a clean run (0) from
// one that wrote its OUT all the same (3), one that wrote nothing (1) and a call that was wrong
// (2).
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <new>
#include <streambuf>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <vector>

#include "document/Sanitizer.h"
#if DRAVIK_ASAN
#include <sanitizer/lsan_interface.h>
#endif

#include "PiecesInOrder.h"
#include "animation/AnimationState.h"
#include "document/Errors.h"
#include "document/Format.h"
#include "document/Processors.h"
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

constexpr const char* kUsage =
    "usage: zypdump [--edition Q3D|QUT|QB|Q4|QP|QC|QS|QGC] [--resave OUT] [--tree] [--] FILE\n"
    "       zypdump --bank FILE\n"
    "       zypdump [--edition ...] --image ID OUT FILE\n"
    "       zypdump [--edition ...] --export ID OUT [--q3d] FILE\n"
    "       zypdump [--edition ...] --delete ID [--resave OUT] [--tree] FILE\n"
    "       zypdump [--edition ...] --mesh ID FILE\n"
    "       zypdump [--edition ...] --export-zyp3d|--export-3ds ID OUT FILE\n"
    "       zypdump [--edition ...] --import-zyp3d|--import-3ds ID IN [--resave OUT] FILE\n"
    "       zypdump --help\n"
    "\n"
    "Without a command it lists the header, the type table, the string table and every container\n"
    "of FILE, read as the edition given (Q3D without one). ID is a container Id, a number; FILE,\n"
    "IN and OUT are names that do not start with \"-\" (after -- FILE may).\n"
    "  --resave OUT    writes the document to OUT, under exactly that name; a folder, a named\n"
    "                  pipe, a device or a socket is refused. Nothing is listed then: only what\n"
    "                  the load, the command and the save report.\n"
    "  --tree          prints the class tree of the root instead, one node a line.\n"
    "  --bank          prints the tree of a sound bank: a .sob collection (its .sab beside it) by\n"
    "                  its extension, any other file as an FSB bank.\n"
    "  --image         writes the picture of image container ID to OUT as a TGA file.\n"
    "  --export        writes container ID and everything it reaches to OUT as a container\n"
    "                  file; with --q3d without the fields edition Q3D lacks.\n"
    "  --delete        deletes container ID (references to it become 0, what only it reached\n"
    "                  goes too), then lists the document.\n"
    "  --mesh          prints the scene container ID builds, one node a line (KIND \"Name\" #Id\n"
    "                  v=VERTICES f=FACES tex=TEXTURE box=...), then its flags, clips, current\n"
    "                  image and the textures queued for upload.\n"
    "  --export-zyp3d, --export-3ds\n"
    "                  write the model of container ID to OUT, textures beside it.\n"
    "  --import-zyp3d  writes model file IN into container ID when their trees are equal,\n"
    "                  then lists the document.\n"
    "  --import-3ds    writes the first object of 3DS file IN into container ID, then lists the\n"
    "                  document.\n"
    "  --              ends the options: the next argument is FILE.\n"
    "Messages, errors and damage go to standard error, each naming the file.\n"
    "\n"
    "Exit status:\n"
    "  0  done, no warning or damage reported (a note may be: a file opened although its first\n"
    "     bytes are not the usual ones).\n"
    "  1  failed: the command could not do its work; nothing was written (OUT, if any, is\n"
    "     untouched).\n"
    "  2  usage error (a bad or unknown option, a missing argument, an ID that names no container\n"
    "     or a container of a kind the command cannot take), or FILE cannot be read, is no\n"
    "     container file or (with --bank) cannot be read as a bank of that kind. Nothing written.\n"
    "  3  done, and OUT written where the command writes one, but warnings or damage were\n"
    "     reported on standard error (a load that stopped early, bytes kept after the last\n"
    "     container, damaged geometry, walk errors under --tree, damage a build met, a texture an\n"
    "     import could not find, a bank read only in part).\n";

// The exit statuses of kUsage.
enum TStatus : int { kDone = 0, kFailed = 1, kUsageError = 2, kDoneWithReports = 3 };

// Standard output in large blocks: a listing or a tree is millions of short lines, each of which
// would otherwise be a trip through the C library's stream. A piece as large as a listing's piece
// goes out from where it lies.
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
  std::streamsize xsputn(const char_type* text, std::streamsize n) override {
    if (static_cast<std::size_t>(n) < kDirectBytes) return std::streambuf::xsputn(text, n);
    if (!Flush()) return 0;
    return static_cast<std::streamsize>(WriteAll(text, static_cast<std::size_t>(n)));
  }
  int sync() override { return Flush() ? 0 : -1; }

 private:
  static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
  static constexpr std::size_t kDirectBytes = std::size_t{64} << 10;

  bool Flush() {
    const std::size_t n = static_cast<std::size_t>(pptr() - pbase());
    const bool written = WriteAll(pbase(), n) == n;
    setp(block_.get(), block_.get() + kBlockBytes);
    return written;
  }
  // How many of the n bytes reached standard output.
  static std::size_t WriteAll(const char* from, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
      const ssize_t wrote = ::write(STDOUT_FILENO, from + done, n - done);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) break;
      done += static_cast<std::size_t>(wrote);
    }
    return done;
  }

  std::unique_ptr<char[]> block_;
};

// Standard error, where everything the command reports goes. Damage is named with the file it was
// found in, as the window's open names it in its box, and damage the open named is not named again
// when a build meets it.
class TReport : public TUiLinks {
 public:
  // A note (the caption "Information": a file that opens although its first bytes are not the
  // usual ones) is printed, but it is neither a warning nor damage: the command stays clean.
  void ShowMessage(const std::string& text, const std::string& caption) override {
    if (caption == kCaptionInformation) std::cerr << text << "\n";
    else Print(text);
  }
  void Print(const std::string& text) {
    std::cerr << text << "\n";
    reported_ = true;
  }
  // The file the damage below is found in.
  void SetFile(const std::string& file) { file_ = FileNameOnly(file); }
  void OpenDamage(const std::string& text) {
    openDamage_.insert(text);
    PrintDamage(text);
  }
  void BuildDamage(const std::string& text) {
    if (!openDamage_.contains(text)) PrintDamage(text);
  }
  bool Reported() const { return reported_; }

 private:
  void PrintDamage(const std::string& text) { Print(Format("\"%s\": %s", {file_, text})); }

  std::string file_;
  std::unordered_set<std::string> openDamage_;
  bool reported_ = false;
};

// The walk's errors as the window shows them, each naming the file on the line under its first.
void PrintWalkErrors(const TClassTree& tree, const std::string& file, TReport& report) {
  const std::string in = Format("In \"%s\"", {FileNameOnly(file)});
  for (const TWalkError& e : tree.Errors)
    report.Print(WithReason(e.Message, e.Reason.empty() ? in + "." : in + ": " + e.Reason));
}

// A refusal of the document, with the file it concerns on the line under it.
void PrintRefusal(const TEditResult& result, const std::string& file, TReport& report) {
  report.Print(WithReason(result.Error, Format("In \"%s\".", {FileNameOnly(file)})));
  for (const std::string& message : result.WalkErrors) report.Print(message);
}

int Usage(const std::string& why) {
  std::cerr << "zypdump: " << why << "\n" << kUsage;
  return kUsageError;
}

// What the command line asks for.
struct TArguments {
  Edition edition = Edition::Q3D;
  std::string file, resave, bank, imageId, imageOut, exportId, exportOut, deleteId, meshId;
  std::string modelOption, modelId, modelPath;
  bool tree = false, forQ3D = false, help = false;
};

// A file argument names a file: an empty one must not read as "not given", and one that starts
// with "-" is an option given where the name was due.
bool TakeFile(const std::string& option, const std::string& name, std::string& into,
              std::string& why) {
  if (name.empty() || name[0] == '-') {
    why = option + " needs a file name, not \"" + name + "\"";
    return false;
  }
  into = name;
  return true;
}

// An Id argument is a container Id: decimal digits. An empty one must not read as "not given".
bool TakeId(const std::string& option, const std::string& id, std::string& into, std::string& why) {
  const bool digits = !id.empty() && std::all_of(id.begin(), id.end(), [](unsigned char c) {
    return std::isdigit(c) != 0;
  });
  if (!digits) {
    why = option + " needs a container Id (a number), not \"" + id + "\"";
    return false;
  }
  into = id;
  return true;
}

// Reads the command line into `a`; false with `why` for a usage error.
bool ParseArguments(int argc, char** argv, TArguments& a, std::string& why) {
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!options || arg.empty() || arg[0] != '-') {
      if (!a.file.empty()) {
        why = "one FILE only: \"" + a.file + "\" and \"" + arg + "\" were given";
        return false;
      }
      a.file = arg;
      continue;
    }
    if (arg == "--") {
      options = false;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      a.help = true;
      return true;
    }
    // The values an option takes follow it.
    const auto values = [&](int count, const char* what) {
      if (i + count < argc) return true;
      why = arg + " needs " + what;
      return false;
    };
    const auto next = [&] { return std::string(argv[++i]); };
    if (arg == "--tree") {
      a.tree = true;
    } else if (arg == "--q3d") {
      a.forQ3D = true;
    } else if (arg == "--edition") {
      if (!values(1, "an edition")) return false;
      const std::string code = next();
      if (!ParseEdition(code, a.edition)) {
        why = "--edition needs one of Q3D, QUT, QB, Q4, QP, QC, QS and QGC, not \"" + code + "\"";
        return false;
      }
    } else if (arg == "--resave") {
      if (!values(1, "OUT") || !TakeFile(arg, next(), a.resave, why)) return false;
    } else if (arg == "--bank") {
      if (!values(1, "FILE") || !TakeFile(arg, next(), a.bank, why)) return false;
    } else if (arg == "--image") {
      if (!values(2, "ID and OUT") || !TakeId(arg, next(), a.imageId, why) ||
          !TakeFile(arg, next(), a.imageOut, why))
        return false;
    } else if (arg == "--export") {
      if (!values(2, "ID and OUT") || !TakeId(arg, next(), a.exportId, why) ||
          !TakeFile(arg, next(), a.exportOut, why))
        return false;
    } else if (arg == "--mesh") {
      if (!values(1, "ID") || !TakeId(arg, next(), a.meshId, why)) return false;
    } else if (arg == "--delete") {
      if (!values(1, "ID") || !TakeId(arg, next(), a.deleteId, why)) return false;
    } else if (arg == "--export-zyp3d" || arg == "--export-3ds" || arg == "--import-zyp3d" ||
               arg == "--import-3ds") {
      if (!a.modelOption.empty()) {
        why = "one model exchange only: " + a.modelOption + " and " + arg + " were given";
        return false;
      }
      a.modelOption = arg;
      const char* what = arg.rfind("--import", 0) == 0 ? "ID and IN" : "ID and OUT";
      if (!values(2, what) || !TakeId(arg, next(), a.modelId, why) ||
          !TakeFile(arg, next(), a.modelPath, why))
        return false;
    } else {
      why = "unknown option \"" + arg + "\"";
      return false;
    }
  }
  return true;
}

// Options that cannot go together; "" when they can.
std::string Conflict(const TArguments& a) {
  const bool editing = !a.exportId.empty() || !a.deleteId.empty();
  const bool importing = a.modelOption.rfind("--import", 0) == 0;
  if (!a.bank.empty() && (!a.file.empty() || a.tree || !a.resave.empty() || !a.imageId.empty() ||
                          editing || !a.meshId.empty() || !a.modelOption.empty()))
    return "--bank goes with no other option and no FILE";
  if (!a.imageId.empty() && (a.tree || !a.resave.empty() || editing))
    return "--image goes with no other command, --tree or --resave";
  if (!a.exportId.empty() && (a.tree || !a.resave.empty() || !a.deleteId.empty()))
    return "--export goes with no other command, --tree or --resave";
  if (a.forQ3D && a.exportId.empty()) return "--q3d goes with --export alone";
  if (!a.meshId.empty() && (a.tree || !a.resave.empty() || !a.imageId.empty() || editing))
    return "--mesh goes with no other command, --tree or --resave";
  if (!a.modelOption.empty() && (a.tree || !a.imageId.empty() || editing || !a.meshId.empty() ||
                                 (!a.resave.empty() && !importing)))
    return a.modelOption + " goes with no other command or --tree" +
           (importing ? "" : ", nor with --resave");
  if (a.bank.empty() && a.file.empty()) return "FILE is missing";
  return {};
}

// The one answer to an ID a command cannot take: the file, the command, what it needs and the
// container the ID names, or that there is none.
class TWrongContainer {
 public:
  TWrongContainer(const std::string& file, const std::string& option, const char* needs)
      : file_(FileNameOnly(file)), option_(option), needs_(needs) {}
  int None(const std::string& id) const { return Say("there is no container " + id); }
  // `is` says how the container falls short: "is not one" of a kind, "makes none" of a build.
  int NotOne(const TContainer& c, const char* is = "is not one") const {
    return Say(ContainerCaption(c) + " " + is);
  }

 private:
  int Say(const std::string& what) const {
    std::cerr << Format("\"%s\": %s needs %s; %s", {file_, option_, needs_, what}) << "\n";
    return kUsageError;
  }
  std::string file_, option_;
  const char* needs_;
};

// The container a command-line Id names; null when it names none.
TContainer* ContainerById(const TZyp& doc, const std::string& id) {
  std::int32_t slot = 0;
  const auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), slot);
  if (ec != std::errc() || end != id.data() + id.size() || slot <= 0 ||
      slot >= doc.Containers.Count())
    return nullptr;
  return doc.Containers[slot];
}

// A build that stopped at an error, naming the file and the container whose scene it was.
void PrintBuildError(const TMeshBuild& build, const TContainer& container, const std::string& file,
                     TReport& report) {
  report.Print(
      WithReason(Format("Error \"%s\" while building the scene of %s in \"%s\"",
                        {build.ErrorClass, ContainerCaption(container), FileNameOnly(file)}),
                 build.Error));
}

// Writes a document read from `file` to `out`. A write that fails names `out`; a document the
// writer refuses (one that was read only in part) is named by the file it came from.
int Save(const TZyp& doc, const std::string& file, const std::string& out, TReport& report) {
  try {
    doc.SaveToPath(out);
  } catch (const ERangeError& e) {
    report.Print(WithReason(e.what(), Format("In \"%s\".", {FileNameOnly(file)})));
    return kFailed;
  } catch (const std::exception& e) {
    report.Print(ErrorReason(e));
    return kFailed;
  }
  return kDone;
}

int DumpBank(const std::string& file, TReport& report) {
  std::string extension = std::filesystem::path(file).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool collection = extension == ".sob";
  TClassTree tree;
  // A bank read in part has said so (a reader's false always comes with its message), which
  // makes the status 3.
  try {
    if (collection) {
      TSOBFile reader;
      reader.LoadFromFile(file, tree, report);
    } else {
      TFSBFile reader;
      reader.LoadFromFile(file, tree, report);
    }
  } catch (const std::exception& e) {
    std::cerr << ErrorReason(e) << "\n";
    return kUsageError;
  }
  DumpExpandedTree(tree, std::cout);
  return kDone;
}

int ExportImage(const TZyp& doc, const std::string& file, const std::string& id,
                const std::string& out, TReport& report) {
  const TWrongContainer wrong(file, "--image", "an XImage");
  const TContainer* image = ContainerById(doc, id);
  if (!image) return wrong.None(id);
  if (image->Type != XTypes::XImage) return wrong.NotOne(*image);
  const TImageExport result = SaveImageTGA(*image, doc.GetEdition(), out);
  if (!result.Saved) {
    report.Print(WithReason(result.Message.Text, Format("In \"%s\".", {FileNameOnly(file)})));
    return kFailed;
  }
  return kDone;
}

int ExportTo(TZyp& doc, const std::string& file, const std::string& id, const std::string& out,
             bool forQ3D, TReport& report) {
  TContainer* container = ContainerById(doc, id);
  if (!container) return TWrongContainer(file, "--export", "a container").None(id);
  const TExportResult result = ExportContainer(doc, container, forQ3D);
  if (!result.Done()) {
    PrintRefusal(result, file, report);
    return kFailed;
  }
  return Save(*result.Document, file, out, report);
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

int DumpMesh(TZyp& doc, const std::string& file, const std::string& id, TReport& report) {
  const TWrongContainer wrong(file, "--mesh", "a container that makes a model or an image");
  TContainer* container = ContainerById(doc, id);
  if (!container) return wrong.None(id);
  TClassTree classTree;
  BuildClassTree(doc, doc.Root, classTree);
  TSceneRoot root(&doc.Containers);
  TTextureUploads textures;
  TWindowlessMeshHost host(container);
  TAnimationState animation;
  const TMeshBuild build = BuildMesh(doc, root, host, textures, *container, &animation);
  const TMesh* mesh = root.Mesh();
  if (!mesh && !build.ImageShown) {
    if (!build.Failed) return wrong.NotOne(*container, "makes neither");
    PrintBuildError(build, *container, file, report);
    return kFailed;
  }
  if (mesh) std::cout << DumpMeshTree(*mesh);
  std::cout << Format(
      "flags image=%d mesh=%d anim=%d\n",
      {build.ImageShown ? 1 : 0, build.MeshShown ? 1 : 0, build.AnimPresent ? 1 : 0});
  if (!host.ClipNames.empty()) {
    std::cout << "clips";
    for (const std::string& name : host.ClipNames) std::cout << " \"" << name << "\"";
    std::cout << "\n";
  }
  if (host.CurrentImage) std::cout << Format("current image %d\n", {host.CurrentImage->Id});
  for (const TTextureUpload& t : textures.Pending())
    std::cout << Format("texture %d %s %dx%d levels=%d %s\n",
                        {t.Name, TexelFormatName(t.Format), t.Width(), t.Height(), t.Levels.size(),
                         t.Clamp ? "clamp" : "repeat"});
  // What was built is shown; what the build met goes with the other reports.
  for (const std::string& damage : host.Damage) report.BuildDamage(damage);
  if (!build.Error.empty()) PrintBuildError(build, *container, file, report);
  return kDone;
}

// The model exchange on the scene of container ID.
int ExchangeModel(TZyp& doc, const std::string& file, const std::string& option,
                  const std::string& id, const std::string& path, TReport& report) {
  const bool import3ds = option == "--import-3ds";
  const bool importZyp3D = option == "--import-zyp3d";
  const TWrongContainer wrong(file, option,
                              import3ds     ? "an XShape or an XCollisionGeometry"
                              : importZyp3D ? "a container"
                                            : "a container that makes a model in the 3D view");
  TContainer* container = ContainerById(doc, id);
  if (!container) return wrong.None(id);
  TClassTree classTree;
  BuildClassTree(doc, doc.Root, classTree);
  // The 3DS import's own rule, told here as the other commands tell theirs (after the walk, which
  // gives the container the name the message shows).
  if (import3ds && !Takes3dsImport(container->Type)) return wrong.NotOne(*container);
  if (importZyp3D) {
    auto import = PrepareZyp3DImport(*container, &doc.Containers, path, report);
    if (!import) return kFailed;
    if (!import->Comparison.Equal) {
      report.Print(Format("The model's tree in \"%s\" differs from the container's, %s in \"%s\"",
                          {FileNameOnly(path), ContainerCaption(*container), FileNameOnly(file)}));
      return kFailed;
    }
    return WriteBackZyp3D(doc, import->Model.Labels, import->OutTree, import->Folder, {}, report)
                   .Done()
               ? kDone
               : kFailed;
  }
  const TAskYesNo yes = [](const std::string&, const std::string&) { return true; };
  // The write-back goes into the container itself: a model that cannot be shown can be repaired.
  if (import3ds) return Import3ds(doc, *container, path, yes, report).Done() ? kDone : kFailed;
  TSceneRoot root(&doc.Containers);
  TTextureUploads textures;
  TWindowlessMeshHost host(container);
  const TMeshBuild build = BuildMesh(doc, root, host, textures, *container);
  for (const std::string& damage : host.Damage) report.BuildDamage(damage);
  // A build that a reader's error ended holds part of the model: the window offers no export of
  // it either.
  if (!build.Error.empty()) {
    PrintBuildError(build, *container, file, report);
    return kFailed;
  }
  if (!root.Mesh()) return wrong.NotOne(*container, "makes none");
  const bool written = option == "--export-zyp3d" ? SaveZyp3D(*root.Mesh(), doc, path, report).Saved
                                                  : Export3ds(*root.Mesh(), doc, path, report);
  // The file holds what the build gave; the damage it reported makes the status 3.
  return written ? kDone : kFailed;
}

// The listing is made in pieces: the header, the type table and the string table first, then
// this many containers a piece, of about 200 KiB of text (up to 350 KiB where the names are long).
// Each buffer a piece is made in is given this much room once, so that it does not grow (and take
// fresh memory, and copy what it holds) step by step.
constexpr std::int32_t kContainersPerPiece = 2048;
constexpr std::size_t kPieceRoom = std::size_t{512} << 10;

// The header, the type table and the string table of the listing.
void AppendHead(const TZyp& doc, TTextSink& out) {
  out.AppendFormat("header types=%d containers=%d root=%d strings=%d\n",
                   {doc.Header.TypeCount(), doc.Header.ContainerCount(), doc.Header.RootIndex(),
                    doc.Strings.size()});
  for (std::size_t i = 0; i < doc.Types.size(); ++i) {
    const auto& rec = doc.Types[i];
    out.AppendFormat("type %d \"%s\" count=%d xtype=%d\n",
                     {i, rec.Name(), rec.Count(), static_cast<int>(XTypeFromName(rec.Name()))});
  }
  for (std::size_t i = 1; i < doc.Strings.size(); ++i) {
    out.Append("string ");
    out.AppendDecimal(static_cast<std::int64_t>(i));
    out.Append(" \"");
    out.Append(doc.Strings[i]);
    out.Append("\"\n");
  }
}

// The lines of the containers in slots [from, to), each name made where its line puts it.
void AppendContainers(const TZyp& doc, std::int32_t from, std::int32_t to, TTextSink& out) {
  for (std::int32_t slot = from; slot < to; ++slot) {
    const TContainer* c = doc.Containers[slot];
    if (!c) {
      out.Append("container ");
      out.AppendDecimal(slot);
      out.Append(" empty\n");
      continue;
    }
    // "container %d %s size=%d tag=%d name=\"%s\"\n"
    out.Append("container ");
    out.AppendDecimal(c->Id);
    out.Append(' ');
    out.Append(XTypeName(c->Type));
    out.Append(" size=");
    out.AppendDecimal(c->Size());
    out.Append(c->HasTag ? " tag=1 name=\"" : " tag=0 name=\"");
    c->Name.AppendTo(out);
    out.Append("\"\n");
  }
}

// The listing's pieces are made from the moment the file is read whole, while the load goes on,
// and must catch up with the load by the time its geometry is checked: with fewer threads they
// end after the check, with more they take the processors the check runs on.
constexpr unsigned kMostListingThreads = 5;
// The pieces of a listing made while the file loads and its geometry is checked, waiting for the
// check's messages to go first: about 50 MB of text, the whole listing of a file of 150 MB.
constexpr std::int64_t kMostPiecesInHand = 256;

// What a load has put in place, for a listing made while it runs. The load reports through it as
// it would to the user: its messages go on to the report, and its progress tells which containers
// stand in their slots (slots 1 to the position given, none of which changes again) once the
// tables and the list of slots are in place (the maximum given). A load tells progress only once
// its file is read whole, so a container told of can be named.
class TLoadWatch : public TUiLinks {
 public:
  explicit TLoadWatch(TUiLinks& report) : report_(report) {}
  void ShowMessage(const std::string& text, const std::string& caption) override {
    report_.ShowMessage(text, caption);
  }
  void SetProgressMax(int) override {
    Change([this] { begun_ = true; });
  }
  void SetProgressPosition(int position) override {
    loaded_.store(position, std::memory_order_release);
    // A piece waits for its last container, which ends a run of kContainersPerPiece. Progress is
    // told from the moment the file is whole, so its first position may pass several runs.
    if (const int runs = position / kContainersPerPiece; runs != toldRuns_) {
      toldRuns_ = runs;
      Change([] {});
    }
  }
  // The load has ended, whole or not: every container it made stands in its slot.
  void Ended() {
    Change([this] { ended_ = true; });
  }
  // What the load reported, the damage included, has been said: the listing may go out.
  void Reported() {
    Change([this] { reported_ = true; });
  }
  // The command ends without a listing (the file could not be loaded at all).
  void Abandon() {
    Change([this] { abandoned_ = true; });
  }

  // Waits until the load has its list of slots (or has ended); false when there is no listing.
  bool WaitForSlots() {
    return Wait([this] { return begun_ || ended_; });
  }
  // Waits until the container of `slot` is in place, or the load has ended without it.
  void WaitForContainer(std::int64_t slot) {
    if (loaded_.load(std::memory_order_acquire) >= slot) return;
    Wait([&] { return ended_ || loaded_.load(std::memory_order_acquire) >= slot; });
  }
  // Waits until the listing may reach standard output; false when there is no listing.
  bool WaitForReport() {
    return Wait([this] { return reported_; });
  }

 private:
  template <typename Set>
  void Change(Set set) {
    {
      const std::lock_guard lock(mutex_);
      set();
    }
    changed_.notify_all();
  }
  // Waits until `done` or abandoned; false when abandoned.
  template <typename Done>
  bool Wait(Done done) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return abandoned_ || done(); });
    return !abandoned_;
  }

  TUiLinks& report_;
  // Written for every container: on a line of the cache of its own.
  alignas(64) std::atomic<std::int64_t> loaded_{0};
  int toldRuns_ = 0;  // the load's own: the whole runs told so far
  alignas(64) std::mutex mutex_;
  std::condition_variable changed_;
  bool begun_ = false, ended_ = false, reported_ = false, abandoned_ = false;
};

// The listing: hundreds of thousands of lines, made in pieces by as many threads as may run side
// by side and written to standard output in order (TPiecesInOrder). With `load`, the pieces are
// made while the document loads and its geometry is checked, each once its containers are in
// place, and written once the load's reports are said.
void Print(const TZyp& doc, TLoadWatch* load = nullptr) {
  TPiecesInOrder pieces(ThreadsToUse(kMostListingThreads), kPieceRoom,
                        load ? kMostPiecesInHand : 0);
  std::int64_t containers = 0;
  const auto count = [&doc, &containers, load]() -> std::int64_t {
    if (load && !load->WaitForSlots()) return 0;
    containers = std::max(doc.Containers.Count() - 1, 0);
    return 1 + (containers + kContainersPerPiece - 1) / kContainersPerPiece;
  };
  const auto make = [&doc, &containers, load](std::int64_t piece, std::string& text) {
    TTextSink out(text);
    if (piece == 0) {
      AppendHead(doc, out);
      return;
    }
    const std::int64_t from = 1 + (piece - 1) * kContainersPerPiece;
    const std::int64_t to = std::min<std::int64_t>(from + kContainersPerPiece, 1 + containers);
    if (load) load->WaitForContainer(to - 1);
    AppendContainers(doc, static_cast<std::int32_t>(from), static_cast<std::int32_t>(to), out);
  };
  bool reported = !load;
  const auto write = [&](std::string_view text) {
    if (!reported && !load->WaitForReport()) return false;
    reported = true;
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Standard output that failed takes nothing more: the rest is not made.
    return static_cast<bool>(std::cout);
  };
  pieces.Run(count, make, write);
}

// Loads the file and lists it: the listing is made while the document loads, on threads of its
// own, and reaches standard output after everything the open reports, as a terminal shows them.
// The listing reads the document without changing it, so the check for damaged geometry runs
// while its last lines are made.
int LoadAndList(TZyp& doc, const TArguments& a, TReport& report) {
  TLoadWatch load(report);
  std::exception_ptr failure;
  std::thread lister;
  try {
    lister = std::thread([&] {
      try {
        Print(doc, &load);
      } catch (...) {
        failure = std::current_exception();
      }
    });
  } catch (const std::system_error&) {
    // No thread for it: the listing follows the load.
  }
  // Whatever ends the command, the listing's thread ends with it.
  struct TJoin {
    TLoadWatch& load;
    std::thread& lister;
    ~TJoin() {
      load.Abandon();
      if (lister.joinable()) lister.join();
    }
  } join{load, lister};
  std::string caption;
  try {
    doc.LoadZypFileName(a.file, a.edition, caption, lister.joinable(), load);
  } catch (const std::exception& e) {
    std::cerr << ErrorReason(e) << "\n";
    return kUsageError;
  }
  load.Ended();
  for (const std::string& damage : FindGeometryDamage(doc)) report.OpenDamage(damage);
  load.Reported();
  if (lister.joinable()) lister.join();
  else Print(doc);
  if (failure) std::rethrow_exception(failure);
  return kDone;
}

// The command, on the document main keeps; main ends it with a message when memory runs out.
int Run(int argc, char** argv, TZyp& doc) {
  TArguments a;
  std::string why;
  if (!ParseArguments(argc, argv, a, why)) return Usage(why);
  if (a.help) {
    std::cout << kUsage;
    return kDone;
  }
  if (const std::string conflict = Conflict(a); !conflict.empty()) return Usage(conflict);

  TReport report;
  // A command that did its work ends with 3 when anything was reported on the way.
  const auto status = [&report](int command) {
    return command == kDone && report.Reported() ? kDoneWithReports : command;
  };
  if (!a.bank.empty()) return status(DumpBank(a.bank, report));

  report.SetFile(a.file);
  // The listing alone is made while the file loads.
  const bool listingOnly = a.imageId.empty() && a.exportId.empty() && a.meshId.empty() &&
                           a.modelOption.empty() && a.deleteId.empty() && !a.tree &&
                           a.resave.empty();
  if (listingOnly) return status(LoadAndList(doc, a, report));
  std::string caption;
  try {
    // A load that stops early, bytes kept after the last container and a root that names no
    // container are told through the report.
    doc.LoadZypFileName(a.file, a.edition, caption, false, report);
  } catch (const std::exception& e) {
    std::cerr << ErrorReason(e) << "\n";
    return kUsageError;
  }
  // Damaged geometry is named as the window's open names it.
  for (const std::string& damage : FindGeometryDamage(doc)) report.OpenDamage(damage);

  if (!a.imageId.empty()) return status(ExportImage(doc, a.file, a.imageId, a.imageOut, report));
  if (!a.exportId.empty())
    return status(ExportTo(doc, a.file, a.exportId, a.exportOut, a.forQ3D, report));
  if (!a.meshId.empty()) return status(DumpMesh(doc, a.file, a.meshId, report));
  if (!a.modelOption.empty()) {
    const int exchanged = ExchangeModel(doc, a.file, a.modelOption, a.modelId, a.modelPath, report);
    if (exchanged != kDone || a.modelOption.rfind("--export", 0) == 0) return status(exchanged);
  }
  if (!a.deleteId.empty()) {
    TContainer* container = ContainerById(doc, a.deleteId);
    if (!container) return TWrongContainer(a.file, "--delete", "a container").None(a.deleteId);
    const TEditResult result = DeleteContainer(doc, container);
    if (!result.Done()) {
      PrintRefusal(result, a.file, report);
      return kFailed;
    }
  }
  if (a.tree) {
    TClassTree classTree;
    StreamClassTree(doc, doc.Root, classTree, std::cout);
    PrintWalkErrors(classTree, a.file, report);
  } else if (a.resave.empty()) {
    Print(doc);
  }
  if (!a.resave.empty() && Save(doc, a.file, a.resave, report) != kDone) return kFailed;
  return status(kDone);
}

}  // namespace

int main(int argc, char** argv) {
  // Everything printed goes through one buffer, written out before the command ends.
  TOutputBuffer output;
  std::streambuf* const standard = std::cout.rdbuf(&output);
  TZyp doc;
  int status = kFailed;
  try {
    status = Run(argc, argv, doc);
  } catch (const std::bad_alloc&) {
    // What reached standard output stands (a listing's last unwritten lines are lost with it);
    // the rest of the command is not done.
    std::cout.flush();
    std::cerr << "zypdump: out of memory; the command was stopped\n";
  }
  std::cout.flush();
  // A listing or a tree that did not reach its end (a full disk, a closed pipe) is no success.
  if (!std::cout) {
    std::cerr << "zypdump: standard output could not be written whole\n";
    status = kFailed;
  }
  std::cout.rdbuf(standard);
  std::cerr.flush();
  std::fflush(nullptr);
  // Everything is written and every file the command wrote is closed. The document is not taken
  // apart: the system takes its memory back at once, where freeing hundreds of thousands of
  // containers one by one would only keep the user waiting. A sanitized build still looks for
  // leaks first, the document counting as held.
#if DRAVIK_ASAN
  __lsan_do_leak_check();
#endif
  std::_Exit(status);
}
