#include "schema/SchemaWalk.h"

#include <pthread.h>

#include <algorithm>
#include <charconv>
#include <ostream>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "document/CntrSet.h"
#include "document/Format.h"
#include "document/UiLinks.h"
#include "schema/AddValue.h"
#include "schema/EditHandles.h"

namespace dravik {

// ---- Conditions --------------------------------------------------------------------------------------

const Cond KeepNameCond = When([](const TWalkState& st) { return st.GroupParam != 0; });

bool Cond::Holds(const TWalkState& st) const {
  bool v = predicate ? predicate(st) : (st.Editions & any) != 0;
  return negate ? !v : v;
}

// ---- Step builders -----------------------------------------------------------------------------------

Step Field(const char* label, TValueKind kind) {
  Step s;
  s.op = Op::Field;
  s.label = label;
  s.kind = kind;
  return s;
}
Step Named(const char* label, TValueKind kind) {
  Step s = Field(label, kind);
  s.named = true;
  return s;
}
Step Array(const char* label, TValueKind kind) {
  Step s = Field(label, kind);
  s.op = Op::Array;
  return s;
}
Step Ref() {
  Step s;
  s.op = Op::Ref;
  return s;
}
Step List(const char* label, TNodeImage image) {
  Step s;
  s.op = Op::List;
  s.label = label;
  s.n = image;
  return s;
}
Step Names(NameTable table, int highestIndex) {
  Step s;
  s.op = Op::Names;
  s.table = table;
  s.n = highestIndex;
  return s;
}
Step Group(const FieldGroup& group, int param) {
  Step s;
  s.op = Op::Group;
  s.group = &group;
  s.groupParam = param;
  return s;
}
Step Skip(int bytes) {
  Step s;
  s.op = Op::Skip;
  s.n = bytes;
  return s;
}
Step VarInt() {
  Step s;
  s.op = Op::VarInt;
  return s;
}
Step NameString() {
  Step s;
  s.op = Op::NameString;
  return s;
}
Step Rename() {
  Step s;
  s.op = Op::Rename;
  return s;
}
Step RenameFromLastName() {
  Step s;
  s.op = Op::RenameFromLastName;
  return s;
}
Step ParentImage(TNodeImage image) {
  Step s;
  s.op = Op::ParentImage;
  s.n = image;
  return s;
}
Step If(Cond cond, Steps then, Steps otherwise) {
  Step s;
  s.op = Op::If;
  s.cond = cond;
  s.then = std::move(then);
  s.otherwise = std::move(otherwise);
  return s;
}
Step Cut(Steps steps) {
  Step s;
  s.op = Op::Cut;
  s.then = std::move(steps);
  return s;
}
Step Special(SpecialFn fn, const char* name, SynthFn synth) {
  Step s;
  s.op = Op::Special;
  s.special = fn;
  s.specialName = name;
  s.synth = synth;
  return s;
}
Step ContainerNode() {
  Step s;
  s.op = Op::ContainerNode;
  return s;
}
Step End() { return Step{}; }

// ---- Script set --------------------------------------------------------------------------------------

void TScriptSet::Add(std::initializer_list<XTypes> types, NodeForm node, Steps steps) {
  auto script = std::make_unique<TScript>();
  script->types = types;
  script->node = node;
  script->steps = std::move(steps);
  for (const Step& step : script->steps)
    if (step.op == Op::ContainerNode) script->explicitNode = true;
  for (XTypes t : types) {
    auto& slot = byType_[static_cast<std::size_t>(t)];
    if (slot) duplicates_.push_back(t);
    else slot = script.get();
  }
  scripts_.push_back(std::move(script));
}

const TScript* TScriptSet::Find(XTypes type) const {
  auto i = static_cast<std::size_t>(type);
  return i < byType_.size() ? byType_[i] : nullptr;
}

const TScriptSet& Scripts() {
  static const TScriptSet set = [] {
    TScriptSet s;
    RegisterSceneGraphScripts(s);
    RegisterGeometryScripts(s);
    RegisterRenderStateScripts(s);
    RegisterTextureScripts(s);
    RegisterEffectScripts(s);
    RegisterResourceScripts(s);
    RegisterAnimationWorldScripts(s);
    RegisterFrontEndControlScripts(s);
    RegisterFrontEndItemScripts(s);
    RegisterCutSceneScripts(s);
    RegisterWeaponPropertyScripts(s);
    RegisterWeaponDataScripts(s);
    RegisterSchemeScripts(s);
    RegisterTeamScripts(s);
    RegisterCampaignScripts(s);
    RegisterLandscapeScripts(s);
    RegisterCameraAndParticleScripts(s);
    return s;
  }();
  return set;
}

// ---- Synthesised bodies ----------------------------------------------------------------------------

namespace {
bool SynthSteps(const Steps& steps, TWalkState& st, std::vector<std::uint8_t>& body,
                bool& complete) {
  for (const Step& s : steps) {
    switch (s.op) {
      case Op::Field:
        if (IsVarIntKind(s.kind)) body.push_back(0);
        else body.insert(body.end(), KindSize(s.kind), 0);
        if (s.named) body.push_back(0);
        break;
      case Op::Array:
      case Op::Ref:
      case Op::List:
      case Op::VarInt:
      case Op::NameString: body.push_back(0); break;
      case Op::Skip:
        if (s.n >= 0) body.insert(body.end(), static_cast<std::size_t>(s.n), 0);
        else body.resize(body.size() - std::min(body.size(), static_cast<std::size_t>(-s.n)));
        break;
      case Op::Group: {
        const int saved = st.GroupParam;
        st.GroupParam = s.groupParam;
        const bool go = SynthSteps(s.group->Body(), st, body, complete);
        st.GroupParam = saved;
        if (!go) return false;
        break;
      }
      case Op::If: {
        bool holds = false;
        try {
          holds = s.cond.Holds(st);
        } catch (const std::exception&) {
        }
        if (!SynthSteps(holds ? s.then : s.otherwise, st, body, complete)) return false;
        break;
      }
      case Op::Cut:
        if (!SynthSteps(s.then, st, body, complete)) return false;
        break;
      case Op::Special:
        if (s.synth) s.synth(body, st.Editions);
        else complete = false;
        break;
      case Op::End: return false;
      default: break;
    }
  }
  return true;
}
}  // namespace

std::vector<std::uint8_t> SynthesizeBody(const TScript& script, XTypes type, std::uint8_t editions,
                                         bool& complete) {
  complete = true;
  std::vector<std::uint8_t> body(IsHeaderless(type) ? 0 : kBodyHeaderSize, 0);
  TContainer dummy(nullptr, 1);
  dummy.Type = type;
  TWalkState st;
  st.Container = &dummy;
  st.Editions = editions;
  SynthSteps(script.steps, st, body, complete);
  return body;
}

// ---- Tree --------------------------------------------------------------------------------------------

TClassTree::TClassTree() : Root(RootNode()) {}

void TClassTree::Clear() {
  ClearNodes();
  Errors.clear();
  BudgetReported = false;
  shown_.clear();
  shownIds_ = 0;
  list_ = nullptr;
  generation_ = 0;
  onDemandNodes_ = onDemandBytes_ = errorBytes_ = 0;
}

void TClassTree::AddError(TWalkError error) {
  errorBytes_ += sizeof(TWalkError) + error.Message.capacity() + error.Reason.capacity();
  Errors.push_back(std::move(error));
}

bool TClassTree::Current() const { return !list_ || list_->Generation() == generation_; }

bool TClassTree::OnDemandSpent() const {
  return onDemandNodes_ > deferOptions_.nodeBudget || onDemandBytes_ > deferOptions_.byteBudget;
}

const TClassTree::TShownWhole* TClassTree::ShownWhole(const TContainer* c) const {
  if (!c || c->Id <= 0 || static_cast<std::size_t>(c->Id) >= shownIds_) return nullptr;
  // The slot answers for this container only while the list still has it there.
  if (!list_ || c->Id >= list_->Count() || list_->Get(c->Id) != c) return nullptr;
  const auto id = static_cast<std::size_t>(c->Id);
  static const TShownWhole kNotReplayable;
  const std::size_t page = id / kShownPage;
  return page < shown_.size() && shown_[page] ? &shown_[page][id % kShownPage] : &kNotReplayable;
}

void TClassTree::SetShownWhole(const TContainer* c, const TShownWhole& shown) {
  if (!c || c->Id <= 0 || !list_ || c->Id >= list_->Count() || list_->Get(c->Id) != c) return;
  const auto id = static_cast<std::size_t>(c->Id);
  shownIds_ = std::max({shownIds_, static_cast<std::size_t>(list_->Count()), id + 1});
  const std::size_t page = id / kShownPage;
  if (page >= shown_.size()) shown_.resize(page + 1);
  if (!shown_[page]) {
    if (!shown.Replayable) return;  // as the page's slots are already
    shown_[page] = std::make_unique<TShownWhole[]>(kShownPage);
  }
  shown_[page][id % kShownPage] = shown;
}

namespace {
// The type name, the Id and the name, as ContainerCaption shows them, appended to `out`.
void AppendContainerCaption(std::string& out, const TContainer& c, std::string_view name) {
  out += XTypeName(c.Type);
  out += " [";
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, c.Id).ptr;
  out.append(digits, end);
  out += ']';
  if (!name.empty()) {
    out += " \"";
    out += name;
    out += '"';
  }
}
}  // namespace

