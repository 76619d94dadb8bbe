#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "document/Format.h"
#include "document/ZypLib.h"
#include "support/FakeUiLinks.h"
#include "support/FileSizeLimit.h"
#include "support/ReadingHook.h"
#include "support/TempDir.h"
#include "support/ZypFileBuilder.h"

namespace dravik {
namespace {

using test::Body;
using test::Bytes;
using test::Concat;
using test::FakeUiLinks;
using test::FileSizeLimit;
using test::PutF32;
using test::PutVar;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;
using test::ZypFileBuilder;

// Where the tag block of a file with this many type records starts.
constexpr std::size_t TagBlockAt(std::size_t types) { return 64 + 64 * types; }

// A file the writer reproduces byte for byte: sorted strings, the long tag block with zeros, and
// only types whose records the loader finds by their tags. The first record has no tag (it ends
// where the next tag starts), a type counts no container, one name is unknown, one is stored cut
// to 31 characters and one fills all 32 name bytes without a zero.
ZypFileBuilder Sample() {
  ZypFileBuilder b;
  b.strings = {"beta", "alpha", "gamma", "Alpha"};
  auto& technique = b.AddType("XTechnique");
  technique.records = {{false, Body({1, 5, 6})}, {true, Body({2})}};
  b.AddType("XAttrPass");
  auto& unknown = b.AddType("SomethingUnknown");
  unknown.records = {{true, Body({3, 1, 2, 3})}};
  auto& cut = b.AddType(std::string("EFMV_CreateCustomHudGraphicEventContainer").substr(0, 31));
  cut.records = {{true, Body({4})}};
  auto& full = b.AddType("WeaponFactoryAirstrikeCostContainer");  // 32 bytes kept, no zero
  full.records = {{true, Body({0, 9})}};
  b.rootIndex = 2;
  return b;
}

std::vector<XTypes> TypesOf(const TZyp& doc) {
  std::vector<XTypes> types;
  for (std::int32_t i = 1; i < doc.Containers.Count(); ++i)
    types.push_back(doc.Containers[i] ? doc.Containers[i]->Type : XTypes::XMax);
  return types;
}

TEST(LoadSave, CanonicalFileLoadsAndSavesToIdenticalBytes) {
  const ZypFileBuilder b = Sample();
  const Bytes file = b.Build();
  FakeUiLinks ui;
  TZyp doc;
  ASSERT_TRUE(doc.LoadZypBuffer(file, Edition::Q3D, true, ui));
  EXPECT_TRUE(ui.messages.empty());

  EXPECT_EQ(doc.LoadedCount, 5);
  EXPECT_EQ(doc.Containers.Count(), 6);
  EXPECT_EQ(TypesOf(doc),
            (std::vector<XTypes>{XTypes::XTechnique, XTypes::XTechnique, XTypes::XNone,
                                 XTypes::EFMV_CreateCustomHudGraphicEventContainer,
                                 XTypes::WeaponFactoryAirstrikeCostContainer}));
  ASSERT_NE(doc.Root, nullptr);
  EXPECT_EQ(doc.Root, doc.Containers[2]);
  EXPECT_EQ(doc.Containers[0]->Id, 0);
  EXPECT_EQ(doc.Containers[0]->Size(), 0);
  for (std::int32_t i = 1; i <= 5; ++i) {
    EXPECT_EQ(doc.Containers[i]->Id, i);
    EXPECT_FALSE(doc.Containers[i]->OwnsData());  // bodies point into the file buffer
  }
  EXPECT_FALSE(doc.Containers[1]->HasTag);
  EXPECT_TRUE(doc.Containers[2]->HasTag);
  const Bytes first(doc.Containers[1]->Bytes().begin(), doc.Containers[1]->Bytes().end());
  EXPECT_EQ(first, Body({1, 5, 6}));
  EXPECT_EQ(doc.Strings, (std::vector<std::string>{"", "beta", "alpha", "gamma", "Alpha"}));
  ASSERT_EQ(doc.Types.size(), 5u);
  EXPECT_EQ(doc.Types[1].Count(), 0u);

  EXPECT_EQ(ui.progressMax, std::vector<int>{5});
  EXPECT_EQ(ui.progressPositions, (std::vector<int>{1, 2, 3, 4, 5}));
  ASSERT_EQ(ui.statusTexts.size(), 1u);
  EXPECT_EQ(ui.statusTexts[0].second, "Strings: (5)");

  EXPECT_EQ(doc.SaveToBytes(), file);
}

TEST(LoadSave, WriterNormalisesTagBlockAndStringOrder) {
  // The short tag block, non-zero tag-block bytes and unsorted string data all come back in the
  // canonical form, every index keeping its text.
  ZypFileBuilder b = Sample();
  b.strings = {"zeta", "Beta", "alpha", "", "beta", "Zeta"};
  const ZypFileBuilder canonical = b;
  b.shortTagBlock = true;
  b.tagBlockFill = 0x5A;
  b.sortedStrings = false;
  const Bytes file = b.Build();
  EXPECT_EQ(std::string(file.begin() + TagBlockAt(5) + 16, file.begin() + TagBlockAt(5) + 20),
            "STRS");

  TZyp doc;
  ASSERT_TRUE(doc.LoadZypBuffer(file, Edition::Q3D, false, test::QuietLinks()));
  EXPECT_EQ(doc.LoadedCount, 5);
  EXPECT_EQ(doc.Strings,
            (std::vector<std::string>{"", "zeta", "Beta", "alpha", "", "beta", "Zeta"}));
  const Bytes saved = doc.SaveToBytes();
  EXPECT_EQ(std::string(saved.begin() + TagBlockAt(5) + 16, saved.begin() + TagBlockAt(5) + 20),
            "SCHM");
  EXPECT_EQ(saved, canonical.Build());
}

TEST(LoadSave, EqualTextsKeepTheirIndicesAndOwnCopies) {
  ZypFileBuilder b = Sample();
  b.strings = {"a", "b", "dup", "c", "d", "e", "dup"};
  const Bytes file = b.Build();
  TZyp doc;
  ASSERT_TRUE(doc.LoadZypBuffer(file, Edition::Q3D, false, test::QuietLinks()));
  EXPECT_EQ(doc.Strings[3], "dup");
  EXPECT_EQ(doc.Strings[7], "dup");
  const Bytes saved = doc.SaveToBytes();
  EXPECT_EQ(saved, file);
  const std::size_t offsets = TagBlockAt(5) + 32 + 12;
  auto offsetOf = [&](std::size_t i) {
    std::uint32_t v;
    std::memcpy(&v, saved.data() + offsets + 4 * i, 4);
    return v;
  };
  EXPECT_NE(offsetOf(3), offsetOf(7));
}

TEST(LoadSave, LargeAndNonAsciiStringTablesSurvive) {
  struct Case {
    const char* what;
    std::vector<std::string> strings;
  };
  std::vector<std::string> many;
  for (int i = 0; i < 70000; ++i)
    many.push_back("string number " + std::to_string((i * 7919) % 70000) + " of a long table");
  const Case cases[] = {
      {"70,000 strings, over 1 MiB of data", many},
      {"UTF-8 and bytes that are not UTF-8",
       {"Gr\u00FC\u00DFe", "\xE6\x97\xA5\xE6\x9C\xAC", "\xFF\xFE", "\xC3", "a\x80z", "\x7F"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ZypFileBuilder b = Sample();
    b.strings = c.strings;
    const Bytes file = b.Build();
    TZyp doc;
    ASSERT_TRUE(doc.LoadZypBuffer(file, Edition::Q3D, false, test::QuietLinks()));
    ASSERT_EQ(doc.Strings.size(), c.strings.size() + 1);
    EXPECT_EQ(doc.Strings[0], "");
    auto [mismatch, unused] =
        std::mismatch(c.strings.begin(), c.strings.end(), doc.Strings.begin() + 1);
    EXPECT_TRUE(mismatch == c.strings.end()) << "index " << mismatch - c.strings.begin() + 1;
    EXPECT_EQ(doc.SaveToBytes(), file);
  }
}

// The root is the container RootIndex names. A RootIndex that names no container of the file is
// shown as an error naming the file; the document still loads whole and saves as it was. An empty
// document (no containers, root 0) has nothing to report.
TEST(LoadSave, RootIsTheContainerNamedByRootIndex) {
  struct Case {
    std::uint32_t rootIndex;
    std::int32_t rootId;  // 0: none
    bool empty;           // a file without containers
  };
  const Case cases[] = {{1, 1, false},  {5, 5, false}, {0, 0, false}, {6, 0, false},
                        {99, 0, false}, {0, 0, true},  {1, 0, true}};
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rootIndex) + (c.empty ? " of an empty file" : ""));
    ZypFileBuilder b = c.empty ? ZypFileBuilder{} : Sample();
    b.rootIndex = c.rootIndex;
    const Bytes file = b.Build();
    WriteFileBytes(dir.File("root.zyp"), file);
    TZyp doc;
    FakeUiLinks ui;
    std::string caption;
    ASSERT_TRUE(doc.LoadZypFileName(dir.File("root.zyp"), Edition::Q3D, caption, false, ui));
    EXPECT_EQ(doc.Root ? doc.Root->Id : 0, c.rootId);
    const bool missing = c.rootId == 0 && !(c.empty && c.rootIndex == 0);
    EXPECT_EQ(doc.RootMissing(), missing);
    if (missing) {
      ASSERT_EQ(ui.messages.size(), 1u);
      EXPECT_EQ(ui.messages[0].text, Format("The header of \"root.zyp\" names container %d as the "
                                            "root, but the file holds no container %d",
                                            {c.rootIndex, c.rootIndex}));
      EXPECT_EQ(ui.messages[0].caption, "Error");
    } else {
      EXPECT_TRUE(ui.messages.empty());
    }
    const TypeTree tree = doc.ReBuildTypeTree(test::QuietLinks());
    EXPECT_EQ(tree.RootNode.has_value(), c.rootId != 0);
    EXPECT_EQ(doc.SaveToBytes(), file);
  }
}

// The tag scan of the first container runs to the end of the file: it takes every byte, and the
// load says that the file ended there rather than pass for a whole document.
TEST(LoadSave, FileWithoutTagsLoadsOneContainerAndSaysTheRestIsMissing) {
  ZypFileBuilder b;
  b.strings = {"one"};
  auto& t = b.AddType("XTechnique");
  t.records = {{false, Body({1, 1})}, {false, Body({1, 2})}};
  auto& u = b.AddType("XUniformTime");
  u.records = {{false, Body({1, 3})}};
  const Bytes file = b.Build();

  FakeUiLinks ui;
  TZyp doc;
  EXPECT_FALSE(doc.LoadZypBuffer(file, Edition::Q3D, false, ui));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "The file ends after 1 of its 3 containers");
  EXPECT_EQ(ui.messages[0].caption, "Error");
  ui.messages.clear();
  EXPECT_EQ(doc.LoadedCount, 1);
  ASSERT_EQ(doc.Containers.Count(), 4);
  ASSERT_NE(doc.Containers[1], nullptr);
  EXPECT_EQ(doc.Containers[1]->Size(), 15);  // every byte to the end of the file
  EXPECT_EQ(doc.Containers[2], nullptr);
  EXPECT_EQ(doc.Containers[3], nullptr);

