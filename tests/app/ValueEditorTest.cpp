// The value editor: every kind loaded and applied without a change gives back its bytes; the
// changes that matter write what they should; "Change value" in the window writes through the
// handle and rebuilds every node of the edited container in place.
#include "AppTestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>

#include <cmath>
#include <functional>
#include <numbers>

#include "app/dialogs/ChgValForm.h"
#include "app/widgets/PanelX.h"
#include "schema/EditHandles.h"

using namespace dravik;
using namespace dravik::test;

namespace {

constexpr const char* kNames[] = {"Zero", "One", "Two"};
const NameTable kTable(kNames);
// Every expected body below ends with these two bytes, so a value that grows, like the reference
// going from 127 to 128, has to move them along rather than write over them.
const Bytes kTrailer{0xEE, 0xEF};  // bytes after the value, which a write must keep

// Packs each float with PutF32 one after another, so a vector or matrix case lists its components
// in the order they lie in the body.
Bytes Floats(std::initializer_list<float> fs) {
  Bytes b;
  for (float f : fs) PutF32(b, f);
  return b;
}
// Gives a four-byte value from a bit pattern, as used for the signalling NaN, minus zero and the
// int32 cases, where the exact bits matter more than a number.
Bytes U32(std::uint32_t v) {
  Bytes b;
  PutU32(b, v);
  return b;
}

// One value in a container of its own: three header bytes, the value, two trailing bytes.
struct Value {
  TZyp doc;
  std::unique_ptr<TContainer> c;
  // Shared so that the form's EditedValue and the test point at one handle; the stale-handle test
  // changes the container under it after the form has been given it.
  std::shared_ptr<TCntrVal> handle = std::make_shared<TCntrVal>();

  Value(TValueKind kind, const Bytes& value) {
    // Index 0 is empty, and "alpha" sits at both 1 and 3, so the case with index 3 checks that a
    // later duplicate is written back as 3 and not folded to 1. With five entries, index 9 lies
    // beyond the table and a new text such as "gamma" is expected to land at index 5.
    doc.Strings = {"", "alpha", "beta", "alpha", "line1\r\nline2"};
    c = std::make_unique<TContainer>(&doc.Containers, 1);
    // The body is three header bytes, the value, then kTrailer; Position 3 below points just past
    // the header at the value.
    c->LoadFromStream(Concat({Bytes{0, 0, 0}, value, kTrailer}));
    handle->Name = "Label";
    handle->Position = 3;
    handle->Kind = kind;
    handle->Container = c.get();
    // Records the container's version as the handle is built; aStaleHandleIsRefused splices the
    // body afterwards so that this no longer matches and the form must refuse.
    handle->BodyVersion = c->Version();
    handle->EnumNames = kTable;
    // The enum table holds values 0 to 2, so the enum cases with 7 or 9 lie past it and must still
    // round-trip unchanged.
    handle->EnumMax = 2;
  }
  // Copies the bytes, so a body taken before Apply stays as it was for the comparison afterwards.
  Bytes Body() const { return Bytes(c->Bytes().begin(), c->Bytes().end()); }
};

// The name goes into each QVERIFY2 message so a failing kind can be told apart inside the one
// loop.
struct Case {
  const char* name;
  TValueKind kind;
  Bytes value;
};

// Built once and kept for the process. The cases are edge encodings a rewrite could normalise,
// such as a varint with a needless continuation byte, a signalling NaN, minus zero, an enum past
// its table and a fourCC with zero bytes. Each must come back byte for byte when nothing is
// changed.
const std::vector<Case>& EveryKind() {
  static const std::vector<Case> cases = {
      {"string", vkString, {1}},
      {"string: a later index of the same text", vkString, {3}},
      {"string: an index beyond the table", vkString, {9}},
      {"string: a varint with a needless byte", vkString, {0x81, 0x00}},
      {"text with a CR LF line break", vkText, {4}},
      {"float: a signalling NaN", vkFloat, U32(0x7FA00001)},
      {"float6: minus zero", vkFloat6, U32(0x80000000)},
      {"vector3", vkVector3, Floats({1.1f, -2.2f, 3.3e30f})},
      {"angles: values degrees do not give back", vkAngles3, Floats({0.3f, 1e-8f, 3.0f})},
      {"vector4", vkVector4, Floats({0.1f, 0.2f, 0.3f, 0.4f})},
      {"vector4B", vkVector4B, Floats({-1, 2, -3, 4})},
      {"matrix43 with more decimals than shown", vkMatrix43,
       Floats({0.123456f, 1, 2, 3, 4, 5, 6, 7, 8, 9.87654f, 10, 11})},
      {"matrix44", vkMatrix44,
       Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.001f, 2.5f, -3.75f, 1})},
      {"int32 -5", vkInt32, U32(static_cast<std::uint32_t>(-5))},
      {"int32 lowest", vkInt32, U32(0x80000000)},
      {"bool 2", vkBool, {2}},
      {"int16 lowest", vkInt16, {0x00, 0x80}},
      {"colorF outside -3..3", vkColorF, Floats({5.0f, -4.0f, 0.5f})},
      {"color4ub", vkColor4ub, {255, 0, 128, 7}},
      {"vector2", vkVector2, Floats({0.5f, -0.25f})},
      {"int8 0xFF", vkInt8, {0xFF}},
      {"enum32 in the table", vkEnum32, U32(1)},
      {"enum32 past the table", vkEnum32, U32(7)},
      {"enum32 -1", vkEnum32, U32(0xFFFFFFFF)},
      {"enum8 in the table", vkEnum8, {2}},
      {"enum8 NONE", vkEnum8, {0xFF}},
      {"enum8 past the table", vkEnum8, {9}},
      {"ref 127", vkRef, {0x7F}},
      {"ref 0 in two bytes", vkRef, {0x80, 0x00}},
      {"ref at the varint's limit", vkRef, {0xFF, 0xFF, 0xFF, 0x7F}},
      {"fourCC with zero bytes inside", vkFourCC, {'a', 0, 'b', 0}},
      {"fourCC", vkFourCC, {'A', 'B', 'C', 'D'}},
  };
  return cases;
}

