// The schema walk: decodes a container and everything it references into a tree of named, typed
// values, with an edit handle on every value, array and reference list.
//
// Every container type has a script: a list of steps written as C++ tables that read like the
// type's field list (labels, kinds, edition conditions, groups, skips, names, references, lists).
// One engine runs them; the few steps no other type shares are named functions. Scripts read bytes
// only through the engine, so string and container references always pass the walk's readers,
// which rewrite them in a remap walk (TWalkOptions::remap).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "document/Errors.h"
#include "document/UiLinks.h"
#include "document/ZypLib.h"
#include "document/ZypRemap.h"
#include "schema/ClassNode.h"
#include "schema/ValueKinds.h"
#include "schema/ValueNameTables.h"
#include "schema/WalkState.h"

namespace dravik {

// ---- Edition conditions ------------------------------------------------------------------------------

// A condition of an `If` step: any of the edition bits set (or, negated, none of them), or a
// predicate over the walk state for the few conditions on something else.
struct Cond {
  std::uint8_t any = 0;
  bool negate = false;
  bool (*predicate)(const TWalkState&) = nullptr;

  bool Holds(const TWalkState& st) const;
};
inline Cond operator!(Cond c) {
  c.negate = !c.negate;
  return c;
}
inline Cond Ed(std::uint8_t bits) { return Cond{bits, false, nullptr}; }
inline Cond When(bool (*predicate)(const TWalkState&)) { return Cond{0, false, predicate}; }
// Inside a field group that takes `KeepName`: the caller has named the container already.
extern const Cond KeepNameCond;

// ---- Steps ---------------------------------------------------------------------------------------

struct Step;
using Steps = std::vector<Step>;
using SpecialFn = void (*)(TWalkState&);
// Appends the bytes a special step reads in a body of zero values and empty counts, for the
// checks that every script consumes exactly what it describes.
using SynthFn = void (*)(std::vector<std::uint8_t>& body, std::uint8_t editions);

struct FieldGroup {
  const char* Name;
  const Steps& (*Body)();  // built on first use
};

enum class Op : std::uint8_t {
  ContainerNode,  // adds the container node here (else it is added before the first step)
  Field,          // one value; named: a string index naming it follows
  Array,          // count varint, then the elements
  Ref,            // ->
  List,           // label ->[] (image)
  Names,          // selects a name table
  Group,          // a shared field group
  Skip,           // passes bytes (-1 moves back one)
  VarInt,         // a varint without a node
  NameString,     // a string index naming the container
  Rename,         // the container takes the last string as its name
  RenameFromLastName,
  ParentImage,  // the node the container is shown under gets an image
  If,
  Cut,  // steps whose values are removed from the body in cut mode
  Special,
  End,  // the script ends here
};

struct Step {
  Op op = Op::End;
  const char* label = "";
  TValueKind kind = vkNone;
  bool named = false;
  int n = 0;  // skip count or image
  NameTable table;
  Cond cond;
  Steps then, otherwise;
  SpecialFn special = nullptr;
  const char* specialName = "";
  SynthFn synth = nullptr;
  const FieldGroup* group = nullptr;
  int groupParam = 0;
};

// The step builders: the notation of the scripts.
Step Field(const char* label, TValueKind kind);
Step Named(const char* label, TValueKind kind);  // the value is followed by its name
Step Array(const char* label, TValueKind kind);
Step Ref();
Step List(const char* label, TNodeImage image);
Step Names(NameTable table, int highestIndex);
Step Group(const FieldGroup& group, int param = 0);
Step Skip(int bytes);
Step VarInt();
Step NameString();
Step Rename();
Step RenameFromLastName();
Step ParentImage(TNodeImage image);
Step If(Cond cond, Steps then, Steps otherwise = {});
Step Cut(Steps steps);
Step Special(SpecialFn fn, const char* name, SynthFn synth = nullptr);
Step ContainerNode();
Step End();
#define DRAVIK_SPECIAL(fn) ::dravik::Special(fn, #fn)
#define DRAVIK_SPECIAL_SYNTH(fn, synth) ::dravik::Special(fn, #fn, synth)

// ---- Scripts ---------------------------------------------------------------------------------------

// How the container node is captioned: by ContainerCaption, by a literal followed by it, by a
// literal alone, or empty (the last two get their caption when the script renames the container).
// Its image is the type's (XTypeImage).
enum class CaptionForm : std::uint8_t { Default, Prefix, Text, None };

struct NodeForm {
  CaptionForm caption = CaptionForm::Default;
  const char* literal = "";
};
inline NodeForm CaptionLiteral(const char* literal) { return {CaptionForm::Prefix, literal}; }
inline NodeForm TextLiteral(const char* literal) { return {CaptionForm::Text, literal}; }
inline NodeForm NoCaption() { return {CaptionForm::None, ""}; }

struct TScript {
  std::vector<XTypes> types;
  NodeForm node;
  Steps steps;
  bool explicitNode = false;  // a ContainerNode step: fields before it hang under the caller's node
};

// Every script, by type. Families register their scripts here once, on first use.
class TScriptSet {
 public:
  void Add(std::initializer_list<XTypes> types, NodeForm node, Steps steps);
  void Add(std::initializer_list<XTypes> types, Steps steps) { Add(types, {}, std::move(steps)); }
  const TScript* Find(XTypes type) const;
  // Types registered more than once, for the consistency check.
  const std::vector<XTypes>& Duplicates() const { return duplicates_; }
  const std::vector<std::unique_ptr<TScript>>& All() const { return scripts_; }

