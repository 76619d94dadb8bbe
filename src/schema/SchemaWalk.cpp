#include "schema/SchemaWalk.h"

#include <pthread.h>

#include <algorithm>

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
bool SynthSteps(const Steps& steps, TWalkState& st, std::vector<std::uint8_t>& body, bool& complete) {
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
      case Op::NameString:
        body.push_back(0);
        break;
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
      case Op::End:
        return false;
      default:
        break;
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

void TClassTree::Clear() {
  Root.Children.clear();
  Errors.clear();
  NodeCount = 0;
  BudgetReported = false;
}

std::string ContainerCaption(const TContainer& c) {
  if (c.Name.empty()) return Format("%s [%d]", {XTypeName(c.Type), c.Id});
  return Format("%s [%d] \"%s\"", {XTypeName(c.Type), c.Id, c.Name});
}

void ShowWalkErrors(const TClassTree& tree, TUiLinks& ui) {
  for (const auto& e : tree.Errors) ui.ShowMessage(e.Text(), kCaptionError);
}

namespace {
void DumpNode(const TClassTree& tree, const TClassNode& node, int level, std::string& out) {
  const std::string indent(static_cast<std::size_t>(level) * 2, ' ');
  auto errorsAt = [&](std::size_t index) {
    for (const auto& e : tree.Errors)
      if (e.Parent == &node && e.ChildIndex == index) out += indent + "error: " + e.Message + "\n";
  };
  for (std::size_t i = 0; i < node.Children.size(); ++i) {
    errorsAt(i);
    out += indent + node.Children[i]->Caption + "\n";
    DumpNode(tree, *node.Children[i], level + 1, out);
  }
  errorsAt(node.Children.size());
}
}  // namespace

std::string DumpClassTree(const TClassTree& tree) {
  std::string out;
  DumpNode(tree, tree.Root, 0, out);
  return out;
}

int NodeLevel(const TClassNode* node) {
  int level = -1;
  for (; node && node->Parent; node = node->Parent) ++level;
  return level;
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

bool StackNearlyUsed() {
  char here;
  const char* floor = StackFloor();
  return floor && &here < floor;
}
}  // namespace

class TWalkSession {
 public:
  TWalkSession(TZyp& doc, TClassTree& tree, const TWalkOptions& options)
      : Doc(doc), Tree(tree), Options(options),
        Set(options.scripts ? *options.scripts : Scripts()), Editions(doc.GetEdition().Bits()),
        startNodes_(tClassNodesMade) {}

  TClassNode* Walk(TContainer* c, TClassNode* parent);

  TZyp& Doc;
  TClassTree& Tree;
  TWalkOptions Options;
  const TScriptSet& Set;
  std::uint8_t Editions;

 private:
  bool OverBudget() const { return tClassNodesMade - startNodes_ > Options.nodeBudget; }
  void Record(TClassNode* parent, std::string message, std::string reason = {}) {
    Tree.Errors.push_back(
        {parent, parent->Children.size(), std::move(message), std::move(reason)});
  }
  static TClassNode* AddNode(TWalkState& st);
  void RunScript(TWalkState& st, const TScript* script);

  std::vector<const TContainer*> path_;
  std::vector<const TContainer*> shown_;  // sorted, filled only once the budget is spent
  std::size_t startNodes_;
  bool depthReported_ = false;
};

namespace {

void RunSteps(TWalkState& st, const Steps& steps);

TClassNode* AddContainerNodeIfMissing(TWalkState& st) {
  if (st.ContainerNode) return st.ContainerNode;
  const NodeForm& f = *st.Form;
  std::string caption;
  switch (f.caption) {
    case CaptionForm::Default: caption = ContainerCaption(*st.Container); break;
    case CaptionForm::Prefix: caption = f.literal + ContainerCaption(*st.Container); break;
    case CaptionForm::Text: caption = f.literal; break;
    case CaptionForm::None: break;
  }
  st.ContainerNode =
      st.ParentNode->Add(std::move(caption), XTypeImage(st.Container->Type), st.Container);
  st.ParentNode = st.ContainerNode;
  return st.ContainerNode;
}

void AddArray(TWalkState& st, const char* label, TValueKind kind) {
  TZyp& doc = *st.Doc;
  const std::size_t at = st.Cursor.Pos();
  const std::int32_t count = ReadVarInt(st.Cursor);
  st.Count = count;
  if (count <= 0) return;
  TClassNode* node = st.ParentNode->Add(Format("%s [%d]", {label, count}), 0);
  st.ListNode = node;
  const bool textKind = kind == vkString || kind == vkText;
  if (count <= 1000) {
    for (std::int32_t i = 0; i < count; ++i) AddValue(st, node, label, kind, false);
  } else if (doc.RemapMode && textKind) {
    // No nodes for a large array, but its string indices must still be rewritten.
    std::string ignored;
    for (std::int32_t i = 0; i < count; ++i) doc.ReadStringRef(st.Cursor, st.Container, ignored);
  } else {
    if (!IsVarIntKind(kind)) st.Cursor.Need(static_cast<std::uint64_t>(count) * KindSize(kind));
    for (std::int32_t i = 0; i < count; ++i) SkipValue(st.Cursor, kind);
  }
  node->Data = std::make_shared<TSetCntr>(st.Container, at, count, kind);
}

void AddChildList(TWalkState& st, const char* label, int image) {
  const std::int32_t count = st.Doc->ReadSetCount(st.Cursor, st.Container);
  st.Count = count;
  if (count <= 0) return;
  TClassNode* node =
      st.ParentNode->Add(Format("%s [%d]", {label, count}), image, st.Container->SetHandle);
  st.ListNode = node;
  for (std::int32_t i = 0; i < count; ++i) WalkChildRef(st, node);
}

void RunStep(TWalkState& st, const Step& s) {
  switch (s.op) {
    case Op::ContainerNode: AddContainerNodeIfMissing(st); break;
    case Op::Field: AddValue(st, st.ParentNode, s.label, s.kind, s.named); break;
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
      else st.Cursor.Seek(st.Cursor.Pos() - std::min(st.Cursor.Pos(), static_cast<std::size_t>(-s.n)));
      break;
    case Op::VarInt: st.LastVarInt = ReadVarInt(st.Cursor); break;
    case Op::NameString: {
      std::string name;
      st.Doc->ReadStringRef(st.Cursor, st.Container, name);
      RenameContainer(st, name, true);
      break;
    }
    case Op::Rename: RenameContainer(st, st.LastString, false); break;
    case Op::RenameFromLastName: RenameContainer(st, st.LastName, false); break;
    case Op::ParentImage: SetParentImage(st, s.n); break;
    case Op::If: RunSteps(st, s.cond.Holds(st) ? s.then : s.otherwise); break;
    case Op::Cut:
      st.CutFlag = st.Doc->CutMode;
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

bool HasContainerNodeStep(const Steps& steps) {
  for (const Step& s : steps)
    if (s.op == Op::ContainerNode) return true;
  return false;
}

}  // namespace

TClassNode* TWalkSession::AddNode(TWalkState& st) { return AddContainerNodeIfMissing(st); }

void TWalkSession::RunScript(TWalkState& st, const TScript* script) {
  TContainer* c = st.Container;
  static const NodeForm kPlain{};
  if (!script) {
    // A type without a script shows its node and reads nothing.
    if (c->Type == XTypes::XNone || static_cast<int>(c->Type) >= kXTypeCount - 1) {
      if (c->Id != 0)
        st.ContainerNode = st.ParentNode->Add(Format("XNone [%d]", {c->Id}), kImgPlain, c);
    } else {
      st.Form = &kPlain;
      AddNode(st);
    }
    return;
  }
  st.Form = &script->node;
  if (!HasContainerNodeStep(script->steps)) AddNode(st);
  const std::size_t start = IsHeaderless(c->Type) ? 0 : kBodyHeaderSize;
  if (static_cast<std::size_t>(c->Size()) < start)
    throw EReadError(Format("a body of %d bytes has no room for its header", {c->Size()}));
  st.Cursor = c->Reader(start);
  RunSteps(st, script->steps);
}

TClassNode* TWalkSession::Walk(TContainer* c, TClassNode* parent) {
  if (!c) return parent;
  TZyp& doc = Doc;

  // Progress: every container reached for the first time counts, skipped ones too.
  if (c->Id >= 0 && static_cast<std::size_t>(c->Id) < doc.Visited.size() &&
      doc.Visited[static_cast<std::size_t>(c->Id)] == 0 && c->Type != XTypes::XNone) {
    doc.Visited[static_cast<std::size_t>(c->Id)] = 1;
    ++doc.VisitedCount;
    if (Options.links) Options.links->SetTreeProgress(doc.VisitedCount);
  }
  if (doc.RemapMode && c->Processed) return nullptr;

  const TScript* script = Set.Find(c->Type);
  const bool onPath = std::find(path_.begin(), path_.end(), c) != path_.end();
  const bool tooDeep = static_cast<int>(path_.size()) >= Options.maxDepth || StackNearlyUsed();
  bool nodeOnly = onPath || tooDeep;
  if (!nodeOnly && OverBudget()) {
    if (!Tree.BudgetReported) {
      Tree.BudgetReported = true;
      Record(parent, "The class tree is too large: containers met again show only their own node");
    }
    nodeOnly = std::binary_search(shown_.begin(), shown_.end(), c);
  }
  if (nodeOnly) {
    // A container on its own path (a reference cycle), too deep or met again past the budget:
    // its node without fields. Its child links stay as the walk that is reading it leaves them.
    if (tooDeep && !depthReported_) {
      depthReported_ = true;
      Record(parent, Format("The references are nested more than %d deep; deeper containers show "
                            "only their own node",
                            {Options.maxDepth}));
    }
    if (doc.RemapMode) return nullptr;
    TWalkState st;
    st.Doc = &doc;
    st.Container = c;
    st.ParentNode = parent;
    st.Form = script ? &script->node : nullptr;
    static const NodeForm kPlain{};
    if (!st.Form) st.Form = &kPlain;
    return AddNode(st);
  }
  if (OverBudget()) shown_.insert(std::upper_bound(shown_.begin(), shown_.end(), c), c);

  c->ClearChilds();
  TWalkState st;
  st.Doc = &doc;
  st.Container = c;
  st.ParentNode = parent;
  st.CallerNode = parent;
  st.Session = this;
  st.Editions = Editions;
  st.CutFlag = false;
  path_.push_back(c);
  try {
    RunScript(st, script);
  } catch (const std::exception& e) {
    TClassNode* at = st.ContainerNode ? st.ContainerNode : parent;
    Record(at,
           Format("Error \"%s\" in AddClassTree() on %s ",
                  {ErrorClassName(e), ContainerCaption(*c)}),
           ErrorReason(e));
  }
  path_.pop_back();
  if (doc.RemapMode) c->Processed = true;
  return st.ContainerNode ? st.ContainerNode : parent;
}

TClassNode* AddClassTree(TZyp& doc, TContainer* container, TClassTree& tree, TClassNode* parent,
                         const TWalkOptions& options) {
  TWalkSession session(doc, tree, options);
  return session.Walk(container, parent ? parent : &tree.Root);
}

TClassNode* BuildClassTree(TZyp& doc, TContainer* container, TClassTree& tree,
                           const TWalkOptions& options) {
  tree.Clear();
  doc.Visited.assign(static_cast<std::size_t>(doc.Header.ContainerCount()) + 1, 0);
  doc.VisitedCount = 0;
  ClearAllNames(doc.Containers);
  ClearAllChilds(doc.Containers);
  return AddClassTree(doc, container, tree, nullptr, options);
}

// ---- Steps for the named functions ---------------------------------------------------------------

TClassNode* WalkChildRef(TWalkState& st, TClassNode* under) {
  return WalkChildId(st, st.Doc->ReadContainerRef(st.Cursor, st.Container), under);
}

TClassNode* WalkChildId(TWalkState& st, std::int32_t id, TClassNode* under) {
  TContainer* child = st.Container->AddChild(id);
  return st.Session->Walk(child, under);
}

TClassNode* AddPlainNode(TWalkState& st, std::string caption, int image) {
  return st.ParentNode->Add(std::move(caption), image);
}

void RenameContainer(TWalkState& st, const std::string& name, bool withLiteral,
                     const std::string& suffix) {
  st.Container->Name = name;
  if (!st.ContainerNode) return;
  std::string caption = ContainerCaption(*st.Container);
  if (withLiteral && st.Form &&
      (st.Form->caption == CaptionForm::Prefix || st.Form->caption == CaptionForm::Text))
    caption = st.Form->literal + caption;
  st.ContainerNode->Caption = caption + suffix;
}

void SetParentImage(TWalkState& st, int image) {
  TClassNode* n = st.CallerNode;
  if (n && n->Parent) n->ImageIndex = n->SelectedIndex = image;
}

}  // namespace dravik