// A change a user makes on the dialog's page.
void Type(TEditX* e, const QString& text) {
  e->setText(text);
  // The text is committed here, so the page holds it as entered before the test clicks Apply,
  // without needing a focus change or key events.
  e->CommitText();
}

// The same typed key by key and ended with Enter, as a user does.
void Enter(TEditX* e, const QString& text) {
  // Selecting all first makes the typed keys replace the whole text rather than add to it.
  e->selectAll();
  QTest::keyClicks(e, text);
  // Return ends the entry. aRefusalEndedWithEnterIsReportedAtOnce relies on this to get a refusal
  // reported before any Apply.
  QTest::keyClick(e, Qt::Key_Return);
}

struct Change {
  const char* name;
  TValueKind kind;
  Bytes value;
  std::function<void(TChgValForm&)> edit;
  // Only the value's bytes; the test wraps them with the three header bytes and kTrailer before
  // comparing the whole body.
  Bytes expected;  // the value's bytes after Apply
};

// Kept as a float so the angle cases compare against the exact float nearest to pi, the value 180
// degrees must be written as.
float Pi() { return std::numbers::pi_v<float>; }

const std::vector<Change>& Changes() {
  // Worked numbers behind the cases. 2.5 into int16 gives 2, since halves round to even. 128 into
  // int8 gives 0x80. "ab" as a fourCC is padded with zeros to 'a','b',0,0. A reference of 128
  // takes two varint bytes, 0x80 0x01: the low seven bits are 0 with the continuation bit set,
  // then 1. 1e40 degrees is about 1.745e38 radians, which is still below the largest float.
  static const std::vector<Change> cases = {
      {"int32 keeps its full range", vkInt32, U32(static_cast<std::uint32_t>(-5)),
       [](TChgValForm& f) { Type(f.ValXInt, "-7"); }, U32(static_cast<std::uint32_t>(-7))},
      {"180 degrees is the float nearest to pi", vkAngles3, Floats({Pi() / 2, 0.25f, 0}),
       [](TChgValForm& f) { Type(f.ValRVectorX, "180"); }, Floats({Pi(), 0.25f, 0})},
      {"int16 rounds halves to even",
       vkInt16,
       {0, 0},
       [](TChgValForm& f) { f.ValXUint->SetFloatVal(2.5); },
       {2, 0}},
      {"int8 shown as 0..255",
       vkInt8,
       {0xFF},
       [](TChgValForm& f) { Type(f.ValXByte, "128"); },
       {0x80}},
      {"fourCC shorter than four",
       vkFourCC,
       {'A', 'B', 'C', 'D'},
       [](TChgValForm& f) { f.EditX4Char->setText("ab"); },
       {'a', 'b', 0, 0}},
      {"enum8 NONE typed",
       vkEnum8,
       {2},
       [](TChgValForm& f) { f.ListIntVal->setEditText("NONE"); },
       {0xFF}},
      {"enum8 item chosen",
       vkEnum8,
       {0xFF},
       [](TChgValForm& f) { f.ListIntVal->setCurrentIndex(1); },
       {1}},
      {"enum32 item chosen", vkEnum32, U32(0),
       [](TChgValForm& f) { f.ListIntVal->setCurrentIndex(2); }, U32(2)},
      {"enum32 with no item chosen keeps its value", vkEnum32, U32(7),
       [](TChgValForm& f) { f.ListIntVal->setEditText("junk"); }, U32(7)},
      {"bool", vkBool, {2}, [](TChgValForm& f) { f.ValXBool->setCurrentIndex(0); }, {0}},
      {"bool typed as an item",
       vkBool,
       {0},
       [](TChgValForm& f) { f.ValXBool->setEditText("True"); },
       {1}},
      {"bool typed as neither item",
       vkBool,
       {0},
       [](TChgValForm& f) { f.ValXBool->setEditText("maybe"); },
       {0xFF}},
      {"color4ub from the colour dialog",
       vkColor4ub,
       {255, 0, 128, 7},
       [](TChgValForm& f) {
         // The colour dialog's choice supplies red, green and blue, and alpha comes from its own
         // edit, giving 1, 2, 3, 200.
         f.DialogColor = QColor(1, 2, 3);
         Type(f.ValXColorA, "200");
       },
       {1, 2, 3, 200}},
      {"matrix43's fourth column is not stored", vkMatrix43,
       Floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 7, 8, 9}),
       [](TChgValForm& f) {
         // Matrix[3] is M1_4, which matrix43 does not store, so typing 5 there changes nothing.
         // Matrix[12] is M4_1, which lands in the tenth stored float: (4 - 1) * 3 + 0 = 9.
         Type(f.Matrix[3], "5");
         Type(f.Matrix[12], "-1");
       },
       Floats({1, 0, 0, 0, 1, 0, 0, 0, 1, -1, 8, 9})},
      {"matrix44 cell", vkMatrix44, Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}),
       [](TChgValForm& f) { Type(f.Matrix[7], "0.5"); },
       Floats({1, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 1, 0, 0, 0, 0, 1})},
      {"int32 at the top of its range", vkInt32, U32(0),
       [](TChgValForm& f) { Type(f.ValXInt, "2147483647"); }, U32(0x7FFFFFFF)},
      {"colorF at its limit", vkColorF, Floats({5.0f, 0.5f, 0.25f}),
       [](TChgValForm& f) { Type(f.ValXFColorR, "-3"); }, Floats({-3.0f, 0.5f, 0.25f})},
      {"angles whose radians a float holds", vkAngles3, Floats({0, 0, 0}),
       [](TChgValForm& f) { Type(f.ValRVectorX, "1e40"); },
       Floats({static_cast<float>(1e40 * std::numbers::pi / 180), 0, 0})},
      {"ref growing from 127 to 128",
       vkRef,
       {0x7F},
       [](TChgValForm& f) { Type(f.ValXInt, "128"); },
       {0x80, 0x01}},
      {"string already in the table",
       vkString,
       {1},
       [](TChgValForm& f) { f.ValXString->setEditText("beta"); },
       {2}},
      {"string new to the table",
       vkString,
       {1},
       [](TChgValForm& f) { f.ValXString->setEditText("gamma"); },
       {5}},
      {"text new to the table",
       vkText,
       {4},
       [](TChgValForm& f) { f.ValXText->setPlainText("one\ntwo"); },
       {5}},
  };
  return cases;
}