std::string ContainerCaption(const TContainer& c) { return ContainerCaption(c, c.Name.str()); }

std::string ContainerCaption(const TContainer& c, std::string_view name) {
  std::string caption;
  AppendContainerCaption(caption, c, name);
  return caption;
}

void ShowWalkErrors(const TClassTree& tree, TUiLinks& ui) {
  for (const auto& e : tree.Errors) ui.ShowMessage(e.Text(), kCaptionError);
}

namespace {
// Writes a tree as DumpClassTree does. `open` gives the children of a node about to be written
// below it, building them when deferred, and says whether `close` must be told when they are
// written (with the number of errors the tree had before they were built).
template <typename Open, typename Close>
void PrintTree(const TClassTree& tree, std::ostream& out, Open open, Close close) {
  // Two spaces a level, written from one run of spaces: a tree can be thousands of levels deep
  // and millions of nodes long, and a copy of the indent for every node would cost more than the
  // node.
  std::string spaces;
  auto indent = [&](std::size_t depth) {
    if (spaces.size() < 2 * depth) spaces.resize(4 * depth, ' ');
    out.write(spaces.data(), static_cast<std::streamsize>(2 * depth));
  };
  // Where the errors go: by node, in the order met; extended as building deferred nodes adds some.
  std::unordered_map<const TClassNode*, std::vector<std::size_t>> errorsAt;
  std::size_t indexed = 0;
  auto errorsBefore = [&](const TClassNode& node, std::size_t index, std::size_t depth) {
    for (; indexed < tree.Errors.size(); ++indexed)
      errorsAt[tree.Errors[indexed].Parent].push_back(indexed);
    const auto it = errorsAt.find(&node);
    if (it == errorsAt.end()) return;
    for (std::size_t e : it->second)
      if (tree.Errors[e].ChildIndex == index) {
        indent(depth);
        out << "error: " << tree.Errors[e].Message << '\n';
      }
  };
  // Errors met while building what is given back point to nodes that are gone.
  auto forgetErrorsFrom = [&](std::size_t first) {
    for (std::size_t e = first; e < indexed; ++e) {
      const auto it = errorsAt.find(tree.Errors[e].Parent);
      if (it == errorsAt.end()) continue;
      std::erase(it->second, e);
      if (it->second.empty()) errorsAt.erase(it);
    }
  };
  // Depth first without recursion: a tree can be far deeper than the stack allows.
  struct TLevel {
    const TClassNode* Node;
    TNodeChildren::iterator Next;
    std::size_t Index;
    bool Opened;
    std::size_t ErrorsBefore;
  };
  std::vector<TLevel> stack;
  bool rootOpened = false;
  const TNodeChildren top = open(tree.Root, rootOpened);
  stack.push_back({&tree.Root, top.begin(), 0, rootOpened, 0});
  while (!stack.empty()) {
    TLevel& level = stack.back();
    const std::size_t depth = stack.size() - 1;
    errorsBefore(*level.Node, level.Index, depth);
    if (level.Next == TNodeChildren::iterator()) {
      if (level.Opened) {
        forgetErrorsFrom(level.ErrorsBefore);
        close(*level.Node, level.ErrorsBefore);
      }
      stack.pop_back();
      continue;
    }
    const TClassNode* child = level.Next->get();
    ++level.Next;
    ++level.Index;
    indent(depth);
    out << child->Caption() << '\n';
    const std::size_t errors = tree.Errors.size();
    bool opened = false;
    const TNodeChildren children = open(*child, opened);
    stack.push_back({child, children.begin(), 0, opened, errors});
  }
}

// The `close` of a PrintTree whose `open` marked each node it built: gives back what the last
// mark's node built once it is written. The errors met while building point to nodes that are
// gone: they keep no node.
void GiveBackOpened(TClassTree& tree, std::vector<TNodeStore::TBuildMark>& marks,
                    const TClassNode& shown, std::size_t errorsBefore) {
  for (std::size_t e = errorsBefore; e < tree.Errors.size(); ++e) tree.Errors[e].Parent = nullptr;
  tree.GiveBackBuild(const_cast<TClassNode&>(shown), marks.back());
  marks.pop_back();
}
}  // namespace