  // The type tree stops at the first missing container.
  const TypeTree tree = doc.ReBuildTypeTree(ui);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text,
            "Error \"EListError\" in ReBuildTypeTree() on [2] \ncontainer 2 was not loaded");
  ASSERT_EQ(tree.Groups.size(), 2u);
  EXPECT_EQ(tree.Groups[0].Items.size(), 1u);

  EXPECT_THROW(doc.SaveToBytes(), ERangeError);
  TempDir dir;
  EXPECT_THROW(doc.SaveToFile(dir.File("out.zyp")), ERangeError);
  EXPECT_TRUE(dir.Listing().empty());
}

// Bytes after the last container the type table counts are kept and written back, so an unedited
// document saves byte for byte; the load says how many and where, and is still clean.
TEST(LoadSave, BytesAfterTheLastContainerAreKeptAndSavedBack) {
  ZypFileBuilder measuredLast;
  measuredLast.strings = {"one"};
  measuredLast.AddType("XGroup").records.push_back({true, Body({0, 0})});
  measuredLast.AddType("XIndexSet").records.push_back({true, Body({2, 1, 0, 2, 0})});
  ZypFileBuilder noContainers;
  noContainers.strings = {"one"};
  noContainers.AddType("XGroup");
  noContainers.rootIndex = 0;
  struct Case {
    const char* what;
    Bytes file;
    Bytes after;
  };
  const Case cases[] = {
      // The scan of the last container stops at the tag; what follows is no container.
      {"a container tag after the last container",
       Sample().Build(),
       {'C', 'T', 'N', 'R', 0, 0, 0, 7, 'C', 'T', 'N', 'R', 1}},
      {"bytes after a measured last container", measuredLast.Build(), {0xEE, 0xEE, 0xEE}},
      {"bytes after the string table of a file without containers", noContainers.Build(), {9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes file = test::Concat({c.file, c.after});
    FakeUiLinks ui;
    TZyp doc;
    ASSERT_TRUE(doc.LoadZypBuffer(file, Edition::Q3D, false, ui));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              Format("%d bytes after the last container at offset %d were kept as they are; the "
                     "file may belong to another edition",
                     {c.after.size(), c.file.size()}));
    EXPECT_EQ(ui.messages[0].caption, "Warning!!!");
    EXPECT_EQ(doc.TrailingOffset(), c.file.size());
    EXPECT_EQ(Bytes(doc.TrailingBytes().begin(), doc.TrailingBytes().end()), c.after);
    EXPECT_EQ(doc.SaveToBytes(), file);

    // Without them the load is quiet and keeps nothing.
    FakeUiLinks quiet;
    ASSERT_TRUE(doc.LoadZypBuffer(c.file, Edition::Q3D, false, quiet));
    EXPECT_TRUE(quiet.messages.empty());
    EXPECT_TRUE(doc.TrailingBytes().empty());
    EXPECT_EQ(doc.SaveToBytes(), c.file);
  }
}

// A file cut inside a record whose end is measured: the message keeps its first line, and says on a
// second which container was being read, what ran past the end and at which offset of the file.
TEST(LoadSave, TruncatedFileNamesWhatRanPastTheEndAndWhere) {
  ZypFileBuilder b;
  b.AddType("XGroup").records.push_back({true, Body({0, 0})});
  b.AddType("XIndexSet").records.push_back({true, Body({3, 1, 0, 2, 0, 3, 0})});
  Bytes file = b.Build();
  file.resize(file.size() - 2);  // two of the six index bytes are gone
  FakeUiLinks ui;
  TZyp doc;
  EXPECT_FALSE(doc.LoadZypBuffer(file, Edition::Q3D, false, ui));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text,
            "Error \"EReadError\" in LoadZypFileName() on [1] \n"
            "container 2 (XIndexSet): read of 6 bytes past the end at offset " +
                std::to_string(file.size() - 4) + " of " + std::to_string(file.size()));
  EXPECT_EQ(ui.messages[0].caption, "Error");
  EXPECT_EQ(doc.LoadedCount, 1);
  EXPECT_TRUE(doc.ContainersMisread());

  // Read from a file, the message names it.
  TempDir dir;
  WriteFileBytes(dir.File("cut.zyp"), file);
  FakeUiLinks named;
  std::string caption;
  EXPECT_FALSE(doc.LoadZypFileName(dir.File("cut.zyp"), Edition::Q3D, caption, false, named));
  ASSERT_EQ(named.messages.size(), 1u);
  EXPECT_EQ(named.messages[0].text,
            "Error \"EReadError\" in LoadZypFileName() on [1] \nIn \"cut.zyp\", " +
                ui.messages[0].text.substr(ui.messages[0].text.find('\n') + 1));
}

