// The Audio View page in the window: the sound banks opened through the two buttons, samples and
// sample containers played when selected, the labels, pause, seek, the saves and the waveform.
// Sound goes to SDL's silent driver.
#include "AppTestSupport.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>

#include "app/AudioPageServices.h"
#include "app/widgets/WaveBox.h"

using namespace dravik;
using namespace dravik::test;

namespace {

// MPEG-1 layer III frames of silence (128 kbit/s, 44100 Hz, stereo): a header and 413 zero
// bytes, whose side information asks for no samples at all.
Bytes SilentMp3(int frames) {
  Bytes b;
  for (int i = 0; i < frames; ++i) {
    for (int h : {0xFF, 0xFB, 0x90, 0x00}) b.push_back(static_cast<std::uint8_t>(h));
    b.insert(b.end(), 413, 0);
  }
  return b;
}

// A sample of an FSB bank: its name, its bytes, and the length its header claims for them.
struct FsbSample {
  std::string name;
  Bytes bytes;
  std::size_t claimed;
};

// A bank of version 4 with its samples under full headers.
Bytes Fsb4Bank(const std::vector<FsbSample>& samples) {
  Bytes b;
  std::size_t data = 0;
  for (const FsbSample& s : samples) data += s.bytes.size();
  PutText(b, "FSB4");
  PutU32(b, static_cast<std::uint32_t>(samples.size()));
  PutU32(b, static_cast<std::uint32_t>(80 * samples.size()));  // their headers
  PutU32(b, static_cast<std::uint32_t>(data));
  PutU32(b, 0x00040000);
  PutU32(b, 0);  // header mode: full headers
  b.resize(48, 0);
  for (const FsbSample& s : samples) {
    PutU16(b, 80);
    Bytes n(30, 0);
    std::memcpy(n.data(), s.name.data(), std::min<std::size_t>(s.name.size(), 30));
    b.insert(b.end(), n.begin(), n.end());
    PutU32(b, 1000);  // lengthsamples
    PutU32(b, static_cast<std::uint32_t>(s.claimed));
    PutU32(b, 0);      // loopstart
    PutU32(b, 999);    // loopend: one short of the length, so the sample loops
    PutU32(b, 0x200);  // mode
    PutU32(b, 44100);
    PutU16(b, 255);
    PutU16(b, 0);
    PutU16(b, 128);
    PutU16(b, 2);  // channels
    PutF32(b, 1.0f);
    PutF32(b, 10000.0f);
    PutU32(b, 0);
    PutU16(b, 0);
    PutU16(b, 0);
  }
  for (const FsbSample& s : samples) b.insert(b.end(), s.bytes.begin(), s.bytes.end());
  return b;
}
Bytes Fsb4Bank(const std::string& name, const Bytes& sample) {
  return Fsb4Bank({{name, sample, sample.size()}});
}

// A sample bank of present entries of 16-bit mono PCM, each with its rate, and a collection of one
// sound object (type 0) with an entry that plays each sample in turn.
Bytes SabBank(const std::vector<std::pair<Bytes, std::uint32_t>>& samples) {
  Bytes b(4, 0);
  PutU8(b, 0);  // mode: plain
  b.resize(8, 0);
  PutU32(b, static_cast<std::uint32_t>(samples.size()));
  PutU32(b, 0);
  b.resize(24, 0);
  std::uint32_t offset = 0;
  for (const auto& [pcm, rate] : samples) {
    const auto size = static_cast<std::uint32_t>(pcm.size());
    for (std::uint32_t v : {1u, 1u, rate, size, 0u, 0u, offset}) PutU32(b, v);
    offset += size;
  }
  for (const auto& sample : samples) b.insert(b.end(), sample.first.begin(), sample.first.end());
  return b;
}
Bytes SabBank(const Bytes& pcm, std::uint32_t rate) { return SabBank({{pcm, rate}}); }
Bytes SobCollection(const std::string& name, std::uint32_t entries = 1) {
  Bytes b(8, 0);
  PutU32(b, 1);  // objects
  b.resize(16, 0);
  PutU8(b, 0);  // soundItem
  b.resize(20, 0);
  PutU32(b, 0xFFFFFFFF);
  b.resize(16 + 32, 0);
  PutU32(b, entries);
  b.resize(16 + 44, 0);
  for (std::uint32_t e = 0; e < entries; ++e) {
    PutU32(b, 7);
    PutU32(b, 0);  // sampleBankIndex
    PutU32(b, e);  // sampleObjectIndex
    b.insert(b.end(), 16, 0);
  }
  PutU32(b, 0);
  PutU32(b, static_cast<std::uint32_t>(name.size()));
  PutText(b, name);
  return b;
}

// One second of a 16-bit mono ramp at 22050 Hz: 44100 sample bytes.
Bytes OneSecondPcm() {
  Bytes pcm;
  for (int i = 0; i < 22050; ++i) PutU16(pcm, static_cast<std::uint16_t>((i * 37) & 0x3FFF));
  return pcm;
}

Bytes FileBytes(const QString& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The window started with the real audio page and fake dialogs.
struct AudioWindow {
  TempDir dir;
  std::unique_ptr<TFormZyp> form;
  FakeDialogs* dialogs = nullptr;
  TAudioPageServices* audio = nullptr;

  // Unless `shown` is false, the window is on screen and its start-up has finished.
  explicit AudioWindow(bool shown = true) {
    form = std::make_unique<TFormZyp>();
    auto d = std::make_unique<FakeDialogs>();
    dialogs = d.get();
    form->SetDialogs(std::move(d));
    auto a = std::make_unique<TAudioPageServices>(*form);
    audio = a.get();
    form->SetPageServices(std::move(a));
    form->SetWalkOptions(TestWalk());
    form->FormCreate({QStringLiteral("dravik")});
    if (!shown) return;
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // The audio library starts right after the window's first picture.
    QTRY_VERIFY(form->FSoundOk);
  }
  TAudioPage& Page() const { return audio->Page(); }
  template <typename T>
  T* Control(const char* name) const {
    return test::Control<T>(form.get(), name);
  }
  TClassNode* Node(const QString& caption) const {
    auto* model = form->ClassModel();
    for (TClassNode* n = model->First(); n; n = model->Next(n))
      if (QString::fromStdString(n->Caption()).startsWith(caption)) return n;
    return nullptr;
  }
  void Select(const QString& caption) const {
    TClassNode* node = Node(caption);
    QVERIFY2(node, qPrintable(caption));
    // The node the tree's rebuild selected is shown again as a double-click shows it.
    const QModelIndex index = form->ClassModel()->IndexOf(node);
    if (form->ClassTreeView()->currentIndex() == index) form->ClassTreeDblClick();
    else form->ClassTreeView()->setCurrentIndex(index);
  }
  // A click on a class-tree row, as a user makes it.
  void ClickRow(const TClassNode* node) const {
    QVERIFY(node);
    QTreeView* view = form->ClassTreeView();
    const QModelIndex index = form->ClassModel()->IndexOf(node);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
  }
  bool Playing() const {
    return Page().PlayChannel != 0 &&
           Page().Engine.ChannelIsActive(Page().PlayChannel) == acPlaying;
  }
  QString Label(const char* name) const { return Control<QLabel>(name)->text(); }
};

// Sounds that cannot be played, each beside one that can: how the window opens them, and the
// facts the page shows of the one that cannot (name, format, file, rate, channels).
struct Unplayable {
  const char* name;
  std::pair<const TClassNode*, const TClassNode*> (*open)(AudioWindow& w);
  std::array<const char*, 5> shown;
  bool silentBefore = false;  // the sound played before draws no waveform of its own
};

std::pair<const TClassNode*, const TClassNode*> OpenSob(AudioWindow& w, const Bytes& sab) {
  WriteFile(w.dir, "two.sab", sab);
  w.dialogs->openAnswer = WriteFile(w.dir, "two.sob", SobCollection("pair", 2));
  w.Control<QPushButton>("SobOpen")->click();
  const TClassNode* object = w.Node(QStringLiteral("soundItem [0]"));
  if (!object) return {};
  return {object->Children()[0].get(), object->Children()[1].get()};
}

// 1 XSampleData of the samples in 5; 2 XSampleData; 3 XSampleData of a container the document
// lacks; 4 XStreamData; 5 XInternalSampleData; 6 XGroup (root: 1 to 4). The bodies of 2 and 4 are
// then cut after the name, as a rewrite in the hex editor may leave them.
std::pair<const TClassNode*, const TClassNode*> OpenDocument(AudioWindow& w, const char* row) {
  const auto sampleData = [](std::uint32_t samples) {
    Bytes b;
    PutVar(b, 1);
    PutVar(b, samples);
    PutU8(b, 0);
    b.insert(b.end(), 10, 0);
    PutU32(b, 22050);
    b.resize(2 + 47, 0);
    return b;
  };
  Bytes block;
  const Bytes pcm = OneSecondPcm();
  PutU32(block, static_cast<std::uint32_t>(pcm.size()));
  block.insert(block.end(), pcm.begin(), pcm.end());
  block.resize(block.size() + 12, 0);
  Bytes stream;
  PutVar(stream, 1);
  PutVar(stream, 1);
  PutU32(stream, 44100);
  stream.resize(2 + 45 + 12, 0);
  FileSpec f;
  f.strings = {"boom"};
  f.root = 6;
  f.Add("XSampleData", sampleData(5))
      .Add("XSampleData", sampleData(5))
      .Add("XSampleData", sampleData(50))
      .Add("XStreamData", stream)
      .Add("XInternalSampleData", block)
      .Add("XGroup", GroupBody({1, 2, 3, 4}));
  w.form->OpenDocument(WriteFile(w.dir, "doc.zyp", f.Build()));
  Bytes nameOnly;
  PutVar(nameOnly, 1);
  for (int cut : {2, 4}) w.form->Doc().Containers[cut]->LoadFromStream(nameOnly);
  w.form->ClassTreeView()->expandAll();
  return {w.Node(QStringLiteral("XSampleData [1]")), w.Node(QString::fromLatin1(row))};
}

const Unplayable kUnplayable[] = {
    {"bank sample of rate 0",
     [](AudioWindow& w) {
       return OpenSob(w, SabBank({{OneSecondPcm(), 22050}, {OneSecondPcm(), 0}}));
     },
     {"", "WAV", "SampleData", "0 Hz", "Mono"}},
    {"bank entry of a sample the bank lacks",
     [](AudioWindow& w) { return OpenSob(w, SabBank(OneSecondPcm(), 22050)); },
     {"", "", "", "", ""}},
    {"bank sample where a damaged bank stopped",
     [](AudioWindow& w) -> std::pair<const TClassNode*, const TClassNode*> {
       const Bytes mp3 = SilentMp3(40);
       w.dialogs->openAnswer =
           WriteFile(w.dir, "cut.fsb", Fsb4Bank({{"whole", mp3, mp3.size()}, {"cut", {}, 100}}));
       w.Control<QPushButton>("FSBOpen")->click();
       return {w.Node(QStringLiteral("whole")), w.Node(QStringLiteral("cut"))};
     },
     {"", "", "", "", ""},
     true},
    {"sample container cut short",
     [](AudioWindow& w) { return OpenDocument(w, "XSampleData [2]"); },
     {"boom", "WAV", "SampleData", "", ""}},
    {"sample container of a container not there",
     [](AudioWindow& w) { return OpenDocument(w, "XSampleData [3]"); },
     {"boom", "WAV", "SampleData", "", ""}},
    {"stream container cut short",
     [](AudioWindow& w) { return OpenDocument(w, "XStreamData [4]"); },
     {"boom", "", "", "", ""}},
};

// A container file as the program writes one, and a node of it selected: what a bank that cannot
// be opened must leave as it is.
struct ShownDocument {
  QString title, status0, status1, path;
  int rows = 0;
  TClassNode* first = nullptr;
  int containers = 0;
  explicit ShownDocument(const AudioWindow& w) {
    FileSpec f;
    f.Add("XGroup", GroupBody({2})).Add("XShape", Empty());
    w.form->OpenDocument(WriteFile(w.dir, "doc.zyp", f.Build()));
    // The open made the root's row the current one, which is shown as a double-click shows it.
    w.form->ClassTreeDblClick();
    title = w.form->windowTitle();
    status0 = w.form->StatusText(0);
    status1 = w.form->StatusText(1);
    path = w.form->DocumentPath;
    rows = w.form->ClassModel()->rowCount();
    first = w.form->ClassModel()->First();
    containers = w.form->Doc().Containers.Count();
  }
  void Verify(const AudioWindow& w) const {
    QCOMPARE(w.form->windowTitle(), title);
    QCOMPARE(w.form->StatusText(0), status0);
    QCOMPARE(w.form->StatusText(1), status1);
    QCOMPARE(w.form->DocumentPath, path);
    QCOMPARE(w.form->ClassModel()->rowCount(), rows);
    QCOMPARE(w.form->ClassModel()->First(), first);
    QCOMPARE(w.form->SelectedNode(), first);
    QCOMPARE(w.form->Doc().Containers.Count(), containers);
    QVERIFY(w.form->ClassTreeView()->isVisible());
  }
};

}  // namespace

class AudioViewTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
  }

  // "Open *.fsb": the bank fills the class tree and names the window; its sample plays as MP3
  // with the facts of its header, and saves as the bytes played under a safe name.
  void opensAndPlaysAnFsbBank() {
    AudioWindow w;
    QVERIFY(w.form->FSoundOk);
    QVERIFY(w.dialogs->messages.empty());
    const Bytes mp3 = SilentMp3(40);
    w.dialogs->openAnswer = WriteFile(w.dir, "bank.fsb", Fsb4Bank("boom/1", mp3));
    w.Control<QPushButton>("FSBOpen")->click();
    QCOMPARE(w.dialogs->openCalls, 1);
    QCOMPARE(w.dialogs->openFilters.size(), std::size_t(1));
    QCOMPARE(w.dialogs->openFilters[0].Caption, QStringLiteral("QUT Sound Bank (*.fsb)"));
    QCOMPARE(w.dialogs->openFilters[0].Patterns, QStringLiteral("*.fsb"));
    QCOMPARE(w.form->windowTitle(), QStringLiteral("Dravik v.3.0 by Tessmark - [bank.fsb]"));
    QVERIFY(w.form->ClassTreeView()->isVisible());
    QCOMPARE(w.form->ClassModel()->rowCount(), 1);
    QVERIFY(w.Node(QStringLiteral("deffreq = 44100")));

    w.Select(QStringLiteral("boom/1"));
    QCOMPARE(w.form->CurrentPage(), int(kPageAudio));
    QCOMPARE(w.Control<QLabel>("AudName")->text(), QStringLiteral("boom/1"));
    QCOMPARE(w.Control<QLabel>("oggformat")->text(), QStringLiteral("MP3"));
    QCOMPARE(w.Control<QLabel>("OggFileName")->text(), QStringLiteral("SampleData"));
    QCOMPARE(w.Control<QLabel>("oggrate")->text(), QStringLiteral("44100 Hz"));
    QCOMPARE(w.Control<QLabel>("oggchan")->text(), QStringLiteral("Stereo"));
    QVERIFY(w.Control<QCheckBox>("OggLoop")->isChecked());
    QVERIFY(w.Page().Loop.load());
    QVERIFY2(w.dialogs->messages.empty(), qPrintable(w.dialogs->Texts().join(u'|')));
    QCOMPARE(w.Control<QLabel>("OggStatus")->text(), QStringLiteral("Loaded"));
    QCOMPARE(w.Control<QLabel>("OggFileSize")->text(), QStringLiteral("16 680 byte"));  // 40 frames
    QVERIFY(w.Playing());
    QVERIFY(w.Control<QPushButton>("Mp3save")->isEnabled());
    QVERIFY(!w.Control<QPushButton>("OggSave")->isEnabled());

    w.dialogs->saveAnswer = QString::fromStdString(w.dir.File("out.mp3"));
    w.Control<QPushButton>("Mp3save")->click();
    QCOMPARE(w.dialogs->savePresetSeen, QStringLiteral("boom_1.mp3"));
    QCOMPARE(FileBytes(w.dialogs->saveAnswer), mp3);
  }

  // "Open *.sob": the collection and its bank; the entry plays as 16-bit PCM with its WAV header.
  void opensAndPlaysASobCollection() {
    AudioWindow w;
    const Bytes pcm = OneSecondPcm();
    WriteFile(w.dir, "Level1.sab", SabBank(pcm, 22050));
    w.dialogs->openAnswer = WriteFile(w.dir, "Level1.SOB", SobCollection("bang"));
    w.Control<QPushButton>("SobOpen")->click();
    QCOMPARE(w.dialogs->openFilters[0].Caption, QStringLiteral("Q4 Sound Bank (*.sob)"));
    QCOMPARE(w.form->windowTitle(), QStringLiteral("Dravik v.3.0 by Tessmark - [Level1.SOB]"));
    QVERIFY(w.Node(QStringLiteral("soundCollection \"Level1\"")));
    TClassNode* object = w.Node(QStringLiteral("soundItem [0] \"bang\""));
    QVERIFY(object);
    QVERIFY(w.form->ClassTreeView()->isExpanded(w.form->ClassModel()->IndexOf(object)));

    w.Select(QStringLiteral("entryItem"));
    QCOMPARE(w.Control<QLabel>("AudName")->text(), QStringLiteral(""));
    QCOMPARE(w.Control<QLabel>("oggformat")->text(), QStringLiteral("WAV"));
    QCOMPARE(w.Control<QLabel>("oggchan")->text(), QStringLiteral("Mono"));
    QCOMPARE(w.Control<QLabel>("OggFileSize")->text(), QStringLiteral("44 100 byte"));
    QCOMPARE(w.Control<QLabel>("OggTime")->text(), QStringLiteral("1 sec"));
    QVERIFY(w.Playing());
    QVERIFY(w.Control<QPushButton>("OggSave")->isEnabled());
    w.dialogs->saveAnswer = QString::fromStdString(w.dir.File("out.wav"));
    w.Control<QPushButton>("OggSave")->click();
    const Bytes saved = FileBytes(w.dialogs->saveAnswer);
    QCOMPARE(saved.size(), pcm.size() + 44);
    QVERIFY(std::equal(pcm.begin(), pcm.end(), saved.begin() + 44));
  }

  // A bank that cannot be read: the message, an empty tree; a cancelled dialog changes nothing
  // but the sound, which an open always stops.
  void bankOpenFailuresAndCancel() {
    AudioWindow w;
    w.dialogs->openAnswer = QString::fromStdString(w.dir.File("missing.fsb"));
    const QString startTitle = w.form->windowTitle();
    w.Control<QPushButton>("FSBOpen")->click();
    QCOMPARE(w.dialogs->messages.size(), std::size_t(1));
    QCOMPARE(w.dialogs->messages[0].caption, QStringLiteral("Error"));
    QVERIFY(w.dialogs->messages[0].text.contains(QStringLiteral("missing.fsb")));
    QCOMPARE(w.form->windowTitle(), startTitle);
    QCOMPARE(w.form->ClassModel()->rowCount(), 0);
    QVERIFY(w.form->ClassTreeView()->isVisible());

    w.dialogs->openAnswer = WriteFile(w.dir, "bank.fsb", Fsb4Bank("a", SilentMp3(40)));
    w.Control<QPushButton>("FSBOpen")->click();
    w.Select(QStringLiteral("a"));
    QVERIFY(w.Playing());
    const QString title = w.form->windowTitle();
    w.dialogs->openAnswer.clear();
    w.Control<QPushButton>("FSBOpen")->click();
    QCOMPARE(w.Page().PlayChannel, TAudioHandle(0));
    QCOMPARE(w.form->windowTitle(), title);
    QVERIFY(w.Node(QStringLiteral("a")));
  }

  // A sample container hands its block with the rate the dispatch read; the labels follow the
  // page's formats. Pause holds the position, a click on the waveform seeks to its column, and
  // the waveform with the play cursor is painted only while the page is in front.
  void playsSampleDataAndSeeks() {
    AudioWindow w;
    Bytes sample;
    PutVar(sample, 1);
    PutVar(sample, 2);
    PutU8(sample, 0);  // no loop
    sample.insert(sample.end(), 10, 0);
    PutU32(sample, 22050);
    sample.resize(2 + 47, 0);
    Bytes block;
    const Bytes pcm = OneSecondPcm();
    PutU32(block, static_cast<std::uint32_t>(pcm.size()));
    block.insert(block.end(), pcm.begin(), pcm.end());
    block.resize(block.size() + 12, 0);
    FileSpec f;
    f.strings = {"boom"};
    f.Add("XSampleData", sample).Add("XInternalSampleData", block);
    w.form->OpenDocument(WriteFile(w.dir, "doc.zyp", f.Build()));
    w.Select(QStringLiteral("XSampleData"));
    QVERIFY(w.Playing());
    QCOMPARE(w.Control<QLabel>("oggrate")->text(), QStringLiteral("22050 Hz"));
    QCOMPARE(w.Control<QLabel>("oggchan")->text(), QStringLiteral("Mono"));
    QCOMPARE(w.Control<QLabel>("OggFileSize")->text(), QStringLiteral("44 100 byte"));
    QCOMPARE(w.Control<QLabel>("OggTime")->text(), QStringLiteral("1 sec"));
    QCOMPARE(w.Control<QLabel>("oggbitrate")->text(), QStringLiteral("353.3 kbit/s"));
    QVERIFY(!w.Page().Loop.load());

    // The page's waveform follows the paint box.
    TWaveBox* wave = w.Control<TWaveBox>("PB");
    QCOMPARE(w.Page().WaveWidth, wave->width());
    QVERIFY(w.Page().BytesPerColumn > 0);

    w.Control<QToolButton>("OggPause")->click();
    QTest::mouseClick(wave, Qt::LeftButton, {}, QPoint(10, 5));
    const TAudioHandle channel = w.Page().PlayChannel;
    QCOMPARE(w.Page().Engine.ChannelGetPosition(channel), (10 * w.Page().BytesPerColumn) & ~1ull);

    // Whatever moves the cursor draws it on the page in front; behind other pages the timer draws
    // nothing, and the page draws the sound as it is when it comes to the front.
    QCOMPARE(wave->Picture().Lines.back().X1, 10);
    w.form->SetCurrentPage(kPage3D);
    wave->SetPicture({});
    w.audio->Timer1Tick();
    QCOMPARE(wave->Picture().Width, 0);
    w.form->SetCurrentPage(kPageAudio);
    const TWavePicture& picture = wave->Picture();
    QCOMPARE(picture.Width, wave->width());
    QCOMPARE(picture.Texts.size(), std::size_t(1));
    QCOMPARE(picture.Lines.back().X1, 10);
    QCOMPARE(picture.Lines.back().Color, kWaveWhite);
    w.Control<QToolButton>("OggPause")->click();

    w.Control<QPushButton>("OggStop")->click();
    QCOMPARE(w.Page().Engine.ChannelGetPosition(channel), std::uint64_t(0));
    QVERIFY(!w.Playing());
    w.Control<QPushButton>("OggPlay")->click();
    QVERIFY(w.Playing());
  }

  // A stream whose sound file is not beside the document: the page says so and tells the user.
  void missingStreamFileIsReported() {
    AudioWindow w;
    Bytes stream;
    PutVar(stream, 1);
    PutVar(stream, 2);
    PutU32(stream, 44100);
    stream.resize(2 + 45 + 12, 0);
    FileSpec f;
    f.strings = {"music", "..\\..\\Data\\Sounds\\gone.ogg"};
    f.Add("XStreamData", stream);
    w.form->OpenDocument(WriteFile(w.dir, "doc.zyp", f.Build()));
    w.dialogs->messages.clear();
    w.Select(QStringLiteral("XStreamData"));
    QCOMPARE(w.Control<QLabel>("OggStatus")->text(), QStringLiteral("Not loaded"));
    // The rate the stream container gives, not the last sound's.
    QCOMPARE(w.Label("oggrate"), QStringLiteral("44100 Hz"));
    QCOMPARE(w.dialogs->Texts(), QStringList{QStringLiteral("Can't play file")});
    QCOMPARE(w.dialogs->messages[0].caption, QStringLiteral("Error"));
    QCOMPARE(w.dialogs->messages[0].icon, TMessageIcon::Error);
    QVERIFY(!w.Playing());
  }

  // A sound chosen after another played, that cannot be played itself: the sound before stops,
  // the page says "Not loaded" and shows the chosen sound's own facts as far as they could be
  // read, none of the last sound's size, time, bit rate or waveform, and the error box looks like
  // every other.
  void aSampleThatCannotBePlayedShowsNothingOfTheLastSound_data() {
    QTest::addColumn<int>("source");
    for (std::size_t i = 0; i < std::size(kUnplayable); ++i)
      QTest::newRow(kUnplayable[i].name) << static_cast<int>(i);
  }
  void aSampleThatCannotBePlayedShowsNothingOfTheLastSound() {
    QFETCH(int, source);
    const Unplayable& c = kUnplayable[source];
    AudioWindow w;
    const auto [playable, unplayable] = c.open(w);
    w.ClickRow(playable);
    QCOMPARE(w.Label("OggStatus"), QStringLiteral("Loaded"));
    QVERIFY(!w.Label("OggFileSize").isEmpty());
    QVERIFY(w.Playing());
    w.Page().WaitForScan();
    w.audio->Timer1Tick();
    TWaveBox* wave = w.Control<TWaveBox>("PB");
    const auto drawn = [wave] {
      const auto& lines = wave->Picture().Lines;
      return std::count_if(lines.begin(), lines.end(), [](const TWaveLine& l) {
        return l.Color == kWaveGreen && l.Y1 != l.Y2;
      });
    };
    QVERIFY(c.silentBefore || drawn() > 0);

    w.dialogs->messages.clear();
    w.ClickRow(unplayable);
    QCOMPARE(w.form->CurrentPage(), int(kPageAudio));
    QCOMPARE(w.Label("OggStatus"), QStringLiteral("Not loaded"));
    QCOMPARE(w.Label("AudName"), QString::fromLatin1(c.shown[0]));
    QCOMPARE(w.Label("oggformat"), QString::fromLatin1(c.shown[1]));
    QCOMPARE(w.Label("OggFileName"), QString::fromLatin1(c.shown[2]));
    QCOMPARE(w.Label("oggrate"), QString::fromLatin1(c.shown[3]));
    QCOMPARE(w.Label("oggchan"), QString::fromLatin1(c.shown[4]));
    QCOMPARE(w.Label("OggFileSize"), QString());
    QCOMPARE(w.Label("OggTime"), QString());
    QCOMPARE(w.Label("oggbitrate"), QString());
    QCOMPARE(wave->Picture().Width, wave->width());
    QCOMPARE(drawn(), 0);
    QVERIFY(!w.Playing());
    QCOMPARE(w.Page().PlayChannel, TAudioHandle(0));
    QCOMPARE(w.dialogs->Texts(), QStringList{QStringLiteral("Can't play file")});
    QCOMPARE(w.dialogs->messages[0].caption, QStringLiteral("Error"));
    QCOMPARE(w.dialogs->messages[0].icon, TMessageIcon::Error);
  }

  // The audio library starts with the first bank or sound asked for when that comes before the
  // window's first picture, after which it would have started: nothing is skipped for want of it.
  void aBankOpenedBeforeTheFirstPictureStartsTheAudio() {
    AudioWindow w(false);
    QVERIFY(!w.form->FSoundOk);
    w.dialogs->openAnswer = WriteFile(w.dir, "bank.fsb", Fsb4Bank("early", SilentMp3(40)));
    QTest::mouseClick(w.Control<QPushButton>("FSBOpen"), Qt::LeftButton);
    QCOMPARE(w.dialogs->openCalls, 1);
    QVERIFY(w.form->FSoundOk);
    QVERIFY(w.Node(QStringLiteral("early")));
    // The start-up's own turn comes and starts nothing twice.
    w.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
    QTest::qWait(50);
    QVERIFY(w.form->FSoundOk);
    w.ClickRow(w.Node(QStringLiteral("early")));
    QCOMPARE(w.Label("OggStatus"), QStringLiteral("Loaded"));
    QVERIFY(w.Playing());
  }

  // A file that is no bank of its kind is refused with one error box that names it, and the
  // window stays as it was: the tree with its selection, the title, the status texts, the
  // document.
  void aFileThatIsNoBankChangesNothing() {
    AudioWindow w;
    const ShownDocument shown(w);
    const Bytes containerFile = FileBytes(QString::fromStdString(w.dir.File("doc.zyp")));
    WriteFile(w.dir, "doc.sab", SabBank(OneSecondPcm(), 22050));
    struct Case {
      const char* button;
      const char* file;
      Bytes bytes;
      QString message;  // how the one box begins
    };
    const QString notFsb = QStringLiteral(
        " is not an FSB sound bank: it does not begin with \"FSB\" "
        "and a version digit from 1 to 5");
    const Case cases[] = {
        {"FSBOpen", "doc.fsb", containerFile, QStringLiteral("\"doc.fsb\"") + notFsb},
        {"SobOpen", "doc.sob", containerFile,
         QStringLiteral("\"doc.sob\" is not a sound collection: ")},
        {"FSBOpen", "one.fsb", Bytes{'F'}, QStringLiteral("\"one.fsb\"") + notFsb},
    };
    for (const Case& c : cases) {
      w.dialogs->messages.clear();
      w.dialogs->openAnswer = WriteFile(w.dir, c.file, c.bytes);
      w.Control<QPushButton>(c.button)->click();
      QCOMPARE(w.dialogs->messages.size(), std::size_t(1));
      QVERIFY2(w.dialogs->messages[0].text.startsWith(c.message),
               qPrintable(w.dialogs->messages[0].text));
      QCOMPARE(w.dialogs->messages[0].caption, QStringLiteral("Error"));
      QCOMPARE(w.dialogs->messages[0].icon, TMessageIcon::Error);
      shown.Verify(w);
    }
  }

  // A bank opened in place of a document takes the title and leaves none of the document's status
  // texts; a damaged one shows what it could read and one error box that names the file.
  void aBankReplacesTheDocumentsTreeAndStatus() {
    AudioWindow w;
    const ShownDocument shown(w);
    QVERIFY(!shown.status0.isEmpty());
    QVERIFY(!shown.status1.isEmpty());
    Bytes bank = Fsb4Bank("a", SilentMp3(2));
    bank.resize(bank.size() - 1);
    w.dialogs->openAnswer = WriteFile(w.dir, "cut.fsb", bank);
    QCOMPARE(w.dialogs->Texts(), QStringList());
    w.Control<QPushButton>("FSBOpen")->click();
    QCOMPARE(w.form->windowTitle(), QStringLiteral("Dravik v.3.0 by Tessmark - [cut.fsb]"));
    QCOMPARE(w.form->StatusText(0), QString());
    QCOMPARE(w.form->StatusText(1), QString());
    QCOMPARE(w.form->ClassModel()->rowCount(), 1);
    QVERIFY(w.Node(QStringLiteral("a")));
    QVERIFY(w.form->ClassTreeView()->isVisible());
    QCOMPARE(w.dialogs->messages.size(), std::size_t(1));
    QVERIFY2(w.dialogs->messages[0].text.contains(QStringLiteral("on sample [0] of \"cut.fsb\": ")),
             qPrintable(w.dialogs->messages[0].text));
    QCOMPARE(w.dialogs->messages[0].caption, QStringLiteral("Error"));
    QCOMPARE(w.dialogs->messages[0].icon, TMessageIcon::Error);
  }

  // The painted picture: lines leave out their end point, as the waveform's arithmetic expects
  // (a full-scale level reaches the top row but one), and the rest stays black.
  void paintsThePicture() {
    TWavePicture p;
    p.Width = 20;
    p.Height = 20;
    p.Lines.push_back({5, 10, 5, 0, kWaveGreen});
    p.Lines.push_back({7, 12, 7, 15, kWaveGreen});
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    {
      QPainter painter(&image);
      TWaveBox::PaintPicture(painter, p);
    }
    const QRgb green = qRgb(0, 255, 0), black = qRgb(0, 0, 0);
    QCOMPARE(image.pixel(5, 10), green);
    QCOMPARE(image.pixel(5, 1), green);
    QCOMPARE(image.pixel(5, 0), black);
    QCOMPARE(image.pixel(7, 12), green);
    QCOMPARE(image.pixel(7, 14), green);
    QCOMPARE(image.pixel(7, 15), black);
    QCOMPARE(image.pixel(6, 5), black);
  }
};

QTEST_MAIN(AudioViewTest)
#include "AudioViewTest.moc"