void DumpClassTree(const TClassTree& tree, std::ostream& out) {
  PrintTree(
      tree, out, [](const TClassNode& node, bool&) { return node.Children(); },
      [](const TClassNode&, std::size_t) {});
}

std::string DumpClassTree(const TClassTree& tree) {
  std::ostringstream out;
  DumpClassTree(tree, out);
  return std::move(out).str();
}

void DumpExpandedTree(TClassTree& tree, std::ostream& out) {
  std::vector<TNodeStore::TBuildMark> marks;
  PrintTree(
      tree, out,
      [&](const TClassNode& node, bool& opened) {
        if (node.IsDeferred()) {
          marks.push_back(tree.MarkBuild(node));
          node.Children();
          opened = true;
        }
        return node.BuiltChildren();
      },
      [&](const TClassNode& shown, std::size_t errorsBefore) {
        GiveBackOpened(tree, marks, shown, errorsBefore);
      });
}

int NodeLevel(const TClassNode* node) {
  int level = -1;
  for (; node && node->Parent; node = node->Parent) ++level;
  return level;
}

void AppendCaption(TClassNode* node, std::string_view text) {
  if (!node) return;
  std::string caption = node->Caption();
  caption += text;
  node->SetCaption(caption);
}

// ---- The engine --------------------------------------------------------------------------------------

namespace {
// The lowest address the walk lets its recursion reach on this thread: the end of the thread's
// stack plus a margin for the deepest steps between two containers. Whatever the build (a
// sanitizer build uses far more stack a frame), a deep reference chain ends before the stack does.
const char* StackFloor() {
  thread_local const char* floor = [] {
    pthread_attr_t attr;
    void* addr = nullptr;
    std::size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return static_cast<const char*>(nullptr);
    pthread_attr_getstack(&attr, &addr, &size);
    pthread_attr_destroy(&attr);
    constexpr std::size_t kMargin = 512 * 1024;
    return size > 2 * kMargin ? static_cast<const char*>(addr) + kMargin : nullptr;
  }();
  return floor;
}

// The level of the first container nodes that a walk building on request leaves unbuilt: the top
// container's node is 0, and the window opens it.
constexpr int kFirstFoldedLevel = 2;

bool StackNearlyUsed() {
  char here;
  const char* floor = StackFloor();
  return floor && &here < floor;
}

// The options deferred nodes are built with, when they are opened long after the walk: what that
// walk counted, reported to or remapped is over by then, and its cuts were made.
TWalkOptions DeferredOptions(TWalkOptions options) {
  options.links = nullptr;
  options.visits = nullptr;
  options.remap = nullptr;
  options.cutMode = false;
  return options;
}
}  // namespace

class TWalkSession {
 public:
  // How the walk builds: as its options ask, or as one of the two walks of a streamed dump.
  enum class TMode : std::uint8_t {
    kAsAsked,
    // The whole walk of a streamed dump: every path is walked as a walk that keeps everything
    // walks it, and its limits are met at the same places, the nodes folded away still counting
    // as held. A container below the first two levels keeps only its own node once it has been
    // shown whole in a way that a later walk of it shows again.
    kStreamWalk,
    // A node folded by that walk (or deferred by this one) built when the dump reaches it:
    // containers shown whole before wait, deferred, for their turn; nothing is kept for later.
    kStreamOpen,
  };