// A file that ends where a container starts, or inside a container whose end is found by the tag
// scan, while the type table counts more: the load keeps what it read, says how far it got (naming
// the file when it has one) and is not clean, so that nothing takes it for the whole document. No
// empty container stands for one the file lacks.
TEST(LoadSave, AFileThatEndsBeforeItsLastContainerSaysHowFarItGot) {
  const Bytes sample = Sample().Build();
  // Where each container of the sample starts, its tag included.
  std::vector<std::size_t> starts;
  {
    TZyp whole;
    ASSERT_TRUE(whole.LoadZypBuffer(sample, Edition::Q3D, false, test::QuietLinks()));
    for (std::int32_t i = 1; i < whole.Containers.Count(); ++i) {
      const TContainer& c = *whole.Containers[i];
      starts.push_back(static_cast<std::size_t>(c.Data() - whole.FileBuffer.data()) -
                       (c.HasTag ? 4 : 0));
    }
  }
  ASSERT_EQ(starts.size(), 5u);
  ZypFileBuilder measured;
  auto& sets = measured.AddType("XIndexSet");
  sets.records = {{true, Body({1, 1, 0})}, {true, Body({1, 2, 0})}, {true, Body({1, 3, 0})}};
  const Bytes sets3 = measured.Build();

  struct Case {
    const char* what;
    Bytes file;
    std::int32_t loaded, of;
  };
  const Case cases[] = {
      {"cut where the first container starts", test::Truncate(sample, starts[0]), 0, 5},
      {"cut where the second starts: the first scans to the end", test::Truncate(sample, starts[1]),
       1, 5},
      {"cut inside the fourth, found by the scan", test::Truncate(sample, starts[3] + 5), 4, 5},
      {"cut where the last starts", test::Truncate(sample, starts[4]), 4, 5},
      {"cut after the second of three measured containers",
       test::Truncate(sets3, sets3.size() - 10), 2, 3},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeUiLinks ui;
    TZyp doc;
    EXPECT_FALSE(doc.LoadZypBuffer(c.file, Edition::Q3D, false, ui));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              Format("The file ends after %d of its %d containers", {c.loaded, c.of}));
    EXPECT_EQ(ui.messages[0].caption, "Error");
    EXPECT_EQ(doc.LoadedCount, c.loaded);
    for (std::int32_t i = 1; i < doc.Containers.Count(); ++i)
      EXPECT_EQ(doc.Containers[i] != nullptr, i <= c.loaded) << i;
    EXPECT_FALSE(doc.ContainersMisread());
    EXPECT_TRUE(doc.TrailingBytes().empty());
    EXPECT_THROW(doc.SaveToBytes(), ERangeError);

    WriteFileBytes(dir.File("cut.zyp"), c.file);
    FakeUiLinks named;
    std::string caption;
    EXPECT_FALSE(doc.LoadZypFileName(dir.File("cut.zyp"), Edition::Q3D, caption, false, named));
    ASSERT_EQ(named.messages.size(), 1u);
    EXPECT_EQ(named.messages[0].text,
              Format("\"cut.zyp\" ends after %d of its %d containers", {c.loaded, c.of}));
  }
  // Whole, both load without a word.
  for (const Bytes& whole : {sample, sets3}) {
    FakeUiLinks ui;
    TZyp doc;
    EXPECT_TRUE(doc.LoadZypBuffer(whole, Edition::Q3D, false, ui));
    EXPECT_TRUE(ui.messages.empty());
  }
}