// A text a value cannot take, typed into one of its page's edits, and the one message it gives.
struct Refused {
  const char* name;
  TValueKind kind;
  Bytes value;
  // Picks which of the page's edits receives the typed text, since the message names a component
  // such as Y, Z, M2_2, Alpha or R after the value's name.
  std::function<TEditX*(TChgValForm&)> edit;
  const char* typed;
  const char* message;
};

const std::vector<Refused>& RefusedTexts() {
  // 1e39 and -1e39 exceed a float's range of about 3.4e38, while 1e999 exceeds even a double. 2e40
  // degrees is about 3.49e38 radians, which is just past the largest float, unlike the 1e40 that
  // Changes accepts. Matrix[5] is M2_2 because the grid has four columns. 268435455 is 2^28 - 1,
  // the most that four seven-bit varint bytes hold, matching the "ref at the varint's limit" case.
  static const std::vector<Refused> cases = {
      {"not a number", vkFloat, Floats({2.5f}), [](TChgValForm& f) { return f.ValXFloat; }, "nan",
       "\"nan\" is not a value for Label: it is not a number."},
      {"an infinity", vkFloat, Floats({2.5f}), [](TChgValForm& f) { return f.ValXFloat; }, "-inf",
       "\"-inf\" is not a value for Label: it is not a number."},
      {"beyond a double", vkFloat, Floats({2.5f}), [](TChgValForm& f) { return f.ValXFloat; },
       "1e999", "\"1e999\" is not a value for Label: it is outside the range of a 32-bit float."},
      {"beyond a float", vkFloat, Floats({2.5f}), [](TChgValForm& f) { return f.ValXFloat; },
       "1e39", "\"1e39\" is not a value for Label: it is outside the range of a 32-bit float."},
      {"too close to zero for a double", vkFloat, Floats({2.5f}),
       [](TChgValForm& f) { return f.ValXFloat; }, "1e-999",
       "\"1e-999\" is not a value for Label: it is too close to zero to be held."},
      {"a vector's component", vkVector3, Floats({1, 2, 3}),
       [](TChgValForm& f) { return f.ValXVectorY; }, "-1e39",
       "\"-1e39\" is not a value for Label Y: it is outside the range of a 32-bit float."},
      {"degrees whose radians no float holds", vkAngles3, Floats({0, 0, 0}),
       [](TChgValForm& f) { return f.ValRVectorZ; }, "2e40",
       "\"2e40\" is not a value for Label Z: it is outside the range of a 32-bit float."},
      {"a matrix cell", vkMatrix44, Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}),
       [](TChgValForm& f) { return f.Matrix[5]; }, "Infinity",
       "\"Infinity\" is not a value for Label M2_2: it is not a number."},
      {"int32 above its range", vkInt32, U32(9), [](TChgValForm& f) { return f.ValXInt; },
       "3000000000",
       "\"3000000000\" is not a value for Label: it is above the maximum, 2147483647."},
      {"int32 beyond a double", vkInt32, U32(9), [](TChgValForm& f) { return f.ValXInt; }, "-1e999",
       "\"-1e999\" is not a value for Label: it is below the minimum, -2147483648."},
      {"a byte below 0",
       vkInt8,
       {200},
       [](TChgValForm& f) { return f.ValXByte; },
       "-1",
       "\"-1\" is not a value for Label: it is below the minimum, 0."},
      {"alpha above 255",
       vkColor4ub,
       {1, 2, 3, 4},
       [](TChgValForm& f) { return f.ValXColorA; },
       "256",
       "\"256\" is not a value for Label Alpha: it is above the maximum, 255."},
      {"a colour component above 3", vkColorF, Floats({0.5f, 0.5f, 0.5f}),
       [](TChgValForm& f) { return f.ValXFColorR; }, "7",
       "\"7\" is not a value for Label R: it is above the maximum, 3."},
      {"a reference past the varint's limit",
       vkRef,
       {0x7F},
       [](TChgValForm& f) { return f.ValXInt; },
       "300000000",
       "\"300000000\" is not a value for Label: it is above the maximum, 268435455."},
  };
  return cases;
}