  TWalkSession(TZyp& doc, TClassTree& tree, const TWalkOptions& options,
               TMode mode = TMode::kAsAsked)
      : Doc(doc), Tree(tree), Options(options), Set(options.scripts ? *options.scripts : Scripts()),
        Editions(doc.GetEdition().Bits()), mode_(mode), startNodes_(tree.NodesMade()),
        startBytes_(HeldBytes()) {
    if (Tree.list_ != &doc.Containers || Tree.generation_ != doc.Containers.Generation()) {
      // What the tree knew of the containers' walks is of containers that may be gone.
      Tree.shown_.clear();
      Tree.shownIds_ = 0;
      Tree.list_ = &doc.Containers;
      Tree.generation_ = doc.Containers.Generation();
    }
    Tree.Doc = &doc;
  }

  TClassNode* Walk(TContainer* c, TClassNode* parent);
  // Builds the children of a deferred container node in place, with the containers above it on
  // the path as a walk that reached it there would have had them.
  void WalkDeferred(TClassNode& node);

  // An image given outside the node of the container being walked: every container on the path
  // whose node lies below the target can no longer be shown again without walking it.
  void ImageGiven(const TClassNode* caller, int up);
  void OutsideEffect() {
    for (TFrame& f : path_) f.Impure = true;
  }

  TZyp& Doc;
  TClassTree& Tree;
  TWalkOptions Options;
  const TScriptSet& Set;
  std::uint8_t Editions;

 private:
  struct TFrame {
    TContainer* Container;
    const TClassNode* Caller;
    std::size_t Errors = 0;  // the tree's errors when the walk began
    std::size_t Cuts = 0;    // the containers cut short when it began
    bool Impure = false;
  };

  bool DefersRepeats() const {
    return mode_ == TMode::kStreamOpen || (mode_ == TMode::kAsAsked && Options.deferRepeats);
  }
  // Whole walks are recorded (TShownWhole) and folded below the first two levels.
  bool KeepsWalks() const {
    return mode_ == TMode::kStreamWalk || (mode_ == TMode::kAsAsked && Options.deferRepeats);
  }
  std::size_t HeldBytes() const {
    return mode_ == TMode::kStreamWalk ? Tree.BytesHeldUnfolded() : Tree.BytesHeld();
  }
  bool OverBudget() const {
    return Tree.NodesMade() - startNodes_ > Options.nodeBudget ||
           HeldBytes() - startBytes_ > Options.byteBudget;
  }
  void Record(TClassNode* parent, std::string message, std::string reason = {},
              bool readPastEnd = false) {
    Tree.AddError({parent, parent->BuiltChildren().size(), std::move(message), std::move(reason),
                   readPastEnd});
  }
  bool OnPath(const TContainer* c) const {
    for (const TFrame& f : path_)
      if (f.Container == c) return true;
    return false;
  }
  // The containers on the path are exactly those of the container nodes from `parent` up, so
  // that a walk of the same container started from a node there later meets the same path.
  bool PathIsAncestry(const TClassNode* parent) const;
  TClassNode* AddDeferred(TContainer* c, TClassNode* parent, const TClassTree::TShownWhole& shown);
  // The options a deferred node is built with when it is opened.
  void RunScript(TWalkState& st, const TScript* script);
  TClassNode* RunWalk(TContainer* c, TClassNode* parent, TClassNode* existing);

  TMode mode_;
  std::vector<TFrame> path_;
  std::vector<const TContainer*> shown_;  // sorted, filled only once the budget is spent
  // The walk builds containers' first walks in the tree: a whole walk, or a folded node's.
  bool firstWalk_ = true;
  std::size_t startNodes_;
  std::size_t startBytes_;
  std::size_t cuts_ = 0;  // containers shown short for the depth or the budget
  bool depthReported_ = false;
};

