/*
 * Carries out the model commands on the document: it picks the names the save dialogs propose,
 * builds the no-model message, runs the Zyp3D import up to the comparison, and does the
 * vertex-colour import. Files that cannot be read, and refused files, become messages under
 * "Error". The vertex-colour import stages its writes and commits only when the whole file was
 * read and applied.
 */
#include "models/ModelCommands.h"

#include <filesystem>

#include "document/FileBytes.h"
#include "document/Format.h"
#include "document/UiLinks.h"
#include "document/ZypLib.h"
#include "schema/SchemaWalk.h"

namespace dravik {

std::string Zyp3DExportBaseName(const TMesh& root) { return root.Name; }

std::string Export3dsBaseName(const TMesh& root) {
  // An empty name falls back to the node's kind.
  return root.Name.empty() ? root.Kind : root.Name;
}

std::string NoModelToExport(const TContainer& shown) {
  return Format("%s is not exported: it makes no model in the 3D view", {ContainerCaption(shown)});
}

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
  // The container tree first: the model file is read no further than that tree could match.
  import.OutTree = BuildMeshStructTree(selected);
  import.Model = LoadZyp3D(file, containers, CountLabels(import.OutTree));
  if (!import.Model.Ok()) {
    ui.ShowMessage(
        WithReason(import.Model.Error, Format("%s: %s", {fileName, import.Model.Reason})),
        kCaptionError);
    return std::nullopt;
  }
  import.Comparison = CompareTrees(import.Model.Labels, import.OutTree);
  import.Folder = std::filesystem::path(fileName).parent_path().string();
  return import;
}

TEditResult ImportVertexColors(TZyp& doc, const TMesh& shownRoot, const std::string& fileName,
                               TUiLinks& ui, int* written) {
  std::vector<std::uint8_t> file;
  try {
    file = ReadFileBytes(fileName);
  } catch (const EFileError&) {
    return Refusal(ui, Format("Can not open %s!!!", {fileName}));
  }
  TMesh scratch(&doc.Containers);
  TStagedEdits edits(doc);
  int stored = 0;
  // Reading and applying can both refuse; the return before Commit leaves the document unchanged
  // and written unset.
  try {
    LoadVertexColors(scratch, file);
    stored = ApplyVertexColors(edits, shownRoot, scratch);
  } catch (const ERefused& e) {
    return Refusal(ui, WithReason(kVertexColorsRefused, Format("%s: %s", {fileName, e.what()})));
  }
  edits.Commit();
  // written may be null; it is set only on success, and to 0 when no colour set was staged.
  if (written) *written = stored;
  return {};
}

}  // namespace dravik
