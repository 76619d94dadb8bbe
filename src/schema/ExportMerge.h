// Export, import, merge, delete and resources: the operations that move containers between
// documents or take them out, renumber the list and rewrite every container and string reference
// through the schema walk in remap mode.
//
// Each operation checks what it is given first and then works on a working copy of the document;
// only when the copy has been walked without an error and keeps every rule of a saved document
// (CheckDocumentConsistency) is it taken over. Otherwise the document is left exactly as it was
// and the result says why, with the walk's messages when the walk failed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/CntrSet.h"
#include "document/ZypLib.h"
#include "document/ZypRemap.h"
#include "schema/SchemaWalk.h"

namespace dravik {

struct TEditResult {
  std::string Error;                    // empty when the operation was done
  std::vector<std::string> WalkErrors;  // the walk's messages behind a refusal, in the order met
  bool Done() const { return Error.empty(); }
};

struct TExportResult : TEditResult {
  // The exported document; its Root is the copy of the exported container.
  std::unique_ptr<TZyp> Document;
};

// Gives an export document its list order, numbers and type table: the copied list (the export
// root first) is sorted by Id, gets the placeholder in slot 0 and its slots as Ids (the old Id kept
// as OldId); the root and the counts go into the header; each run of one type gets a copy of the
// source's record of that type. False (the export document half prepared) when the source has no
// record for a copied container's type.
bool PrepareExport(const TZyp& source, TZyp& exported);

// Exports a container and everything it reaches as a new document whose string table holds exactly
// the strings those containers use, in the order the walk meets them. `cutMode` drops the fields
// edition Q3D lacks. The source document is not changed.
TExportResult ExportContainer(TZyp& source, TContainer* container, bool cutMode,
                              const TWalkOptions& options = {});

// Appends every container of another document (each after the run of its type, or at the end with
// a new type record) and rewrites their references and strings for this document. The appended
// containers are referenced by nothing.
TEditResult AppendDocument(TZyp& doc, const TZyp& other, const TWalkOptions& options = {});

// Loads the document an import or a merge takes its containers from, as the edition of the
// document it goes into, without progress display. Refused when the file cannot be read, its load
// reported an error or stopped early, or it has no root; the loader's own message has gone to `ui`
// by then.
TEditResult LoadOtherDocument(const std::string& fileName, const TEdition& edition, TZyp& other,
                              TUiLinks& ui);

// Merges another document. Insert form (`insert`, with the handle of the reference list holding
// the selected container): the other root is referenced from that list just before the selected
// container's reference. Replace form (no handle needed): the other root takes the selected
// container's place in every reference to it, and what only the selected container reached is
// dropped. InsertedId then names the merged root. The root itself cannot be replaced.
TEditResult MergeDocument(TZyp& doc, const TZyp& other, TContainer* selected, TCntrSet* list,
                          bool insert, const TWalkOptions& options = {});

// Merges another document as a new entry of a graph set, named "xgraphset data", just before the
// entry of `entry` (the graph set's handle is `graph`). InsertedId then names the merged root.
TEditResult MergeIntoGraph(TZyp& doc, const TZyp& other, TContainer* entry, TCntrSet* graph,
                           const TWalkOptions& options = {});

// Adds a new resource container of a kind (0 to 7) with a name to a data bank: appended to the
// bank's list of that kind; InsertedId then names it.
TEditResult AddResource(TZyp& doc, TContainer* bank, int kind, const std::string& name,
                        const TWalkOptions& options = {});

// Repairs a data bank whose string resources ended up in its last list: that list takes the place
// of the third, the lists of kinds 3 to 6 follow unchanged and the last list becomes empty.
TEditResult FixXString(TZyp& doc, TContainer* bank);

// Deletes a container. With the handle of the reference list (or, with `graphEntry`, of the graph
// set) it was chosen in, that reference (entry) is removed and the container is dropped with what
// it reaches, except what the root still reaches another way. Without a handle the container is
// dropped with what only it reaches and every reference to it becomes 0. The root cannot be
// deleted.
TEditResult DeleteContainer(TZyp& doc, TContainer* container, TCntrSet* handle = nullptr,
                            bool graphEntry = false, const TWalkOptions& options = {});

}  // namespace dravik