namespace {

void RunSteps(TWalkState& st, const Steps& steps);

TClassNode* AddContainerNodeIfMissing(TWalkState& st) {
  if (st.ContainerNode) return st.ContainerNode;
  const NodeForm& f = *st.Form;
  TNodeStore& store = st.ParentNode->Store();
  const int image = XTypeImage(st.Container->Type);
  switch (f.caption) {
    case CaptionForm::Default:
    case CaptionForm::Prefix:
      st.ContainerNode = store.AddNamedContainer(
          st.ParentNode, f.caption == CaptionForm::Prefix ? f.literal : nullptr,
          st.Container->Name.str(), image, st.Container);
      break;
    case CaptionForm::Text:
    case CaptionForm::None:
      st.ContainerNode = store.AddContainerCaptioned(
          st.ParentNode,
          {f.caption == CaptionForm::Text ? store.StaticText(f.literal) : 0, 0, false}, image,
          st.Container);
      break;
  }
  st.ParentNode = st.ContainerNode;
  return st.ContainerNode;
}

void AddArray(TWalkState& st, const char* label, TValueKind kind) {
  const std::size_t at = st.Cursor.Pos();
  const std::int32_t count = ReadVarInt(st.Cursor);
  st.Count = count;
  if (count <= 0) return;
  TClassNode* node = st.ParentNode->Store().AddArray(st.ParentNode, label, kind, st.Container, at);
  st.ListNode = node;
  const bool textKind = kind == vkString || kind == vkText;
  if (count <= 1000) {
    for (std::int32_t i = 0; i < count; ++i) AddField(st, node, label, kind, false);
  } else if (st.Remap && textKind) {
    // No nodes for a large array, but its string indices must still be rewritten.
    std::string ignored;
    for (std::int32_t i = 0; i < count; ++i) ReadStringRef(st, ignored);
  } else {
    if (!IsVarIntKind(kind)) st.Cursor.Need(static_cast<std::uint64_t>(count) * KindSize(kind));
    for (std::int32_t i = 0; i < count; ++i) SkipValue(st.Cursor, kind);
  }
}

void AddChildList(TWalkState& st, const char* label, int image) {
  const std::size_t at = st.Cursor.Pos();
  const std::int32_t count = st.Doc->ReadSetCount(st.Cursor, st.Container);
  st.Count = count;
  if (count <= 0) return;
  // The links of the list, held exactly; every reference takes a byte at least, so a count the
  // body cannot hold reserves no more than its bytes.
  TChildLinks& links = st.Container->Childs;
  links.reserve(links.size() +
                std::min<std::size_t>(static_cast<std::size_t>(count), st.Cursor.Left()));
  TClassNode* node = st.ParentNode->Store().AddList(st.ParentNode, label, image, st.Container, at);
  st.ListNode = node;
  for (std::int32_t i = 0; i < count; ++i) WalkChildRef(st, node);
}

void RunStep(TWalkState& st, const Step& s) {
  switch (s.op) {
    case Op::ContainerNode: AddContainerNodeIfMissing(st); break;
    case Op::Field: AddField(st, st.ParentNode, s.label, s.kind, s.named); break;
    case Op::Array: AddArray(st, s.label, s.kind); break;
    case Op::Ref: WalkChildRef(st, st.ParentNode); break;
    case Op::List: AddChildList(st, s.label, s.n); break;
    case Op::Names:
      st.Names = s.table;
      st.NamesMax = s.n;
      break;
    case Op::Group: {
      const int saved = st.GroupParam;
      st.GroupParam = s.groupParam;
      RunSteps(st, s.group->Body());
      st.GroupParam = saved;
      break;
    }
    case Op::Skip:
      if (s.n >= 0) st.Cursor.Skip(static_cast<std::uint64_t>(s.n));
      else
        st.Cursor.Seek(st.Cursor.Pos() - std::min(st.Cursor.Pos(), static_cast<std::size_t>(-s.n)));
      break;
    case Op::VarInt: st.LastVarInt = ReadVarInt(st.Cursor); break;
    case Op::NameString: {
      std::string name;
      ReadStringRef(st, name);
      RenameContainer(st, name, true);
      break;
    }
    case Op::Rename: RenameContainer(st, st.LastString, false); break;
    case Op::RenameFromLastName: RenameContainer(st, st.LastName, false); break;
    case Op::ParentImage: SetParentImage(st, s.n); break;
    case Op::If: RunSteps(st, s.cond.Holds(st) ? s.then : s.otherwise); break;
    case Op::Cut:
      st.CutFlag = st.Session && st.Session->Options.cutMode;
      RunSteps(st, s.then);
      st.CutFlag = false;
      break;
    case Op::Special: s.special(st); break;
    case Op::End: st.Stopped = true; break;
  }
}

void RunSteps(TWalkState& st, const Steps& steps) {
  for (const Step& s : steps) {
    if (st.Stopped) return;
    RunStep(st, s);
  }
}

const NodeForm kPlainForm{};

// Whether a walk of a container shows the same when the container is walked again, starting with
// the name this walk ended with: it started with that name too, or its node shows it.
bool ShowsItsNameAgain(const TClassNode& node, const TContainer& c, const std::string& startName) {
  const std::string& now = c.Name.str();
  if (now == startName) return true;
  const TNodeStore& store = node.Store();
  const TNodeStore::TCaptionForm form = store.CaptionFormOf(node);
  return form.Named && store.Text(form.Text) == now;
}

}  // namespace

void TWalkSession::RunScript(TWalkState& st, const TScript* script) {
  TContainer* c = st.Container;
  if (!script) {
    // A type without a script shows its node and reads nothing.
    if (c->Type == XTypes::XNone || static_cast<int>(c->Type) >= kXTypeCount - 1) {
      if (c->Id != 0 && !st.ContainerNode)
        st.ContainerNode = st.ParentNode->Store().AddContainer(
            st.ParentNode, Format("XNone [%d]", {c->Id}), kImgPlain, c);
    } else {
      st.Form = &kPlainForm;
      AddContainerNodeIfMissing(st);
    }
    return;
  }
  st.Form = &script->node;
  if (!script->explicitNode) AddContainerNodeIfMissing(st);
  const std::size_t start = IsHeaderless(c->Type) ? 0 : kBodyHeaderSize;
  if (static_cast<std::size_t>(c->Size()) < start)
    throw EReadError(Format("a body of %d bytes has no room for its header", {c->Size()}));
  st.Cursor = c->Reader(start);
  RunSteps(st, script->steps);
}

bool TWalkSession::PathIsAncestry(const TClassNode* parent) const {
  std::size_t k = path_.size();
  for (const TClassNode* n = parent; n; n = n->Parent) {
    const TContainer* c = n->AsContainer();
    if (!c) continue;
    if (k == 0 || path_[k - 1].Container != c) return false;
    --k;
  }
  return k == 0;
}

TClassNode* TWalkSession::AddDeferred(TContainer* c, TClassNode* parent,
                                      const TClassTree::TShownWhole& shown) {
  TClassNode* node = Tree.AddContainerCaptioned(parent, shown.Caption(), shown.Image, c);
  Tree.SetDeferred(*node);
  Tree.deferOptions_ = DeferredOptions(Options);
  return node;
}