// A cut where the last container starts and a last container emptied in a file without tags are
// the same bytes at the end. Without tags the writer wrote the empty one and it loads, clean; where
// the containers carry tags, the missing tag shows the cut.
TEST(LoadSave, AnEmptyLastContainerWithoutATagIsNoCut) {
  const auto file = [](bool tags) {
    ZypFileBuilder b;
    auto& sets = b.AddType("XIndexSet");
    sets.records = {{tags, Body({1, 1, 0})}};
    auto& t = b.AddType("XTechnique");
    t.records = {{tags, {}}};
    return b.Build();
  };
  const Bytes untagged = file(false);
  FakeUiLinks ui;
  TZyp doc;
  EXPECT_TRUE(doc.LoadZypBuffer(untagged, Edition::Q3D, false, ui));
  EXPECT_TRUE(ui.messages.empty());
  ASSERT_EQ(doc.LoadedCount, 2);
  EXPECT_EQ(doc.Containers[2]->Size(), 0);
  EXPECT_EQ(doc.SaveToBytes(), untagged);

  const Bytes tagged = file(true);
  const Bytes cut = test::Truncate(tagged, tagged.size() - 4);
  TZyp cutDoc;
  EXPECT_FALSE(cutDoc.LoadZypBuffer(cut, Edition::Q3D, false, ui));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "The file ends after 1 of its 2 containers");
}

// The type records count 5 containers. A header that counts 3 leaves the record whose run passes
// it named, and the load stops at the header's count; one that counts 7 leaves the last slots
// empty, and says which. Neither load is clean, and what was read stays.
TEST(LoadSave, TypeCountsThatDisagreeWithTheHeaderAreNamed) {
  struct Case {
    std::int64_t headerCount;
    std::int32_t loaded;
    const char* says;
  };
  const Case cases[] = {
      {3, 3,
       "The type table counts 5 containers, its header 3: the record of "
       "EFMV_CreateCustomHudGraphicEven (1 containers) runs past the header's count, where the "
       "load stopped"},
      {7, 5, "The type table counts 5 containers, its header 7: containers 6 to 7 were not read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.headerCount);
    ZypFileBuilder b = Sample();
    b.containerCountOverride = c.headerCount;
    FakeUiLinks ui;
    TZyp doc;
    EXPECT_FALSE(doc.LoadZypBuffer(b.Build(), Edition::Q3D, false, ui));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, c.says);
    EXPECT_EQ(ui.messages[0].caption, "Error");
    EXPECT_FALSE(doc.ContainersMisread());  // the tables disagree: no edition explains that
    EXPECT_EQ(doc.LoadedCount, c.loaded);
    EXPECT_EQ(doc.Containers.Count(), c.headerCount + 1);
    for (std::int32_t i = 1; i <= doc.LoadedCount; ++i) EXPECT_NE(doc.Containers[i], nullptr);
    for (std::int32_t i = doc.LoadedCount + 1; i < doc.Containers.Count(); ++i)
      EXPECT_EQ(doc.Containers[i], nullptr);
    EXPECT_EQ(doc.Types.size(), 5u);
    EXPECT_EQ(doc.Strings.size(), 5u);
    EXPECT_EQ(doc.Root, doc.Containers[2]);
    EXPECT_THROW(doc.SaveToBytes(), ERangeError);
  }
}

TEST(LoadSave, TypeTreeCaptionsCountsAndRoot) {
  ZypFileBuilder b;
  b.strings = {"beta", "alpha", "gamma"};
  auto& two = b.AddType("XTechnique");
  two.records = {{true, Body({1})}, {true, Body({2})}};
  b.AddType("XAttrPass");
  auto& one = b.AddType("XUniformTime");
  one.records = {{true, Body({3})}};
  b.rootIndex = 3;
  TZyp doc;
  ASSERT_TRUE(doc.LoadZypBuffer(b.Build(), Edition::Q3D, false, test::QuietLinks()));

  const TypeTree tree = doc.ReBuildTypeTree(test::QuietLinks());
  ASSERT_EQ(tree.Groups.size(), 3u);
  EXPECT_EQ(tree.Groups[0].Caption, "XTechnique(2)");
  EXPECT_EQ(tree.Groups[1].Caption, "XAttrPass(0)");
  EXPECT_EQ(tree.Groups[2].Caption, "XUniformTime(1)");
  std::vector<std::string> items;
  for (const auto& g : tree.Groups)
    for (const auto& item : g.Items) items.push_back(item.Caption());
  EXPECT_EQ(items, (std::vector<std::string>{"1. beta", "2. alpha", "3. gamma"}));
  EXPECT_TRUE(tree.Groups[1].Items.empty());
  EXPECT_EQ(tree.Groups[2].Items[0].Container, doc.Containers[3]);
  ASSERT_TRUE(tree.RootNode.has_value());
  EXPECT_EQ(*tree.RootNode, (std::pair<std::size_t, std::size_t>{2, 0}));
}

TEST(LoadSave, FirstNamesComeFromTheFileAsLoaded) {
  ZypFileBuilder b;
  b.strings = {"beta", "alpha", "gamma"};
  auto& techniques = b.AddType("XTechnique");
  techniques.records = {{true, Body({1})}, {true, Body({2})}, {true, Body({3})}, {true, Body({1})}};
  auto doc = std::make_unique<TZyp>();
  ASSERT_TRUE(doc->LoadZypBuffer(b.Build(), Edition::Q3D, false, test::QuietLinks()));

  // The name shown once, as a listing shows it, is not kept.
  EXPECT_EQ(doc->Containers[2]->Name.Text(), "alpha");
  EXPECT_FALSE(doc->Containers[2]->Name.Built());
  // A body rewritten before its name was asked for: the name is still the loaded record's.
  doc->Containers[1]->LoadFromStream(Body({3}));
  EXPECT_EQ(doc->Containers[1]->Name, "beta");
  // A name set is kept.
  doc->Containers[4]->Name = "set";
  EXPECT_EQ(doc->Containers[4]->Name, "set");
  // The string table edited: names not yet asked for are those of the table as loaded.
  std::vector<StringRow> rows = doc->ShowStrings();
  for (auto& row : rows) row.second = "changed";
  doc->ApplyStrings(rows);
  EXPECT_EQ(doc->Containers[2]->Name, "alpha");
  // A container taken out of the document keeps its name after the document goes.
  std::unique_ptr<TContainer> taken = doc->Containers.Extract(3);
  doc.reset();
  EXPECT_EQ(taken->Name, "gamma");
}

