#include "models/ModelCommands.h"

#include <filesystem>

#include "document/FileBytes.h"
#include "document/Format.h"
#include "document/UiLinks.h"
#include "document/ZypLib.h"

namespace dravik {

std::string Zyp3DExportBaseName(const TMesh& root) { return root.Name; }

std::string Export3dsBaseName(const TMesh& root) { return root.Name.empty() ? root.Kind : root.Name; }

std::optional<TZyp3DImport> PrepareZyp3DImport(TContainer& selected, TContainers* containers,
                                               const std::string& fileName, TUiLinks& ui) {
  std::vector<std::uint8_t> file;
  try {
    file = ReadFileBytes(fileName);
  } catch (const EFileError&) {
    ui.ShowMessage(Format("Can not open %s!!!", {fileName}), kCaptionError);
    return std::nullopt;
  }
  TZyp3DImport import;
  import.Model = LoadZyp3D(file, containers);
  if (!import.Model.Ok()) {
    ui.ShowMessage(import.Model.Error, kCaptionError);
    return std::nullopt;
  }
  import.OutTree = BuildMeshStructTree(selected);
  import.Comparison = CompareTrees(import.Model.Labels, import.OutTree);
  import.Folder = std::filesystem::path(fileName).parent_path().string();
  return import;
}

TEditResult ImportVertexColors(TZyp& doc, const TMesh& shownRoot, const std::string& fileName,
                               TUiLinks& ui, int* written) {
  TEditResult result;
  const auto fail = [&](const std::string& why) {
    result.Error = why;
    ui.ShowMessage(why, kCaptionError);
    return result;
  };
  std::vector<std::uint8_t> file;
  try {
    file = ReadFileBytes(fileName);
  } catch (const EFileError&) {
    return fail(Format("Can not open %s!!!", {fileName}));
  }
  TMesh scratch(&doc.Containers);
  TStagedEdits edits(doc);
  int stored = 0;
  try {
    LoadVertexColors(scratch, file);
    stored = ApplyVertexColors(edits, shownRoot, scratch);
  } catch (const ERefused& e) {
    return fail(Format("Can not import the vertex colours of %s: %s", {fileName, e.what()}));
  }
  edits.Commit();
  if (written) *written = stored;
  return result;
}

}  // namespace dravik
