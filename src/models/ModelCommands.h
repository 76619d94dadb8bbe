// The model commands of the window without their widgets: the window shows the file dialogs and
// the comparison dialog, hands the chosen names here and refreshes its trees afterwards. Messages
// go through the links the window gives; the document changes only when a command succeeded.
#pragma once

#include <optional>
#include <string>

#include "exchange/TgaFile.h"
#include "models/File3ds.h"
#include "models/GeometryConversions.h"
#include "models/GeometryWriteBack.h"
#include "models/Zyp3DFile.h"

namespace dravik {

class TContainer;
class TMesh;
class TUiLinks;
class TZyp;

// The names the save dialogs propose, before the window makes them safe file names: the shown
// root node's name for "(%s).zyp3d"; its name, or its kind when the name is empty, for "%s.3ds".
std::string Zyp3DExportBaseName(const TMesh& root);
std::string Export3dsBaseName(const TMesh& root);

// What an export of the shown model says when the scene of the container shown holds no model
// (its scene building made no node, or failed before it made one): "XShape [10] \"Crate\" is not
// exported: it makes no model in the 3D view".
std::string NoModelToExport(const TContainer& shown);

// "Import Zyp3D", up to the comparison dialog: the structure tree of the selected container, the
// model file read into scratch nodes with its labelled tree (no further than that structure tree
// could match) and their comparison. None when the file cannot be read or is refused (the message,
// for a refused file "Bad format Zyp3D!!!" with the file's name and what was wrong on a second
// line, has gone to `ui` under "Error"). On the dialog's OK the window runs WriteBackZyp3D with the
// two trees and the file's folder, then enables saving.
struct TZyp3DImport {
  TZyp3DModel Model;
  TLabelForest OutTree;
  TTreeComparison Comparison;
  std::string Folder;  // the model file's folder, where its textures are looked up
};
std::optional<TZyp3DImport> PrepareZyp3DImport(TContainer& selected, TContainers* containers,
                                               const std::string& fileName, TUiLinks& ui);

// "Import Vertex Color...": reads the .vc file and stores the colours of the faces of the shown
// tree that lie on its faces into their colour sets. A file that cannot be read or is refused is
// reported under "Error" (a refused file as kVertexColorsRefused, with the file's name and what was
// wrong on a second line) and nothing changes. The number of colour sets written comes back in
// `written`.
TEditResult ImportVertexColors(TZyp& doc, const TMesh& shownRoot, const std::string& fileName,
                               TUiLinks& ui, int* written = nullptr);

}  // namespace dravik
