// Damaged container files: every truncation, and patched counts, offsets and bytes across the whole
// file. Each load must end in one of three ways (clean, an error shown through UiLinks, or an
// EFileError) and must leave a document that either saves to a file that loads again or is
// refused by the writer. A load that is not clean says why: a type table that counts otherwise
// than the header, a file that ends before its last container, or an error that stopped it. A clean
// load may warn of bytes after the last container, which the save must then carry, of a root that
// names no container, and of first bytes other than "MOIK", which the save keeps too. Run under the
// sanitizers, this also shows any read outside the buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "document/ZypLib.h"
#include "support/FakeUiLinks.h"
#include "support/ZypFileBuilder.h"

namespace dravik {
namespace {

using test::Body;
using test::Bytes;
using test::FakeUiLinks;
using test::ZypFileBuilder;

// Records found by their tags only, with strings, an unknown type and an untagged first record.
ZypFileBuilder ScannedFile() {
  ZypFileBuilder b;
  b.strings = {"root", "child", "Gr\u00FC\u00DFe", "", "child", "\xFF\xFE"};
  auto& first = b.AddType("XTechnique");
  first.records = {{false, Body({1, 2, 3})}, {true, Body({2, 0x80, 0x01})}};
  auto& unknown = b.AddType("NotAKnownType");
  unknown.records = {{true, Body({3, 'C', 'T', 'N'})}, {true, Body({6})}};
  b.AddType("XAttrPass");
  auto& last = b.AddType("XUniformTime");
  last.records = {{true, Body({4, 1, 2, 3, 4, 5, 6, 7, 8})}};
  b.rootIndex = 1;
  return b;
}

// Types whose records are measured, some without a tag, after the short tag block.
ZypFileBuilder MeasuredFile() {
  ZypFileBuilder b;
  b.shortTagBlock = true;
  b.strings = {"graph", "entry", "set"};
  auto& sets8 = b.AddType("XIndexSet8");
  sets8.records = {{true, Body({3, 1, 2, 3})}, {false, Body({2, 9, 9})}};
  auto& graph = b.AddType("XGraphSet");  // no header bytes: the count comes first
  Bytes entries{2};
  for (int e = 0; e < 2; ++e) {
    entries.insert(entries.end(), 16, static_cast<std::uint8_t>(e + 1));
    entries.push_back(static_cast<std::uint8_t>(e + 1));  // container reference
    entries.push_back(2);                                 // string reference
  }
  graph.records = {{false, entries}, {false, Bytes{0}}};
  auto& sets = b.AddType("XIndexSet");
  sets.records = {{true, Body({2, 1, 0, 2, 0})}};
  auto& tail = b.AddType("XTechnique");
  tail.records = {{true, Body({1})}};
  b.rootIndex = 3;
  return b;
}

struct Tally {
  int clean = 0, reported = 0, refused = 0, saved = 0, saveRefused = 0, trailing = 0,
      rootMissing = 0, unusualMagic = 0, countsDisagree = 0, endedEarly = 0;
};

// The warning of a clean load that kept bytes after the last container.
std::string TrailingWarning(const TZyp& doc) {
  return std::to_string(doc.TrailingBytes().size()) + " bytes after the last container at offset " +
         std::to_string(doc.TrailingOffset()) +
         " were kept as they are; the file may belong to another edition";
}

std::uint32_t U32At(const Bytes& file, std::size_t at) {
  std::uint32_t v;
  std::memcpy(&v, file.data() + at, 4);
  return v;
}

// The notes a load gives besides an error that stops it, in order: first bytes other than
// "MOIK", bytes kept after the last container, a root that names no container.
void CheckNotes(const Bytes& file, const TZyp& doc, bool clean,
                std::vector<FakeUiLinks::Message> messages) {
  if (!std::equal(file.begin(), file.begin() + 4, "MOIK")) {
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front().text.rfind("The file begins with ", 0), 0u) << messages.front().text;
    EXPECT_EQ(messages.front().caption, "Information");
    messages.erase(messages.begin());
  }
  if (!clean) return;
  std::vector<FakeUiLinks::Message> expected;
  if (!doc.TrailingBytes().empty()) {
    expected.push_back({TrailingWarning(doc), "Warning!!!"});
    EXPECT_TRUE(std::equal(doc.TrailingBytes().begin(), doc.TrailingBytes().end(),
                           file.end() - static_cast<std::ptrdiff_t>(doc.TrailingBytes().size())));
  }
  if (doc.RootMissing())
    expected.push_back({"The header names container " + std::to_string(doc.Header.RootIndex()) +
                            " as the root, but the file holds no container " +
                            std::to_string(doc.Header.RootIndex()),
                        "Error"});
  ASSERT_EQ(messages.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(messages[i].text, expected[i].text);
    EXPECT_EQ(messages[i].caption, expected[i].caption);
  }
}

// The messages of a load that is not clean, after the note of other first bytes: the type table
// and the header counting differently (when they do), then a file that ended before its last
// container or the error that stopped the load, each under "Error".
void CheckStop(const Bytes& file, const TZyp& doc, std::vector<FakeUiLinks::Message> messages,
               Tally& tally) {
  if (!std::equal(file.begin(), file.begin() + 4, "MOIK")) messages.erase(messages.begin());
  ASSERT_FALSE(messages.empty());
  for (const auto& m : messages) EXPECT_EQ(m.caption, "Error") << m.text;
  std::uint64_t counted = 0;
  for (const auto& t : doc.Types) counted += t.Count();
  const bool disagree =
      doc.Types.size() == doc.Header.TypeCount() && counted != doc.Header.ContainerCount();
  const std::string table = "The type table counts " + std::to_string(counted) +
                            " containers, its header " +
                            std::to_string(doc.Header.ContainerCount()) + ": ";
  if (disagree) {
    ++tally.countsDisagree;
    EXPECT_EQ(messages.front().text.rfind(table, 0), 0u) << messages.front().text;
    messages.erase(messages.begin());
    if (messages.empty()) return;
  }
  ASSERT_EQ(messages.size(), 1u) << messages.back().text;
  const std::string& whole = messages.back().text;
  const std::string ended = "The file ends after " + std::to_string(doc.LoadedCount) + " of its ";
  if (whole.rfind(ended, 0) == 0) {
    ++tally.endedEarly;
    return;
  }
  // The first line names the class and the containers loaded; the second says why.
  const std::string suffix =
      "\" in LoadZypFileName() on [" + std::to_string(doc.LoadedCount) + "] ";
  const std::size_t lineEnd = whole.find('\n');
  ASSERT_NE(lineEnd, std::string::npos) << whole;
  EXPECT_GT(whole.size(), lineEnd + 1) << "no reason: " << whole;
  const std::string text = whole.substr(0, lineEnd);
  EXPECT_EQ(text.rfind("Error \"", 0), 0u) << text;
  EXPECT_TRUE(text.size() > suffix.size() &&
              text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0)
      << text;
}

void LoadAndCheck(const Bytes& file, Tally& tally) {
  FakeUiLinks ui;
  TZyp doc;
  bool clean = false;
  try {
    clean = doc.LoadZypBuffer(file, Edition::Q3D, true, ui);
  } catch (const EFileError&) {
    ++tally.refused;
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(doc.Containers.Count(), 0);
    EXPECT_TRUE(doc.FileBuffer.empty());
    return;
  } catch (const std::exception& e) {
    ADD_FAILURE() << "the load threw " << ErrorClassName(e) << ": " << e.what();
    return;
  }

  CheckNotes(file, doc, clean, ui.messages);
  if (clean) {
    ++tally.clean;
    if (!doc.TrailingBytes().empty()) ++tally.trailing;
    if (doc.RootMissing()) ++tally.rootMissing;
  } else {
    EXPECT_TRUE(doc.TrailingBytes().empty());
    ++tally.reported;
    CheckStop(file, doc, ui.messages, tally);
  }
  if (!std::equal(file.begin(), file.begin() + 4, "MOIK")) ++tally.unusualMagic;

  // What the load created: containers 1..LoadedCount in their slots, bodies inside the file.
  ASSERT_EQ(doc.Containers.Count(), static_cast<std::int64_t>(doc.Header.ContainerCount()) + 1);
  ASSERT_LE(doc.LoadedCount, static_cast<std::int64_t>(doc.Header.ContainerCount()));
  const std::uint8_t* begin = doc.FileBuffer.data();
  const std::uint8_t* end = begin + doc.FileBuffer.size() - 1;
  for (std::int32_t i = 1; i < doc.Containers.Count(); ++i) {
    const TContainer* c = doc.Containers[i];
    ASSERT_EQ(c != nullptr, i <= doc.LoadedCount) << "slot " << i;
    if (!c) continue;
    EXPECT_EQ(c->Id, i);
    EXPECT_TRUE(c->Data() >= begin && c->Size() >= 0 && c->Data() + c->Size() <= end)
        << "container " << i << " lies outside the file";
  }
  if (!doc.Strings.empty()) {
    EXPECT_EQ(doc.Strings[0], "");
  }
  if (doc.Root) {
    EXPECT_EQ(static_cast<std::uint32_t>(doc.Root->Id), doc.Header.RootIndex());
  }
  // The window's next steps work on whatever the load kept.
  doc.ReBuildTypeTree(ui);
  doc.ShowStrings();

  Bytes saved;
  try {
    saved = doc.SaveToBytes();
  } catch (const ERangeError&) {
    ++tally.saveRefused;
    return;
  } catch (const std::exception& e) {
    ADD_FAILURE() << "the save threw " << ErrorClassName(e) << ": " << e.what();
    return;
  }
  ++tally.saved;
  ui.messages.clear();
  TZyp again;
  try {
    EXPECT_TRUE(again.LoadZypBuffer(saved, Edition::Q3D, false, ui));
  } catch (const std::exception& e) {
    ADD_FAILURE() << "the saved file did not load: " << ErrorClassName(e) << ": " << e.what();
    return;
  }
  // The kept bytes come back after the last container, where the next load finds them again; the
  // header, its first bytes included, comes back as it was.
  CheckNotes(saved, again, true, ui.messages);
  EXPECT_TRUE(std::equal(saved.begin(), saved.begin() + 64, file.begin()));
  EXPECT_TRUE(std::ranges::equal(again.TrailingBytes(), doc.TrailingBytes()));
  EXPECT_EQ(again.LoadedCount, static_cast<std::int64_t>(again.Header.ContainerCount()));
  EXPECT_EQ(again.Strings, doc.Strings);
  EXPECT_EQ(again.SaveToBytes(), saved);
}

// Where the counts and offsets of a built file lie.
struct Layout {
  std::vector<std::size_t> fields;  // u32 fields: header counts, type counts, string table
  std::size_t stringCountAt = 0;
};

Layout LayoutOf(const ZypFileBuilder& b, const Bytes& file) {
  Layout l;
  l.fields = {24, 28, 32};
  for (std::size_t t = 0; t < b.types.size(); ++t) l.fields.push_back(64 + 64 * t + 8);
  const std::size_t s = 64 + 64 * b.types.size() + (b.shortTagBlock ? 16 : 32);
  l.stringCountAt = s + 4;
  l.fields.push_back(s + 4);
  l.fields.push_back(s + 8);
  for (std::uint32_t i = 0; i < U32At(file, s + 4); ++i) l.fields.push_back(s + 12 + 4 * i);
  return l;
}

void Sweep(const ZypFileBuilder& b, Tally& tally) {
  const Bytes file = b.Build();
  {
    SCOPED_TRACE("undamaged");
    LoadAndCheck(file, tally);
  }

  for (std::size_t n = 0; n < file.size(); ++n) {
    SCOPED_TRACE("truncated to " + std::to_string(n));
    LoadAndCheck(test::Truncate(file, n), tally);
    if (::testing::Test::HasFailure()) return;
  }

  const Layout layout = LayoutOf(b, file);
  const std::uint32_t size = static_cast<std::uint32_t>(file.size());
  for (std::size_t at : layout.fields) {
    const std::uint32_t was = U32At(file, at);
    const std::uint32_t values[] = {
        0,      1,        2,    3,        was - 1,    was + 1,    0x7F,       0x80,      0xFF,
        0xFFFF, size - 1, size, size + 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF};
    for (std::uint32_t v : values) {
      SCOPED_TRACE("u32 at " + std::to_string(at) + " := " + std::to_string(v));
      Bytes damaged = file;
      test::PatchU32(damaged, at, v);
      LoadAndCheck(damaged, tally);
      if (::testing::Test::HasFailure()) return;
    }
  }

  for (std::size_t at = 0; at < file.size(); ++at) {
    for (std::uint8_t v : {std::uint8_t{0x00}, std::uint8_t{0xFF}, std::uint8_t{0x7F}}) {
      SCOPED_TRACE("byte at " + std::to_string(at) + " := " + std::to_string(v));
      Bytes damaged = file;
      damaged[at] = v;
      LoadAndCheck(damaged, tally);
      if (::testing::Test::HasFailure()) return;
    }
    if (at + 4 <= file.size()) {
      SCOPED_TRACE("a tag written at " + std::to_string(at));
      Bytes damaged = file;
      test::Patch(damaged, at, {'C', 'T', 'N', 'R'});
      LoadAndCheck(damaged, tally);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

TEST(Corruption, UndamagedFixtureLoadsWhole) {
  const Bytes file = ScannedFile().Build();
  FakeUiLinks ui;
  TZyp doc;
  ASSERT_TRUE(doc.LoadZypBuffer(file, Edition::Q3D, false, ui));
  EXPECT_EQ(doc.LoadedCount, 5);
  EXPECT_EQ(doc.SaveToBytes(), file);
}

TEST(Corruption, DamagedFilesLoadCleanlyOrFailCleanly) {
  const ZypFileBuilder fixtures[] = {ScannedFile(), MeasuredFile()};
  for (std::size_t f = 0; f < std::size(fixtures); ++f) {
    SCOPED_TRACE("fixture " + std::to_string(f));
    Tally tally;
    Sweep(fixtures[f], tally);
    // The sweep reached every outcome, so it exercised more than the first check of the loader.
    EXPECT_GT(tally.clean, 0);
    EXPECT_GT(tally.reported, 0);
    EXPECT_GT(tally.refused, 0);
    EXPECT_GT(tally.saved, 0);
    EXPECT_GT(tally.saveRefused, 0);
    EXPECT_GT(tally.trailing, 0);
    EXPECT_GT(tally.rootMissing, 0);
    EXPECT_GT(tally.unusualMagic, 0);
    EXPECT_GT(tally.countsDisagree, 0);
    EXPECT_GT(tally.endedEarly, 0);
    RecordProperty("fixture" + std::to_string(f),
                   std::to_string(tally.clean) + " clean (" + std::to_string(tally.trailing) +
                       " with kept bytes), " + std::to_string(tally.reported) + " reported, " +
                       std::to_string(tally.refused) + " refused, " + std::to_string(tally.saved) +
                       " saved");
  }
}

}  // namespace
}  // namespace dravik