TEST(StringTable, ShowStringsKeysAndApplyStrings) {
  TZyp doc;
  doc.Strings = {""};
  EXPECT_TRUE(doc.ShowStrings().empty());

  for (int i = 1; i <= 300; ++i) doc.Strings.push_back(Format("s%d", {i}));
  const auto rows = doc.ShowStrings();
  ASSERT_EQ(rows.size(), 300u);
  const std::pair<std::size_t, const char*> keys[] = {
      {1, "01"}, {15, "0F"}, {127, "7F"}, {128, "180"}, {300, "2AC"}};
  for (auto [index, key] : keys) {
    EXPECT_EQ(rows[index - 1].first, key) << index;
    EXPECT_EQ(rows[index - 1].second, doc.Strings[index]) << index;
  }

  auto edited = rows;
  edited[4].second = "five";
  edited[7].first = "ignored";
  doc.ApplyStrings(edited);
  ASSERT_EQ(doc.Strings.size(), 301u);
  EXPECT_EQ(doc.Strings[0], "");
  EXPECT_EQ(doc.Strings[5], "five");
  EXPECT_EQ(doc.Strings[8], "s8");
  EXPECT_EQ(doc.Strings[300], "s300");
}

TEST(StringTable, WriteStringRefFindsExactTextsAndAppendsOthers) {
  TZyp doc;
  doc.Strings = {"", "alpha"};
  for (int i = 2; i < 200; ++i) doc.Strings.push_back(Format("t%d", {i}));
  struct Case {
    std::string text;
    Bytes written;
    std::size_t tableSize;
  };
  const Case cases[] = {
      {"", {0}, 200},
      {"alpha", {1}, 200},
      {"Alpha", {0xC8, 0x01}, 201},  // case differs: a new string, index 200
      {"Alpha", {0xC8, 0x01}, 201},  // found the second time
      {"t150", {150, 1}, 201},
  };
  for (const auto& c : cases) {
    Bytes stream;
    doc.WriteStringRef(stream, c.text);
    EXPECT_EQ(stream, c.written) << c.text;
    EXPECT_EQ(doc.Strings.size(), c.tableSize) << c.text;
  }
  EXPECT_EQ(doc.Strings[200], "Alpha");
}

// Files of several MiB and tens of thousands of containers take the way large loads take (memory
// mapped whole, containers made side by side); loaded again into the same document, and then a
// small file after them, every container is read and saved back as before.
TEST(LoadSave, LargeFilesLoadAgainIntoTheSameDocument) {
  const auto large = [](std::size_t containers, std::size_t bodySize) {
    ZypFileBuilder b;
    b.strings = {"a"};
    auto& type = b.AddType("XTechnique");
    for (std::size_t i = 0; i < containers; ++i) {
      Bytes body(bodySize, static_cast<std::uint8_t>(i));
      body[0] = body[1] = body[2] = 0;
      type.records.push_back({true, body});
    }
    return b.Build();
  };
  const Bytes files[] = {large(40000, 150), large(40000, 150), large(60000, 20), Sample().Build()};
  const std::int32_t counts[] = {40000, 40000, 60000, 5};
  TZyp doc;
  for (std::size_t i = 0; i < std::size(files); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(doc.LoadZypBuffer(files[i], Edition::Q3D, false, test::QuietLinks()));
    EXPECT_EQ(doc.LoadedCount, counts[i]);
    EXPECT_EQ(doc.SaveToBytes(), files[i]);
  }
}

TEST(LoadSaveFiles, SaveAppendsZypAndLoadGivesTheCaption) {
  TempDir dir;
  TZyp doc;
  ASSERT_TRUE(doc.LoadZypBuffer(Sample().Build(), Edition::Q3D, false, test::QuietLinks()));
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain.zyp"}, {"anim.xan", "anim.xan"}, {"two.dots.zyp", "two.dots.zyp"}};
  for (const auto& [given, written] : cases) {
    EXPECT_EQ(doc.SaveToFile(dir.File(given)), dir.File(written));
    EXPECT_EQ(ReadFileBytes(dir.File(written)), doc.SaveToBytes());

    TZyp reread;
    std::string caption;
    EXPECT_TRUE(reread.LoadZypFileName(dir.File(written), Edition::Q3D, caption, false,
                                       test::QuietLinks()));
    EXPECT_EQ(caption, "Dravik v.3.0 by Tessmark - [" + written + "]");
    EXPECT_EQ(reread.SaveToBytes(), doc.SaveToBytes());
  }
  EXPECT_EQ(dir.Listing(), (std::set<std::string>{"plain.zyp", "anim.xan", "two.dots.zyp"}));
}

TEST(LoadSaveFiles, SavesInARowEachWriteTheWholeDocument) {
  TempDir dir;
  TZyp doc;
  ASSERT_TRUE(doc.LoadZypBuffer(Sample().Build(), Edition::Q3D, false, test::QuietLinks()));
  const std::string file = dir.File("again.zyp");
  doc.SaveToFile(file);
  const Bytes first = ReadFileBytes(file);
  EXPECT_EQ(first, doc.SaveToBytes());
  // Shorter, then longer than the save before: nothing of the earlier bytes may show through.
  for (const Bytes& body : {Body({1}), Body({1, 5, 6, 7, 8, 9, 10})}) {
    doc.Containers[1]->LoadFromStream(body);
    doc.SaveToFile(file);
    const Bytes written = ReadFileBytes(file);
    EXPECT_EQ(written, doc.SaveToBytes());
    EXPECT_NE(written.size(), first.size());
    TZyp reread;
    ASSERT_TRUE(reread.LoadZypBuffer(written, Edition::Q3D, false, test::QuietLinks()));
    EXPECT_EQ(reread.SaveToBytes(), written);
  }
}