void TWalkSession::ImageGiven(const TClassNode* caller, int up) {
  // The nodes from the caller up to the target; a frame whose caller is one of them has its own
  // node below the target (or is the target's container walk itself).
  for (TFrame& f : path_) {
    const TClassNode* n = caller;
    for (int i = 0; i <= up && n; ++i, n = n->Parent)
      if (n == f.Caller) {
        f.Impure = true;
        break;
      }
  }
}

TClassNode* TWalkSession::Walk(TContainer* c, TClassNode* parent) {
  if (!c) return parent;

  // Progress: every container reached for the first time counts, skipped ones too.
  if (TWalkVisits* visits = Options.visits;
      visits && c->Id >= 0 && static_cast<std::size_t>(c->Id) < visits->Visited.size() &&
      visits->Visited[static_cast<std::size_t>(c->Id)] == 0 && c->Type != XTypes::XNone) {
    visits->Visited[static_cast<std::size_t>(c->Id)] = 1;
    ++visits->VisitedCount;
    if (Options.links) Options.links->SetTreeProgress(visits->VisitedCount);
  }
  if (Options.remap && c->Processed) return nullptr;

  const TScript* script = Set.Find(c->Type);
  const bool onPath = OnPath(c);
  const bool tooDeep = static_cast<int>(path_.size()) >= Options.maxDepth || StackNearlyUsed();
  bool nodeOnly = onPath || tooDeep;
  if (!nodeOnly && DefersRepeats() && !Options.remap) {
    const TClassTree::TShownWhole* shown = Tree.ShownWhole(c);
    if (shown && shown->Replayable && PathIsAncestry(parent)) return AddDeferred(c, parent, *shown);
  }
  bool cut = tooDeep;
  if (!nodeOnly && OverBudget() && std::binary_search(shown_.begin(), shown_.end(), c)) {
    nodeOnly = cut = true;
    if (!Tree.BudgetReported) {
      Tree.BudgetReported = true;
      Record(parent, Format("The class tree is too large (%d nodes, %d MiB): containers met again "
                            "show only their own node",
                            {Tree.NodesMade(), HeldBytes() >> 20}));
    }
  }
  if (nodeOnly) {
    // A container on its own path (a reference cycle), too deep or met again past the budget:
    // its node without fields. Its child links stay as the walk that is reading it leaves them.
    if (cut) ++cuts_;
    if (tooDeep && !depthReported_) {
      depthReported_ = true;
      Record(parent, Format("The references are nested more than %d deep; deeper containers show "
                            "only their own node",
                            {Options.maxDepth}));
    }
    if (Options.remap) return nullptr;
    // A cycle's node shows the name its container has part-way through its walk, which a later
    // walk of what is below, with that container's walk over, would not show.
    if (onPath && mode_ == TMode::kStreamWalk) OutsideEffect();
    TWalkState st;
    st.Doc = &Doc;
    st.Container = c;
    st.ParentNode = parent;
    st.Form = script ? &script->node : &kPlainForm;
    return AddContainerNodeIfMissing(st);
  }
  if (OverBudget()) shown_.insert(std::upper_bound(shown_.begin(), shown_.end(), c), c);
  return RunWalk(c, parent, nullptr);
}

TClassNode* TWalkSession::RunWalk(TContainer* c, TClassNode* parent, TClassNode* existing) {
  const TScript* script = Set.Find(c->Type);
  std::string startName;
  if (mode_ == TMode::kStreamWalk) startName = c->Name.str();
  c->ClearChilds();
  TWalkState st;
  st.Doc = &Doc;
  st.Container = c;
  st.ParentNode = existing ? existing : parent;
  st.CallerNode = parent;
  st.ContainerNode = existing;
  st.Session = this;
  st.Remap = Options.remap;
  st.Editions = Editions;
  st.CutFlag = false;
  path_.push_back({c, parent, Tree.Errors.size(), cuts_, false});
  try {
    RunScript(st, script);
  } catch (const std::bad_alloc&) {
    path_.pop_back();
    throw;  // the whole walk ends: no container's message could be made either
  } catch (const std::exception& e) {
    TClassNode* at = st.ContainerNode ? st.ContainerNode : parent;
    Record(
        at,
        Format("Error \"%s\" in AddClassTree() on %s ", {ErrorClassName(e), ContainerCaption(*c)}),
        ErrorReason(e), dynamic_cast<const EReadError*>(&e) != nullptr);
  }
  const TFrame frame = path_.back();
  path_.pop_back();
  if (Options.remap) {
    c->Processed = true;
  } else if (KeepsWalks() && !existing && st.ContainerNode) {
    TClassTree::TShownWhole shown;
    const bool held = shown.SetCaption(Tree.CaptionFormOf(*st.ContainerNode));
    const int image = st.ContainerNode->ImageIndex;
    shown.Image = static_cast<std::int8_t>(image);
    // A caption or image the record cannot hold is shown only by walking the container again.
    shown.Replayable = held && shown.Image == image && !frame.Impure &&
                       frame.Errors == Tree.Errors.size() && frame.Cuts == cuts_ && script &&
                       !script->explicitNode && !st.ContainerNode->BuiltChildren().empty();
    if (mode_ == TMode::kStreamWalk && !ShowsItsNameAgain(*st.ContainerNode, *c, startName)) {
      // Walked again later, the container starts with the name this walk gave it: what showed
      // the name it had before would differ, here and in every walk this one is part of.
      shown.Replayable = false;
      OutsideEffect();
    }
    // The latest whole walk answers: after an edit the container shows what its bytes say now.
    Tree.SetShownWhole(c, shown);
    // Below the first two levels nothing is seen until it is opened: such a container keeps only
    // its own node, and its fields are built again when it is opened, as a repeat's are.
    if (shown.Replayable && NodeLevel(st.ContainerNode) >= kFirstFoldedLevel &&
        Tree.FoldLast(*st.ContainerNode, firstWalk_))
      Tree.deferOptions_ = DeferredOptions(Options);
  }
  return st.ContainerNode ? st.ContainerNode : parent;
}