// The window's walks: a group with a reference list, and a container with four values.
const TScriptSet& ValueScripts() {
  // Built once by the lambda and kept static, so every Opened shares one set that outlives each
  // window.
  static const TScriptSet set = [] {
    TScriptSet s;
    s.Add({XTypes::XGroup}, {List("childs", kImgPlain)});
    // Flags is a vkHex32, which valuesWithoutAPageOpenNothing expects to open no dialog.
    s.Add({XTypes::XTransform}, {Field("Link", vkRef), Field("Label", vkString),
                                 Field("Size", vkInt32), Field("Flags", vkHex32)});
    return s;
  }();
  return set;
}

// 1 XGroup (root: 2, 3), 2 and 3 XGroup (both: 4), 4 XTransform (#127, "alpha", 9, 0x10).
Bytes DiamondFile() {
  // Container 4 is listed by both 2 and 3, so the tree shows its four values twice. That is why
  // the tests expect two nodes each for Link, Size and Flags.
  FileSpec f;
  f.strings = {"alpha"};
  // Three header bytes, then the reference 127 as one varint byte, then string index 1. Index 1 is
  // "alpha", because pendingStringEditsAreAppliedFirst sees the table begin with an empty entry.
  Bytes values{0, 0, 0, 0x7F, 1};
  PutI32(values, 9);
  PutU32(values, 0x10);
  f.Add("XGroup", GroupBody({2, 3}))
      .Add("XGroup", GroupBody({4}))
      .Add("XGroup", GroupBody({4}))
      .Add("XTransform", values);
  return f.Build();
}