TEST(LoadSaveFiles, FailedSaveKeepsTheOldFileAndLeavesNothingBehind) {
  const Bytes oldBytes = {'o', 'l', 'd'};
  TZyp good;
  ASSERT_TRUE(good.LoadZypBuffer(Sample().Build(), Edition::Q3D, false, test::QuietLinks()));
  TZyp broken;  // a load that stopped early: the writer refuses it
  ZypFileBuilder b = Sample();
  b.containerCountOverride = 3;
  broken.LoadZypBuffer(b.Build(), Edition::Q3D, false, test::QuietLinks());

  {
    SCOPED_TRACE("inconsistent document");
    TempDir dir;
    WriteFileBytes(dir.File("a.zyp"), oldBytes);
    EXPECT_THROW(broken.SaveToFile(dir.File("a.zyp")), ERangeError);
    EXPECT_EQ(ReadFileBytes(dir.File("a.zyp")), oldBytes);
    EXPECT_EQ(dir.Listing(), std::set<std::string>{"a.zyp"});
  }
  {
    SCOPED_TRACE("the write fails midway");
    TempDir dir;
    WriteFileBytes(dir.File("a.zyp"), oldBytes);
    {
      FileSizeLimit limit(100);
      EXPECT_THROW(good.SaveToFile(dir.File("a.zyp")), EFileError);
    }
    EXPECT_EQ(ReadFileBytes(dir.File("a.zyp")), oldBytes);
    EXPECT_EQ(dir.Listing(), std::set<std::string>{"a.zyp"});
  }
  {
    SCOPED_TRACE("the target is a folder");
    TempDir dir;
    std::filesystem::create_directory(dir.File("a.zyp"));
    WriteFileBytes(dir.File("a.zyp/inside"), oldBytes);
    EXPECT_THROW(good.SaveToFile(dir.File("a.zyp")), EFileError);
    EXPECT_EQ(dir.Listing(), std::set<std::string>{"a.zyp"});
    EXPECT_EQ(ReadFileBytes(dir.File("a.zyp/inside")), oldBytes);
  }
  {
    SCOPED_TRACE("the folder does not exist");
    TempDir dir;
    EXPECT_THROW(good.SaveToFile(dir.File("missing/a.zyp")), EFileError);
    EXPECT_TRUE(dir.Listing().empty());
  }
}

// A write beyond the file-size limit (`ulimit -f`) raises SIGXFSZ, which by default ends the
// process and the unsaved document with it. The save must fail like any other write instead,
// naming the file and the reason, with the old file as it was and the thread's signal mask as
// before. The child runs with the signal's default action; a save that let it through would end
// the child on the signal rather than with the status checked here.
TEST(LoadSaveFiles, ASaveBeyondTheFileSizeLimitFailsWithoutEndingTheProgram) {
  TempDir dir;
  const std::string target = dir.File("a.zyp");
  const Bytes oldBytes = {'o', 'l', 'd'};
  WriteFileBytes(target, oldBytes);
  TZyp doc;
  ASSERT_TRUE(doc.LoadZypBuffer(Sample().Build(), Edition::Q3D, false, test::QuietLinks()));
  const auto saveUnderTheLimit = [&] {
    std::string failure;
    {
      FileSizeLimit limit(100, FileSizeLimit::Signal::AsItIs);
      try {
        doc.SaveToFile(target);
      } catch (const EFileError& e) {
        failure = e.what();
      }
    }
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    std::fprintf(stderr, "%s\n", failure.c_str());
    _exit(failure.empty() ? 1 : sigismember(&mask, SIGXFSZ) ? 2 : 0);
  };
  EXPECT_EXIT(saveUnderTheLimit(), ::testing::ExitedWithCode(0),
              "Cannot write \".*/a\\.zyp\": File too large");
  EXPECT_EQ(ReadFileBytes(target), oldBytes);
  EXPECT_EQ(dir.Listing(), std::set<std::string>{"a.zyp"});
}