 private:
  std::vector<std::unique_ptr<TScript>> scripts_;
  std::vector<const TScript*> byType_ = std::vector<const TScript*>(kXTypeCount, nullptr);
  std::vector<XTypes> duplicates_;
};

const TScriptSet& Scripts();

// The body of zero values and empty counts a script reads in an edition (the header bytes
// included). `complete` turns false when a special step has no synthesiser.
std::vector<std::uint8_t> SynthesizeBody(const TScript& script, XTypes type, std::uint8_t editions,
                                         bool& complete);

// The families, each in its own file.
void RegisterSceneGraphScripts(TScriptSet& set);
void RegisterGeometryScripts(TScriptSet& set);
void RegisterRenderStateScripts(TScriptSet& set);
void RegisterTextureScripts(TScriptSet& set);
void RegisterEffectScripts(TScriptSet& set);
void RegisterResourceScripts(TScriptSet& set);
void RegisterAnimationWorldScripts(TScriptSet& set);
void RegisterFrontEndControlScripts(TScriptSet& set);
void RegisterFrontEndItemScripts(TScriptSet& set);
void RegisterCutSceneScripts(TScriptSet& set);
void RegisterWeaponPropertyScripts(TScriptSet& set);
void RegisterWeaponDataScripts(TScriptSet& set);
void RegisterSchemeScripts(TScriptSet& set);
void RegisterTeamScripts(TScriptSet& set);
void RegisterCampaignScripts(TScriptSet& set);
void RegisterLandscapeScripts(TScriptSet& set);
void RegisterCameraAndParticleScripts(TScriptSet& set);

// ---- The walk --------------------------------------------------------------------------------------

// An error met by the walk, with where it happened: before the child at ChildIndex of Parent.
struct TWalkError {
  TClassNode* Parent = nullptr;
  std::size_t ChildIndex = 0;
  std::string Message;
  std::string Reason;  // what failed and where in the body, when an exception said so
  // The script read past the end of the container's bytes, as a body laid out for another
  // edition does.
  bool ReadPastEnd = false;

  // The message as shown: the reason, when there is one, on a second line.
  std::string Text() const { return WithReason(Message, Reason); }
};

// Which containers a walk reached, for the progress bar and the list of those it never reached:
// one flag per Id (the caller sizes it: Ids beyond it are not counted) and how many are set. A
// container of no type is never counted.
struct TWalkVisits {
  std::vector<std::uint8_t> Visited;
  std::int32_t VisitedCount = 0;