void TWalkSession::WalkDeferred(TClassNode& node) {
  TContainer* c = node.AsContainer();
  if (!c) return;
  firstWalk_ = node.IsFolded();
  std::vector<const TClassNode*> above;
  for (const TClassNode* n = node.Parent; n; n = n->Parent)
    if (n->AsContainer()) above.push_back(n);
  for (auto it = above.rbegin(); it != above.rend(); ++it)
    path_.push_back({(*it)->AsContainer(), (*it)->Parent, Tree.Errors.size(), cuts_, false});
  RunWalk(c, node.Parent, &node);
}

void TClassTree::BuildDeferred(TClassNode& node) {
  if (!Doc || !list_ || !Current()) return;
  // A first walk folded away is what a whole walk builds at once: only repeats count.
  const bool repeat = !node.IsFolded();
  if (repeat && OnDemandSpent()) {
    BudgetReported = true;
    return;
  }
  const std::size_t nodes = NodesMade(), bytes = BytesHeld();
  TWalkSession session(*Doc, *this, deferOptions_);
  session.WalkDeferred(node);
  if (!repeat) return;
  onDemandNodes_ += NodesMade() - nodes;
  onDemandBytes_ += BytesHeld() - bytes;
}

TClassNode* AddClassTree(TZyp& doc, TContainer* container, TClassTree& tree, TClassNode* parent,
                         const TWalkOptions& options) {
  TWalkSession session(doc, tree, options);
  return session.Walk(container, parent ? parent : &tree.Root);
}

namespace {
// What a build of the class tree starts from: an empty tree, nothing counted, no names, no links.
void StartBuild(TZyp& doc, TClassTree& tree, const TWalkOptions& options) {
  tree.Clear();
  if (options.visits)
    options.visits->Reset(static_cast<std::size_t>(doc.Header.ContainerCount()) + 1);
  ClearAllNames(doc.Containers);
  ClearAllChilds(doc.Containers);
}
}  // namespace

TClassNode* BuildClassTree(TZyp& doc, TContainer* container, TClassTree& tree,
                           const TWalkOptions& options) {
  StartBuild(doc, tree, options);
  return AddClassTree(doc, container, tree, nullptr, options);
}

void StreamClassTree(TZyp& doc, TContainer* container, TClassTree& tree, std::ostream& out,
                     const TWalkOptions& options) {
  if (options.remap || options.cutMode) {
    // Such a walk changes what it reads: it is not walked twice.
    BuildClassTree(doc, container, tree, options);
    DumpClassTree(tree, out);
    return;
  }
  StartBuild(doc, tree, options);
  {
    TWalkSession session(doc, tree, options, TWalkSession::TMode::kStreamWalk);
    session.Walk(container, &tree.Root);
  }
  // What the whole walk found was within its limits; building it again level by level is not
  // held to them a second time, nor counted, nor reported.
  TWalkOptions openOptions = DeferredOptions(options);
  openOptions.nodeBudget = openOptions.byteBudget = SIZE_MAX;
  std::vector<TNodeStore::TBuildMark> marks;
  PrintTree(
      tree, out,
      [&](const TClassNode& shown, bool& opened) {
        if (!shown.IsDeferred()) return shown.BuiltChildren();
        auto& node = const_cast<TClassNode&>(shown);
        marks.push_back(tree.MarkBuild(node));
        TWalkSession session(doc, tree, openOptions, TWalkSession::TMode::kStreamOpen);
        session.WalkDeferred(node);
        opened = true;
        return node.BuiltChildren();
      },
      [&](const TClassNode& shown, std::size_t errorsBefore) {
        GiveBackOpened(tree, marks, shown, errorsBefore);
      });
}

// ---- Rebuilding after an edit -------------------------------------------------------------------

std::vector<TClassNode*> ContainerNodes(TClassNode& root, const TContainer* container) {
  std::vector<TClassNode*> found;
  if (!container) return found;
  std::vector<TClassNode*> stack;
  auto pushChildren = [&](TClassNode& n) {
    const std::size_t at = stack.size();
    for (const TNodeRef& child : n.BuiltChildren()) stack.push_back(child.get());
    std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(at), stack.end());
  };
  pushChildren(root);
  while (!stack.empty()) {
    TClassNode* n = stack.back();
    stack.pop_back();
    if (n->AsContainer() == container) {
      found.push_back(n);
      continue;
    }
    pushChildren(*n);
  }
  return found;
}