TEST(LoadSaveFiles, SaveIntoAReadOnlyFolderFailsCleanly) {
  TempDir dir;
  WriteFileBytes(dir.File("a.zyp"), {'o', 'l', 'd'});
  std::filesystem::permissions(
      dir.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  if (access(dir.Path().c_str(), W_OK) == 0) GTEST_SKIP() << "this user may write anywhere";
  TZyp doc;
  ASSERT_TRUE(doc.LoadZypBuffer(Sample().Build(), Edition::Q3D, false, test::QuietLinks()));
  EXPECT_THROW(doc.SaveToFile(dir.File("a.zyp")), EFileError);
  EXPECT_EQ(ReadFileBytes(dir.File("a.zyp")), (Bytes{'o', 'l', 'd'}));
  EXPECT_EQ(dir.Listing(), std::set<std::string>{"a.zyp"});
}

// A file whose first 4 bytes are not "MOIK" is opened when its header and tables read cleanly,
// with a note naming the file and those bytes, and saves back byte for byte, those bytes included.
// Where the header or the tables do not read, or the string table lacks its tag, it is no
// container file, whatever a file with "MOIK" and the same tables would give.
TEST(LoadSaveFiles, OtherFirstBytesOpenWhenTheTablesReadCleanly) {
  const auto build = [](const std::function<void(ZypFileBuilder&)>& change) {
    ZypFileBuilder b = Sample();
    if (change) change(b);
    return b.Build();
  };
  const auto lastZeroCut = [](ZypFileBuilder& b) {
    // The string data stops before the zero of its last string.
    std::size_t data = 1;
    for (const auto& t : b.strings) data += t.size() + 1;
    b.dataSizeOverride = static_cast<std::int64_t>(data - 1);
  };
  const Bytes good = build(nullptr);
  const auto strs = std::search(good.begin(), good.end(), "STRS", "STRS" + 4) - good.begin();
  Bytes untagged = good;
  test::Patch(untagged, static_cast<std::size_t>(strs), {'S', 'T', 'R', 'X'});
  struct Case {
    const char* what;
    Bytes file;
    Bytes magic;
    const char* note;  // the note of an open; none: refused
  };
  const Case cases[] = {
      {"a letter changed", good, {'M', 'O', 'I', 'L'}, "4D 4F 49 4C (\"MOIL\")"},
      {"zeros", good, {0, 0, 0, 0}, "00 00 00 00"},
      {"a quote among them", good, {'M', '"', 'I', 'K'}, "4D 22 49 4B"},
      {"no tag at the string table", untagged, {'M', 'O', 'I', 'L'}, nullptr},
      {"a string beyond the string data",
       build([](ZypFileBuilder& b) { b.rawOffsets = {0, 1, 99, 1, 1, 1}; }),
       {'M', 'O', 'I', 'L'},
       nullptr},
      {"a string without its zero", build(lastZeroCut), {'M', 'O', 'I', 'L'}, nullptr},
      {"string data beyond the file",
       build([](ZypFileBuilder& b) { b.dataSizeOverride = 5000; }),
       {'M', 'O', 'I', 'L'},
       nullptr},
      {"a type table beyond the file",
       build([](ZypFileBuilder& b) { b.typeCountOverride = 1000; }),
       {'M', 'O', 'I', 'L'},
       nullptr},
      {"more containers than bytes",
       build([](ZypFileBuilder& b) { b.containerCountOverride = 100000; }),
       {'M', 'O', 'I', 'L'},
       nullptr},
      {"shorter than a header",
       Bytes(good.begin(), good.begin() + 63),
       {'M', 'O', 'I', 'L'},
       nullptr},
  };
  TempDir dir;
  const std::string name = dir.File("odd.zyp");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes file = c.file;
    std::copy(c.magic.begin(), c.magic.end(), file.begin());
    WriteFileBytes(name, file);
    TZyp doc;
    FakeUiLinks ui;
    std::string caption;
    if (!c.note) {
      try {
        doc.LoadZypFileName(name, Edition::Q3D, caption, false, ui);
        ADD_FAILURE() << "opened";
      } catch (const EFileError& e) {
        EXPECT_STREQ(e.what(),
                     "\"odd.zyp\" is not a container file: it does not begin with "
                     "\"MOIK\".");
      }
      EXPECT_TRUE(ui.messages.empty());
      EXPECT_EQ(doc.LoadedCount, 0);
      continue;
    }
    ASSERT_TRUE(doc.LoadZypFileName(name, Edition::Q3D, caption, false, ui));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "\"odd.zyp\" begins with " + std::string(c.note) +
                  " where a container file has \"MOIK\"; its header and tables read as a "
                  "container file's, so it was opened, and those 4 bytes are kept as they are");
    EXPECT_EQ(ui.messages[0].caption, "Information");
    EXPECT_EQ(doc.LoadedCount, 5);
    EXPECT_EQ(doc.SaveToBytes(), file);
  }
  // With "MOIK" the tag of the string table is not looked at.
  FakeUiLinks ui;
  TZyp doc;
  EXPECT_TRUE(doc.LoadZypBuffer(untagged, Edition::Q3D, false, ui));
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(doc.SaveToBytes(), good);
}