struct Opened {
  TempDir dir;
  Window w;
  Opened() {
    TWalkOptions options;
    options.scripts = &ValueScripts();
    w->SetWalkOptions(options);
    w->OpenDocument(WriteFile(dir, "values.zyp", DiamondFile()));
    // Messages from opening the file are dropped, so each test sees only the boxes its own steps
    // raise.
    w.dialogs->messages.clear();
  }
  // The XTransform's container, whose body holds the four values the tests edit.
  TContainer* Values() const { return w->Doc().Containers[4]; }
  Bytes Body() const { return Bytes(Values()->Bytes().begin(), Values()->Bytes().end()); }
  // Every node of the class tree whose caption starts with a text.
  std::vector<TClassNode*> Nodes(const QString& caption) const {
    std::vector<TClassNode*> found;
    auto* model = w->ClassModel();
    for (TClassNode* n = model->First(); n; n = model->Next(n))
      if (QString::fromStdString(n->Caption()).startsWith(caption)) found.push_back(n);
    return found;
  }
  // Runs "Change value" on a node; `edit` acts on the dialog once it is up (null: no dialog
  // is expected). Returns whether a dialog came up.
  bool ChangeValue(TClassNode* node, std::function<void(TChgValForm&)> edit) {
    w.Select(node);
    bool shown = false;
    QTimer::singleShot(0, [&] {
      auto* form = qobject_cast<TChgValForm*>(QApplication::activeModalWidget());
      if (!form) return;
      shown = true;
      if (edit) edit(*form);
      else form->reject();
    });
    w->StructureCommands().Changevalue1Click();
    // When no dialog blocked, this runs the pending timer now, while the shown and edit it
    // captures by reference still exist.
    QCoreApplication::processEvents();
    return shown;
  }
};

// A value node built before a splice would still carry the old version; every node's BodyVersion
// must match its container's current Version after a rebuild.
bool AllHandlesCurrent(const Window& w) {
  auto* model = w->ClassModel();
  for (TClassNode* n = model->First(); n; n = model->Next(n))
    if (const TCntrVal* v = n->AsCntrVal())
      if (v->BodyVersion != v->Container->Version()) return false;
  return true;
}

}  // namespace

class ValueEditorTest : public QObject {
  Q_OBJECT

 private slots:
  // Loading any value and applying it unchanged writes back the very bytes it held.
  void everyKindRoundTripsByteForByte() {
    FakeDialogs dialogs;
    // One form is reused across all kinds, so FormShow must reload every page from the new handle
    // rather than keep the last kind's state.
    TChgValForm form;
    form.Dialogs = &dialogs;
    for (const Case& k : EveryKind()) {
      Value v(k.kind, k.value);
      const Bytes before = v.Body();
      // Applying an unchanged string or text must not append a copy to the table, even for a
      // duplicate like index 3.
      const std::size_t strings = v.doc.Strings.size();
      form.Doc = &v.doc;
      // Each line is an index, an equals sign and the text, in the form the dialog lists the
      // table.
      form.StringLines = {"01=alpha", "02=beta", "03=alpha", "04=line1\r\nline2"};
      form.EditedValue = v.handle;
      QVERIFY2(form.FormShow(), k.name);
      // FormShow must pick the page that belongs to the kind before Apply reads from it.
      QCOMPARE(form.Page->currentIndex(), TChgValForm::PageOfKind(k.kind));
      form.ApplyClick();
      QVERIFY2(form.result() == QDialog::Accepted, k.name);
      QVERIFY2(v.Body() == before, k.name);
      QVERIFY2(v.doc.Strings.size() == strings, k.name);
    }
  }