TRebuiltNodes RebuildContainerNodes(TZyp& doc, TClassTree& tree, TContainer* container,
                                    const std::vector<TClassNode*>& nodes,
                                    const TWalkOptions& options) {
  TRebuiltNodes result;
  if (!container || nodes.empty()) return result;
  std::unordered_set<const TClassNode*> gone;
  auto collect = [&](const TClassNode* top) {
    for (std::vector<const TClassNode*> stack{top}; !stack.empty();) {
      const TClassNode* n = stack.back();
      stack.pop_back();
      gone.insert(n);
      for (const TNodeRef& child : n->BuiltChildren()) stack.push_back(child.get());
    }
  };
  const TClassNode* sites = doc.QBBuilds.Node;
  std::string caption;
  int image = 0;
  bool fresh = false;
  for (TClassNode* old : nodes) {
    if (old->BuiltChildren().empty()) continue;
    TClassTree scratch;
    TClassNode* built = AddClassTree(doc, container, scratch, nullptr, options);
    TClassNode* parent = old->Parent;
    const std::size_t row = old->Row();
    std::unordered_map<const TClassNode*, TClassNode*> copies;
    TClassNode* copy = nullptr;
    if (built && built != &scratch.Root) copy = tree.CopySubtree(*built, parent, &copies);
    for (TWalkError& e : scratch.Errors) {
      result.Errors.push_back(e.Text());
      if (e.Parent == &scratch.Root) {
        e.Parent = parent;
        e.ChildIndex = row;
      } else {
        const auto it = copies.find(e.Parent);
        e.Parent = it == copies.end() ? nullptr : it->second;
      }
      if (e.Parent) tree.AddError(std::move(e));
    }
    if (!copy) continue;  // nothing was built: the old node stays
    if (doc.QBBuilds.Node) {
      // A walk of level data points the site record at its node: at the copy from now on.
      const auto it = copies.find(doc.QBBuilds.Node);
      if (it != copies.end()) doc.QBBuilds.Node = it->second;
    }
    caption = copy->Caption();
    image = copy->ImageIndex;
    fresh = true;
    // Met again from here on, the container shows what its bytes say now.
    if (const TClassTree::TShownWhole* shown = scratch.ShownWhole(container)) {
      TClassTree::TShownWhole now = *shown;
      if (!now.SetCaption(tree.CaptionFormOf(*copy))) now.Replayable = false;
      tree.SetShownWhole(container, now);
    }
    tree.deferOptions_ = DeferredOptions(options);
    collect(old);
    tree.ReplaceNode(*old, *copy);
    result.Renewed.emplace_back(old, copy);
  }
  if (!fresh) {
    // No node shows the container's fields (its type shows none, an image say, whose caption
    // alone tells its size): one walk gives the caption its bytes make now. Its nodes go with the
    // scratch tree, so the sites keep pointing where they did.
    TClassNode* const sitesBefore = doc.QBBuilds.Node;
    TClassTree scratch;
    const TClassNode* built = AddClassTree(doc, container, scratch, nullptr, options);
    doc.QBBuilds.Node = sitesBefore;
    for (const TWalkError& e : scratch.Errors) result.Errors.push_back(e.Text());
    if (built && built != &scratch.Root) {
      caption = built->Caption();
      image = built->ImageIndex;
      fresh = true;
    }
  }
  for (TClassNode* old : nodes) {
    if (!old->BuiltChildren().empty() || !fresh || caption.empty()) continue;
    if (old->IsDeferred()) old->SetImage(image);
    old->SetCaption(caption);
  }
  // Nothing may point into the old nodes once they are out of the tree.
  std::erase_if(tree.Errors, [&](const TWalkError& e) { return gone.count(e.Parent) != 0; });
  if (doc.QBBuilds.Node == sites && gone.count(sites)) doc.QBBuilds.Node = nullptr;
  return result;
}

// ---- Steps for the named functions ---------------------------------------------------------------

TRefReaders Refs(const TWalkState& st) { return TRefReaders(*st.Doc, st.Remap); }

std::int32_t ReadContainerRef(TWalkState& st) {
  return Refs(st).ContainerRef(st.Cursor, st.Container);
}

void ReadStringRef(TWalkState& st, std::string& text) {
  Refs(st).StringRef(st.Cursor, st.Container, text);
}

TClassNode* WalkChildRef(TWalkState& st, TClassNode* under) {
  return WalkChildId(st, ReadContainerRef(st), under);
}

TClassNode* WalkChildId(TWalkState& st, std::int32_t id, TClassNode* under) {
  TContainer* child = st.Container->AddChild(id);
  return st.Session->Walk(child, under);
}

TClassNode* AddPlainNode(TWalkState& st, std::string caption, int image) {
  return st.ParentNode->Store().AddText(st.ParentNode, caption, image);
}

void RenameContainer(TWalkState& st, const std::string& name, bool withLiteral,
                     const std::string& suffix) {
  st.Container->Name = name;
  if (!st.ContainerNode) return;
  const char* prefix =
      withLiteral && st.Form &&
              (st.Form->caption == CaptionForm::Prefix || st.Form->caption == CaptionForm::Text)
          ? st.Form->literal
          : nullptr;
  if (suffix.empty()) {
    st.ContainerNode->Store().SetNamedCaption(*st.ContainerNode, prefix, name);
    return;
  }
  std::string caption = prefix ? prefix : "";
  AppendContainerCaption(caption, *st.Container, name);
  caption += suffix;
  st.ContainerNode->SetCaption(caption);
}

void SetParentImage(TWalkState& st, int image) { SetAncestorImage(st, 0, image); }

void SetAncestorImage(TWalkState& st, int up, int image) {
  TClassNode* n = st.CallerNode;
  for (int i = 0; i < up && n; ++i) n = n->Parent;
  if (n && n->Parent) n->SetImage(image);
  if (st.Session) st.Session->ImageGiven(st.CallerNode, up);
}

void MarkOutsideEffect(TWalkState& st) {
  if (st.Session) st.Session->OutsideEffect();
}

}  // namespace dravik