// Another program truncating the file or writing over it in place while it is open changes
// nothing of the document: its bytes are its own, and a save writes them as they were read.
TEST(LoadSaveFiles, AFileChangedOnDiskWhileOpenLeavesTheDocumentAsRead) {
  const Bytes original = Sample().Build();
  const std::pair<const char*, std::function<void(const std::string&)>> changes[] = {
      {"cut to ten bytes", [](const std::string& f) { std::filesystem::resize_file(f, 10); }},
      {"cut to nothing", [](const std::string& f) { std::filesystem::resize_file(f, 0); }},
      {"written over in place",
       [&](const std::string& f) {
         std::fstream out(f, std::ios::binary | std::ios::in | std::ios::out);
         const std::string junk(original.size(), 'X');
         out.write(junk.data(), static_cast<std::streamsize>(junk.size()));
       }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    TempDir dir;
    const std::string file = dir.File("a.zyp");
    WriteFileBytes(file, original);
    TZyp doc;
    std::string caption;
    ASSERT_TRUE(doc.LoadZypFileName(file, Edition::Q3D, caption, false, test::QuietLinks()));
    const Bytes body1(doc.Containers[1]->Bytes().begin(), doc.Containers[1]->Bytes().end());
    change(file);
    EXPECT_EQ(Bytes(doc.Containers[1]->Bytes().begin(), doc.Containers[1]->Bytes().end()), body1);
    EXPECT_EQ(doc.Containers[1]->Name, "beta");  // a first name built from the bytes as read
    EXPECT_EQ(doc.SaveToBytes(), original);
    doc.SaveToFile(file);
    EXPECT_EQ(ReadFileBytes(file), original);
  }
}

TEST(LoadSaveFiles, UnreadableFilesThrowAndLeaveTheDocumentAsItWas) {
  TempDir dir;
  const Bytes sample = Sample().Build();
  WriteFileBytes(dir.File("empty.zyp"), {});
  WriteFileBytes(dir.File("short.zyp"), Bytes(sample.begin(), sample.begin() + 63));
  std::filesystem::create_directory(dir.File("folder.zyp"));
  const char* cases[] = {"missing.zyp", "empty.zyp", "short.zyp", "folder.zyp"};

  TZyp doc;
  ASSERT_TRUE(doc.LoadZypBuffer(sample, Edition::Q3D, false, test::QuietLinks()));
  const TContainer* root = doc.Root;
  const std::uint8_t* buffer = doc.FileBuffer.data();
  const auto strings = doc.Strings;
  for (const char* name : cases) {
    std::string caption = "before";
    EXPECT_THROW(
        doc.LoadZypFileName(dir.File(name), Edition::Q3D, caption, true, test::QuietLinks()),
        EFileError)
        << name;
    EXPECT_EQ(doc.Root, root) << name;
    EXPECT_EQ(doc.FileBuffer.data(), buffer) << name;
    EXPECT_EQ(doc.Strings, strings) << name;
    EXPECT_EQ(doc.LoadedCount, 5) << name;
    EXPECT_EQ(doc.SaveToBytes(), sample) << name;
  }
}

// A file of about 24 MB, enough to be read in parts: measured containers (binormal sets), tagged
// and not, and containers whose end is the next tag, small ones and ones of several MB
// that lie across the parts.
Bytes LargeFile() {
  const auto points = [](std::uint32_t n) {
    Bytes b{0, 0, 0};
    PutVar(b, n);
    for (std::uint32_t i = 0; i < n * 3; ++i) PutF32(b, static_cast<float>(i % 1000));
    return b;
  };
  const auto filler = [](std::size_t n) { return Concat({Body({0, 0, 0}), Bytes(n, 'x')}); };
  ZypFileBuilder b;
  b.strings = {"a"};
  b.AddType("XBinormal3fSet");
  b.AddType("SomethingUnknown");
  auto& coords = b.types[0];
  auto& unknown = b.types[1];
  for (int i = 0; i < 3; ++i) {
    coords.records.push_back({true, points(5)});
    coords.records.push_back({i != 1, points(400000)});
    unknown.records.push_back({true, filler(100)});
    unknown.records.push_back({true, filler(std::size_t{3} << 20)});
  }
  return b.Build();
}

// What a load gave: its result, what it said, and each container's type, tag and place.
std::string Loaded(const TZyp& doc, bool complete, const FakeUiLinks& ui) {
  std::string out = Format("complete=%d loaded=%d root=%d\n",
                           {complete ? 1 : 0, doc.LoadedCount, doc.Root ? doc.Root->Id : 0});
  for (const auto& m : ui.messages) out += m.caption + ": " + m.text + "\n";
  for (std::int32_t i = 1; i <= doc.LoadedCount; ++i) {
    const TContainer* c = doc.Containers[i];
    out += Format("%d %d tag=%d at=%d size=%d\n",
                  {i, static_cast<int>(c->Type), c->HasTag ? 1 : 0,
                   static_cast<std::int64_t>(c->Data() - doc.FileBuffer.data()), c->Size()});
  }
  return out;
}

// A document that holds nothing begins loading a large file while the file is still read. What
// it gets is what a document that waits for the whole file gets, for the file whole and cut
// inside a measured container, inside one found by its tag and in its last bytes; its progress
// ends on the last container.
TEST(LoadSaveFiles, AFileLoadedWhileItIsReadGivesWhatTheWholeFileGives) {
  const Bytes whole = LargeFile();
  ASSERT_GT(whole.size(), std::size_t{17} << 20);
  TempDir dir;
  const std::string file = dir.File("large.zyp");
  for (const std::size_t size :
       {whole.size(), std::size_t{17} << 20, whole.size() - (4u << 20), whole.size() - 1}) {
    SCOPED_TRACE(size);
    WriteFileBytes(file, Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size)));
    std::string caption;
    // Waiting for the whole file: a document that holds something.
    TZyp waited;
    ASSERT_TRUE(waited.LoadZypBuffer(Sample().Build(), Edition::Q3D, false, test::QuietLinks()));
    FakeUiLinks waitedUi;
    const bool waitedComplete = waited.LoadZypFileName(file, Edition::Q3D, caption, true, waitedUi);

    // The parts from the third on wait until the load has read the tables, so that it surely
    // begins on a file that is not whole yet.
    class TTablesRead : public FakeUiLinks {
     public:
      void SetProgressMax(int max) override {
        FakeUiLinks::SetProgressMax(max);
        const std::lock_guard lock(mutex);
        begun = true;
        changed.notify_all();
      }
      std::mutex mutex;
      std::condition_variable changed;
      bool begun = false;
      bool waitedTooLong = false;
    } arrivingUi;
    const test::ReadingHook hook([&arrivingUi](std::size_t part) {
      if (part < 2) return true;
      std::unique_lock lock(arrivingUi.mutex);
      if (!arrivingUi.changed.wait_for(lock, std::chrono::seconds(20),
                                       [&] { return arrivingUi.begun; }))
        arrivingUi.waitedTooLong = true;
      return true;
    });
    TZyp arriving;
    const bool arrivingComplete =
        arriving.LoadZypFileName(file, Edition::Q3D, caption, true, arrivingUi);
    EXPECT_FALSE(arrivingUi.waitedTooLong);

    EXPECT_EQ(Loaded(arriving, arrivingComplete, arrivingUi),
              Loaded(waited, waitedComplete, waitedUi));
    EXPECT_EQ(arriving.FileBuffer.size(), size + 1);
    EXPECT_EQ(std::memcmp(arriving.FileBuffer.data(), whole.data(), size), 0);
    EXPECT_EQ(arriving.FileBuffer[size], 0);
    EXPECT_EQ(arrivingUi.progressMax, waitedUi.progressMax);
    ASSERT_FALSE(arrivingUi.progressPositions.empty());
    EXPECT_EQ(arrivingUi.progressPositions.back(), arriving.LoadedCount);
    if (size == whole.size()) {
      EXPECT_EQ(arriving.SaveToBytes(), whole);
    }
  }
}

// A read that fails part-way leaves a document as it was: one that held something, and one that
// held nothing, whose load had begun on the first parts.
TEST(LoadSaveFiles, AReadThatFailsPartWayLeavesTheDocumentAsItWas) {
  TempDir dir;
  const std::string file = dir.File("large.zyp");
  WriteFileBytes(file, LargeFile());
  const test::ReadingHook hook([](std::size_t part) { return part != 6; });
  const std::string why = "Cannot read file \"" + file + "\"";
  std::string caption;

  TZyp empty;
  empty.SetEdition(Edition::QB);
  try {
    empty.LoadZypFileName(file, Edition::Q3D, caption, true, test::QuietLinks());
    ADD_FAILURE() << "read";
  } catch (const EFileError& e) {
    EXPECT_EQ(e.what(), why);
  }
  EXPECT_EQ(empty.Containers.Count(), 0);
  EXPECT_EQ(empty.LoadedCount, 0);
  EXPECT_EQ(empty.Root, nullptr);
  EXPECT_TRUE(empty.FileBuffer.empty());
  EXPECT_TRUE(empty.Types.empty());
  EXPECT_TRUE(empty.Strings.empty());
  EXPECT_EQ(empty.Header.ContainerCount(), 0u);
  EXPECT_TRUE(empty.IsQB());

  const Bytes sample = Sample().Build();
  TZyp held;
  ASSERT_TRUE(held.LoadZypBuffer(sample, Edition::Q3D, false, test::QuietLinks()));
  EXPECT_THROW(held.LoadZypFileName(file, Edition::Q3D, caption, true, test::QuietLinks()),
               EFileError);
  EXPECT_EQ(held.LoadedCount, 5);
  EXPECT_EQ(held.SaveToBytes(), sample);
}

}  // namespace
}  // namespace dravik