  void pagesShowTheStoredValues() {
    TChgValForm form;
    Value angles(vkAngles3, Floats({std::numbers::pi_v<float>, 0, 0}));
    form.Doc = &angles.doc;
    form.EditedValue = angles.handle;
    QVERIFY(form.FormShow());
    QCOMPARE(form.Panel1->text(), QStringLiteral("Label"));
    // The float nearest to pi lies a little above it.
    QCOMPARE(form.ValRVectorX->text(), QStringLiteral("180.000005"));

    Value matrix(vkMatrix43, Floats({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    form.Doc = &matrix.doc;
    form.EditedValue = matrix.handle;
    QVERIFY(form.FormShow());
    // The twelve stored floats fill three columns of each row, so stored 2 is M1_2 and stored 4 is
    // M2_1. The fourth column shows 0 except M4_4, which shows 1.
    QCOMPARE(form.Matrix[1]->GetValue(), 2.0);   // M1_2
    QCOMPARE(form.Matrix[4]->GetValue(), 4.0);   // M2_1
    QCOMPARE(form.Matrix[3]->GetValue(), 0.0);   // M1_4
    QCOMPARE(form.Matrix[15]->GetValue(), 1.0);  // M4_4

    Value byte(vkInt8, {0xFF});
    form.Doc = &byte.doc;
    form.EditedValue = byte.handle;
    QVERIFY(form.FormShow());
    QCOMPARE(form.ValXByte->text(), QStringLiteral("255"));

    Value text(vkString, {2});
    form.Doc = &text.doc;
    // The text after the first '=' is kept whole, as "beta=x" shows, and a line with no '=' is
    // listed as it stands. Index 2 still selects the second item.
    form.StringLines = {"01=alpha", "02=beta=x", "noequals"};
    form.EditedValue = text.handle;
    QVERIFY(form.FormShow());
    QCOMPARE(form.ValXString->currentText(), QStringLiteral("beta"));
    QCOMPARE(form.ValXString->count(), 3);
    QCOMPARE(form.ValXString->itemText(1), QStringLiteral("beta=x"));
    QCOMPARE(form.ValXString->itemText(2), QStringLiteral("noequals"));

    Value color(vkColor4ub, {255, 0, 128, 7});
    form.Doc = &color.doc;
    form.EditedValue = color.handle;
    QVERIFY(form.FormShow());
    // Red, green and blue go into DialogColor and alpha into its own edit, the reverse of the
    // colour case in Changes.
    QCOMPARE(form.DialogColor, QColor(255, 0, 128));
    QCOMPARE(form.ValXColorA->GetValue(), 7.0);
  }

  void changesWriteWhatTheyShould() {
    FakeDialogs dialogs;
    TChgValForm form;
    form.Dialogs = &dialogs;
    for (const Change& k : Changes()) {
      Value v(k.kind, k.value);
      form.Doc = &v.doc;
      form.StringLines = {"01=alpha", "02=beta", "03=alpha", "04=line1\r\nline2"};
      form.EditedValue = v.handle;
      QVERIFY2(form.FormShow(), k.name);
      k.edit(form);
      form.ApplyClick();
      QVERIFY2(form.result() == QDialog::Accepted, k.name);
      // The header and trailer around the value must be untouched whatever the change wrote.
      const Bytes expected = Concat({Bytes{0, 0, 0}, k.expected, kTrailer});
      QVERIFY2(v.Body() == expected, k.name);
      // An accepted change must raise no message box.
      QVERIFY2(dialogs.messages.empty(), k.name);
    }
  }

  // A text the value cannot take is refused when Apply is clicked: one box names the value and
  // the reason, the edit shows the value it had and the dialog stays open; the next Apply writes
  // the bytes as they were.
  void refusedTextsAreReportedAndKeepTheDialogOpen() {
    for (const Refused& k : RefusedTexts()) {
      Value v(k.kind, k.value);
      const Bytes before = v.Body();
      FakeDialogs dialogs;
      TChgValForm form;
      form.Dialogs = &dialogs;
      form.Doc = &v.doc;
      form.EditedValue = v.handle;
      QVERIFY2(form.FormShow(), k.name);
      // The form is shown and made active because the keys and mouse clicks below go to real
      // widgets.
      form.show();
      QVERIFY(QTest::qWaitForWindowActive(&form));
      TEditX* edit = k.edit(form);
      // Kept so the test can check that a refused text is replaced by the value the edit showed
      // before.
      const QString shown = edit->text();
      edit->setFocus();
      edit->selectAll();
      QTest::keyClicks(edit, QString::fromLatin1(k.typed));
      QTest::mouseClick(form.Apply, Qt::LeftButton);
      QCOMPARE(dialogs.Texts(), QStringList{QString::fromLatin1(k.message)});
      QCOMPARE(dialogs.messages[0].caption, QStringLiteral("Error"));
      QCOMPARE(dialogs.messages[0].icon, TMessageIcon::Error);
      QVERIFY2(form.isVisible(), k.name);
      QCOMPARE(edit->text(), shown);

      // After the refusal the edit holds its old value again, so this Apply closes the dialog as
      // accepted but writes nothing.
      QTest::mouseClick(form.Apply, Qt::LeftButton);
      QVERIFY2(!form.isVisible(), k.name);
      QCOMPARE(form.result(), int(QDialog::Accepted));
      QVERIFY2(!form.Written, k.name);
      QVERIFY2(v.Body() == before, k.name);
      QCOMPARE(dialogs.messages.size(), std::size_t{1});
    }
  }

  // Ended with Enter, a refused text is reported at once; Apply then writes what the edit holds.
  void aRefusalEndedWithEnterIsReportedAtOnce() {
    Value v(vkFloat, Floats({2.5f}));
    FakeDialogs dialogs;
    TChgValForm form;
    form.Dialogs = &dialogs;
    form.Doc = &v.doc;
    form.EditedValue = v.handle;
    QVERIFY(form.FormShow());
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.ValXFloat->setFocus();
    Enter(form.ValXFloat, "3");
    // "3" is committed first by Enter, so when "nan" is refused the edit falls back to 3 and not
    // to 2.5.
    Enter(form.ValXFloat, "nan");
    // QTRY_COMPARE waits for the event loop, in case the report arrives after the key event
    // returns.
    QTRY_COMPARE(dialogs.Texts(),
                 QStringList{"\"nan\" is not a value for Label: it is not a number."});
    QCOMPARE(form.ValXFloat->GetValue(), 3.0);
    QTest::mouseClick(form.Apply, Qt::LeftButton);
    QVERIFY(!form.isVisible());
    QVERIFY(form.Written);
    QVERIFY(v.Body() == Concat({Bytes{0, 0, 0}, Floats({3.0f}), kTrailer}));
    QCOMPARE(dialogs.messages.size(), std::size_t{1});
  }

  void aNewTextIsAppendedToTheTable() {
    TChgValForm form;
    Value v(vkString, {1});
    form.Doc = &v.doc;
    form.EditedValue = v.handle;
    QVERIFY(form.FormShow());
    form.ValXString->setEditText("gamma");
    form.ApplyClick();
    // Five entries before, so "gamma" becomes the sixth, at the end.
    QCOMPARE(v.doc.Strings.size(), std::size_t{6});
    QCOMPARE(v.doc.Strings.back(), std::string("gamma"));
  }

  // A body that changed under the handle is never written over.
  void aStaleHandleIsRefused() {
    TChgValForm form;
    Value v(vkInt32, U32(1));
    form.Doc = &v.doc;
    form.EditedValue = v.handle;
    // Inserting a byte at the front moves the value and changes the version, so the handle no
    // longer matches the body and FormShow fails with a LastError.
    v.c->Splice(0, 0, Bytes{0x42});
    QVERIFY(!form.FormShow());
    QVERIFY(!form.LastError.isEmpty());

    Value w(vkString, {1});
    form.Doc = &w.doc;
    form.EditedValue = w.handle;
    QVERIFY(form.FormShow());
    form.ValXString->setEditText("gamma");
    // Here the splice comes after FormShow but before Apply: Apply must reject and leave both the
    // body and the string table as they were.
    w.c->Splice(0, 0, Bytes{0x42});
    const Bytes spliced = w.Body();
    form.ApplyClick();
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QVERIFY(!form.LastError.isEmpty());
    QVERIFY(w.Body() == spliced);
    QCOMPARE(w.doc.Strings.size(), std::size_t{5});  // nothing appended either
  }

  // The reference grows by a byte: the body is spliced, the later values still read right, both
  // nodes of the container are rebuilt and no node keeps a handle into the old body.
  void changeValueSplicesAndRebuildsEveryNode() {
    Opened o;
    const std::vector<TClassNode*> links = o.Nodes("Link = #127");
    QCOMPARE(links.size(), std::size_t{2});
    // Expanded before the change, so the check after it shows the rebuild kept the tree's
    // expansion.
    o.w->ClassTreeView()->expand(o.w->ClassModel()->IndexOf(o.w.Node("XGroup [1]")));
    // links[1] is the second copy of the value; the selection check below expects it back under
    // XGroup [3] and not moved to the first copy.
    QVERIFY(o.ChangeValue(links[1], [](TChgValForm& f) {
      Type(f.ValXInt, "128");
      f.Apply->click();
    }));
    // The reference grows from one byte to two, and the string index, 9 and 0x10 follow one byte
    // later.
    Bytes expected{0, 0, 0, 0x80, 0x01, 1};
    PutI32(expected, 9);
    PutU32(expected, 0x10);
    QVERIFY(o.Body() == expected);
    QCOMPARE(o.Nodes("Link = #128").size(), std::size_t{2});
    // Both copies of the later values still read the same after the shift, which shows they were
    // rebuilt from the spliced body.
    QCOMPARE(o.Nodes("Size = 9").size(), std::size_t{2});
    QCOMPARE(o.Nodes("Flags = 0x10").size(), std::size_t{2});
    QVERIFY(AllHandlesCurrent(o.w));
    // The rest of the tree as it was; the edited value selected again.
    QVERIFY(o.w->ClassTreeView()->isExpanded(o.w->ClassModel()->IndexOf(o.w.Node("XGroup [1]"))));
    QVERIFY(o.w->SelectedNode());
    QCOMPARE(QString::fromStdString(o.w->SelectedNode()->Caption()), QStringLiteral("Link = #128"));
    QCOMPARE(o.w->SelectedNode()->Parent->Parent->Parent->Caption(), std::string("XGroup [3]"));
    QVERIFY(o.w.Control<QPushButton>("ButSaveZyp")->isEnabled());
    QVERIFY(o.w.dialogs->messages.empty());
  }

  void aNewStringReachesTheStringTableEditor() {
    Opened o;
    QVERIFY(o.ChangeValue(o.w.Node("Label = alpha"), [](TChgValForm& f) {
      f.ValXString->setEditText("gamma");
      f.Apply->click();
    }));
    QCOMPARE(o.w->Doc().Strings.back(), std::string("gamma"));
    QCOMPARE(o.w->StringTablePage().Model()->Rows().back().second, std::string("gamma"));
    QCOMPARE(o.Nodes("Label = gamma").size(), std::size_t{2});
  }

  // Edits waiting in the string table go in before the value's text is added after them.
  void pendingStringEditsAreAppliedFirst() {
    Opened o;
    auto* model = o.w->StringTablePage().Model();
    // The model's row 0 is the document's "alpha": afterwards the table is "", "renamed", "gamma"
    // and the model shows two rows, so entry 0 is not listed.
    model->setData(model->index(0, 1), QStringLiteral("renamed"));
    QVERIFY(o.w->StringTablePage().StringsDirty);
    QVERIFY(o.ChangeValue(o.w.Node("Label = alpha"), [](TChgValForm& f) {
      f.ValXString->setEditText("gamma");
      f.Apply->click();
    }));
    QCOMPARE(o.w->Doc().Strings, (std::vector<std::string>{"", "renamed", "gamma"}));
    QVERIFY(!o.w->StringTablePage().StringsDirty);
    QCOMPARE(model->rowCount(), 2);
  }

  // In the window, through "Change value": a refused text keeps the dialog open, and an Apply
  // that writes the bytes the value held (the same number typed again) changes nothing: Save stays
  // off and leaving the document asks nothing.
  void anApplyOfTheSameBytesChangesNothing() {
    Opened o;
    const Bytes before = o.Body();
    bool stayedOpen = false;
    // "nan" is refused first; then 9 is typed again, so the second Apply writes the bytes the
    // value already held.
    QVERIFY(o.ChangeValue(o.w.Node("Size = 9"), [&](TChgValForm& f) {
      f.ValXInt->setFocus();
      f.ValXInt->selectAll();
      QTest::keyClicks(f.ValXInt, QStringLiteral("nan"));
      QTest::mouseClick(f.Apply, Qt::LeftButton);
      stayedOpen = f.isVisible();
      f.ValXInt->selectAll();
      QTest::keyClicks(f.ValXInt, QStringLiteral("9"));
      QTest::mouseClick(f.Apply, Qt::LeftButton);
    }));
    QVERIFY(stayedOpen);
    QCOMPARE(o.w.dialogs->Texts(),
             QStringList{"\"nan\" is not a value for Size: it is not a number."});
    QVERIFY(o.Body() == before);
    // Writing identical bytes must not mark the document as changed, so Save stays disabled.
    QVERIFY(!o.w->HasUnsavedChanges());
    QVERIFY(!o.w.Control<QPushButton>("ButSaveZyp")->isEnabled());
  }

  void cancelLeavesTheBodyAlone() {
    Opened o;
    const Bytes before = o.Body();
    // A null edit makes ChangeValue reject the dialog, which must leave the body and Save as they
    // were.
    QVERIFY(o.ChangeValue(o.w.Node("Size = 9"), nullptr));
    QVERIFY(o.Body() == before);
    QVERIFY(!o.w.Control<QPushButton>("ButSaveZyp")->isEnabled());
  }

  void valuesWithoutAPageOpenNothing() {
    Opened o;
    // A vkHex32 value and a group node have no page, so no dialog may come up.
    QVERIFY(!o.ChangeValue(o.w.Node("Flags = 0x10"), nullptr));
    QVERIFY(!o.ChangeValue(o.w.Node("XGroup [1]"), nullptr));
  }

  void aBodyChangedBehindTheTreeIsRefused() {
    Opened o;
    TClassNode* size = o.w.Node("Size = 9");  // shown while the body is the one the walk read
    // Reloading the body with its own bytes keeps the content but makes the handles the tree holds
    // stale.
    o.Values()->LoadFromStream(o.Body());     // a new body: the tree's handles are stale
    const Bytes before = o.Body();
    // The refusal comes before any dialog appears, as one Error box, and the body stays as it was.
    QVERIFY(!o.ChangeValue(size, [](TChgValForm& f) { f.Apply->click(); }));
    QCOMPARE(o.w.dialogs->messages.size(), std::size_t{1});
    QCOMPARE(o.w.dialogs->messages[0].caption, QStringLiteral("Error"));
    QVERIFY(o.Body() == before);
  }

  void theHexViewShowsTheEditedBytes() {
    Opened o;
    o.w.Select(o.w.Node("XTransform [4]"));
    o.w->SetCurrentPage(kPageHex);
    // The first five bytes are the header, the reference 0x7f and the string index 1, in
    // lower-case hex separated by spaces.
    QCOMPARE(o.w.Control<QPlainTextEdit>("HexEdit")->toPlainText().left(15),
             QStringLiteral("00 00 00 7f 01 "));
    QVERIFY(o.ChangeValue(o.w.Node("Link = #127"), [](TChgValForm& f) {
      Type(f.ValXInt, "5");
      f.Apply->click();
    }));
    // 5 still fits in one varint byte, so only the fourth byte changes and the string index stays
    // in place.
    QCOMPARE(o.w.Control<QPlainTextEdit>("HexEdit")->toPlainText().left(15),
             QStringLiteral("00 00 00 05 01 "));
  }
};

QTEST_MAIN(ValueEditorTest)
#include "ValueEditorTest.moc"