  // Room for the Ids 0 to ids - 1, none reached.
  void Reset(std::size_t ids) {
    Visited.assign(ids, 0);
    VisitedCount = 0;
  }
  bool Reached(std::int32_t id) const {
    return id >= 0 && static_cast<std::size_t>(id) < Visited.size() &&
           Visited[static_cast<std::size_t>(id)] != 0;
  }
};

// How one walk runs. What a walk changes in the document or reports (remapping, cutting,
// counting) is asked for here, for that walk alone: nothing of it stays with the document.
struct TWalkOptions {
  int maxDepth = 1500;  // nesting of containers
  // After either is spent in one walk, containers met again show only their own node.
  std::size_t nodeBudget = 4000000;
  std::size_t byteBudget = std::size_t{256} << 20;
  const TScriptSet* scripts = nullptr;  // the program's scripts when null (tests bring their own)
  TUiLinks* links = nullptr;            // gets the count of containers reached; none when null
  // A container met again along another path gets only its own node when its first walk showed
  // it whole and changed nothing outside its own node: the children are built when first asked
  // for (TClassNode::Children, or a view fetching them), exactly as they would be now. So does a
  // container two levels or more below the top once its first walk has shown it whole: its fields
  // wait until it is opened. Off, every path is walked at once and kept.
  bool deferRepeats = false;
  // Counts the containers reached (and moves the progress of `links`); no counting when null.
  TWalkVisits* visits = nullptr;
  // A remap walk: every reference read is rewritten through the context, each container is
  // walked once (a container already Processed is skipped, every container walked is marked).
  TRemapContext* remap = nullptr;
  // The values of the fields an export's edition lacks are cut from the bodies as they are read.
  bool cutMode = false;
};

// The nodes of a container rebuilt after an edit of its bytes.
struct TRebuiltNodes {
  std::vector<std::pair<TClassNode*, TClassNode*>> Renewed;  // an old node, its replacement
  std::vector<std::string> Errors;                           // of the walks, in the order met
};
// The output of a walk: the nodes under an invisible root, and the errors in the order met.
class TClassTree : public TNodeStore {
 public:
  TClassTree();

  TClassNode& Root;
  std::vector<TWalkError> Errors;
  bool BudgetReported = false;

  void Clear();
  // The bytes the tree holds: its nodes and texts, and the errors recorded since the last Clear
  // (a walk that fails again on every path makes an error for each, and few nodes).
  std::size_t BytesHeld() const { return TNodeStore::BytesHeld() + errorBytes_; }
  // The same had no nodes been folded away.
  std::size_t BytesHeldUnfolded() const { return TNodeStore::BytesHeldUnfolded() + errorBytes_; }
  // Records an error, counting its bytes.
  void AddError(TWalkError error);
  // No container the nodes stand for has left the document since the walk: the nodes may be
  // shown. True for a tree that shows no containers.
  bool Current() const;
  // Deferred nodes have been built, since the walk, up to the walk's budget: any more stay empty.
  bool OnDemandSpent() const;

 protected:
  void BuildDeferred(TClassNode& node) override;

 private:
  friend class TWalkSession;
  friend TRebuiltNodes RebuildContainerNodes(TZyp& doc, TClassTree& tree, TContainer* container,
                                             const std::vector<TClassNode*>& nodes,
                                             const TWalkOptions& options);

  // What the first whole walk of a container in this tree showed, by Id: enough to show the
  // container's node again without walking it. One a container of the document: kept to 8 bytes,
  // so a caption or image it cannot hold (a prefix text number with any of bits 15 to 30 set, an
  // image beyond a byte) leaves the container to be walked again instead.
  struct TShownWhole {
    std::uint32_t Text = 0;    // of the caption (TNodeStore::TCaptionForm)
    std::uint16_t Prefix = 0;  // its top bit and its 15 lowest bits
    std::int8_t Image = 0;
    bool Named : 1 = false;
    bool Replayable : 1 = false;

    TNodeStore::TCaptionForm Caption() const {
      return {Text, (std::uint32_t{Prefix} & 0x8000u) << 16 | (Prefix & 0x7FFFu), Named};
    }
    // False when the caption cannot be held.
    bool SetCaption(const TNodeStore::TCaptionForm& caption) {
      Text = caption.Text;
      Prefix =
          static_cast<std::uint16_t>((caption.Prefix >> 16 & 0x8000u) | (caption.Prefix & 0x7FFFu));
      Named = caption.Named;
      return Caption().Prefix == caption.Prefix;
    }
  };
  static_assert(sizeof(TShownWhole) <= 8);
  const TShownWhole* ShownWhole(const TContainer* c) const;
  void SetShownWhole(const TContainer* c, const TShownWhole& shown);

  // The records in pages of Ids, a page made when a record that can be replayed falls in it: most
  // containers of a large file show no fields, are never replayed and need none.
  static constexpr std::size_t kShownPage = 4096;
  std::vector<std::unique_ptr<TShownWhole[]>> shown_;
  std::size_t shownIds_ = 0;   // the Ids recorded for: those below the list's count at the time
  TWalkOptions deferOptions_;  // of the walk that deferred nodes, for building them
  std::size_t onDemandNodes_ = 0;
  std::size_t onDemandBytes_ = 0;
  std::size_t errorBytes_ = 0;
  const TContainers* list_ = nullptr;
  std::uint64_t generation_ = 0;
};

// Walks one container and all it references, adding nodes under `parent` (the tree's root when
// null). Returns the container's node, `parent` when no node was added, or null when a remap walk
// skipped a container already rewritten.
TClassNode* AddClassTree(TZyp& doc, TContainer* container, TClassTree& tree,
                         TClassNode* parent = nullptr, const TWalkOptions& options = {});

// Builds the class tree of a container afresh, as the window does when a container is chosen:
// the visits of the options are reset (one flag per Id), every display name and child link is
// cleared, then the container is walked at the top level. Returns the container's node.
TClassNode* BuildClassTree(TZyp& doc, TContainer* container, TClassTree& tree,
                           const TWalkOptions& options = {});

// The nodes of a container in a tree, in index order, leaving out those inside another node of it
// (they go with that one). Only what is built is looked at: a deferred node shows a container met
// earlier, whose nodes come first.
std::vector<TClassNode*> ContainerNodes(TClassNode& root, const TContainer* container);

// Rebuilds the nodes `ContainerNodes` gave: each node shown with its fields is replaced by a fresh
// walk of the container, made as at the top level of a tree, then put in its place; the others
// (a cycle's repeat, a node past the depth or the budget, a deferred node) take the fresh caption.
// Where no node shows fields (a type that shows none), one walk gives that caption. The walks'
// errors join the tree's; those that pointed into the old nodes go. The old nodes are left to the
// store.
TRebuiltNodes RebuildContainerNodes(TZyp& doc, TClassTree& tree, TContainer* container,
                                    const std::vector<TClassNode*>& nodes,
                                    const TWalkOptions& options = {});

// "%s [%d] \"%s\"" of the type name, Id and display name; "%s [%d]" without a name.
std::string ContainerCaption(const TContainer& c);
// The same with the name given.
std::string ContainerCaption(const TContainer& c, std::string_view name);

// The tree as text: one node a line, two spaces of indent a level, the caption as shown; a line
// "error: <message>" where the walk met an error. Deferred nodes are built on the way; the text
// goes out line by line.
void DumpClassTree(const TClassTree& tree, std::ostream& out);
std::string DumpClassTree(const TClassTree& tree);
// Writes the tree as DumpClassTree does, building deferred nodes as it goes and giving back what
// each built once it is written: the nodes are left as they were, and the tree never holds more
// than the nodes built along one path (a sound bank's tree is written without ever holding all
// its samples' fields). The errors met while building stay in Errors, pointing to no node.
void DumpExpandedTree(TClassTree& tree, std::ostream& out);

// Writes the class tree of a container as DumpClassTree writes the tree BuildClassTree builds of
// it, byte for byte, limits and all, while holding little of it: containers below the first two
// levels are walked whole, then folded away, and built again when the writing reaches them; what
// is written is given back. `tree` is left with the walk's errors (ShowWalkErrors) and the top
// two levels. A remap or cut walk is built whole and then written.
void StreamClassTree(TZyp& doc, TContainer* container, TClassTree& tree, std::ostream& out,
                     const TWalkOptions& options = {});

// Shows the errors of a walk (each with its reason), in the order met, once the walk is over.
void ShowWalkErrors(const TClassTree& tree, TUiLinks& ui);

// ---- Steps for the named functions ----------------------------------------------------------------

// Reads one container reference and walks it under a node; returns the child's node, the node
// given when nothing was added, or null when remap mode skipped it.
TClassNode* WalkChildRef(TWalkState& st, TClassNode* under);
// The same for an Id already read: links the child and walks it.
TClassNode* WalkChildId(TWalkState& st, std::int32_t id, TClassNode* under);
// Adds a plain node without a handle under the walk's parent node.
TClassNode* AddPlainNode(TWalkState& st, std::string caption, int image = 0);
// Renames the container and rebuilds its node caption (plus an optional suffix).
void RenameContainer(TWalkState& st, const std::string& name, bool withLiteral,
                     const std::string& suffix = "");
// Sets the image of the node the container is shown under, when there is one.
void SetParentImage(TWalkState& st, int image);
// Sets the image of a node above the one the container is shown under (`up` levels above it; 0
// is that node), when there is one and it is not the invisible root. Every image a walk gives
// outside a container's own node goes through here, so the walk knows that container's node cannot
// be shown again without walking it.
void SetAncestorImage(TWalkState& st, int up, int image);
// Tells the walk that the script changed something outside the nodes it shows (the document's
// state): the containers being walked are walked again wherever they are met.
void MarkOutsideEffect(TWalkState& st);
// Appends text to a node's caption.
void AppendCaption(TClassNode* node, std::string_view text);
// The level of a node: 0 for the top level of the tree.
int NodeLevel(const TClassNode* node);

}  // namespace dravik
