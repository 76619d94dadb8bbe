/*
 * Builds the audio tab: play, stop, pause and loop controls, a form of selectable fact labels, a
 * waveform box and the bank open and save buttons, then fills the facts when a sound node is
 * selected. ShowStreamData and ShowSampleData both clear the previous facts and read the
 * container's body from its start through the document's readers. They store SoundRate and
 * SoundChannels for the page's controller, then hand a file path or a sample block to the pages'
 * player. When the body is too short or no sample is found, they report instead that nothing can
 * play. ResetForSelection turns the save buttons off and clears SoundIsMp3 before the next node's
 * sound is known.
 */
#include "app/pages/AudioViewPage.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/FormZyp.h"
#include "app/NamedControls.h"
#include "app/TextConvert.h"
#include "app/widgets/WaveBox.h"
#include "document/Errors.h"

namespace dravik {

using namespace controls;

TAudioViewPage::TAudioViewPage(TFormZyp& form, QWidget* parent) : QWidget(parent), form_(form) {
  setObjectName(QStringLiteral("TabSheet4"));
  auto* layout = new QVBoxLayout(this);
  auto* controls = new QHBoxLayout;
  OggPlay = Button("OggPlay", QStringLiteral("Play"));
  OggStop = Button("OggStop", QStringLiteral("Stop"));
  OggPause = SpeedButton("OggPause", QStringLiteral("Pause"), true);
  OggLoop = Named(new QCheckBox(QStringLiteral("Loop")), "OggLoop");
  controls->addWidget(OggPlay);
  controls->addWidget(OggStop);
  controls->addWidget(OggPause);
  controls->addWidget(OggLoop);
  controls->addStretch(1);
  layout->addLayout(controls);

  auto* facts = new QFormLayout;
  struct Row {
    QLabel** field;
    const char* name;
    const char* caption;
    const char* text;
  };
  // Each row gives the member to fill, its object name, its caption and its first text; only the
  // status starts non-empty.
  const Row rows[] = {
      {&AudName, "AudName", "Name:", ""},
      {&OggFileName, "OggFileName", "File:", ""},
      {&OggStatus, "OggStatus", "Status:", "not loaded"},
      {&OggFileSize, "OggFileSize", "Size:", ""},
      {&OggTime, "OggTime", "Time:", ""},
      {&oggformat, "oggformat", "Format:", ""},
      {&oggrate, "oggrate", "Rate:", ""},
      {&oggchan, "oggchan", "Channels:", ""},
      {&oggbitrate, "oggbitrate", "Bit rate:", ""},
  };
  // Every label is made selectable by mouse, so a shown fact can be copied out.
  for (const Row& r : rows) {
    *r.field = Label(r.name, QString::fromLatin1(r.text));
    (*r.field)->setTextInteractionFlags(Qt::TextSelectableByMouse);
    facts->addRow(QString::fromLatin1(r.caption), *r.field);
  }
  layout->addLayout(facts);

  Panel18 = Named(new QWidget, "Panel18");
  auto* waveLayout = new QVBoxLayout(Panel18);
  waveLayout->setContentsMargins(0, 0, 0, 0);
  PB = Named(new TWaveBox, "PB");
  PB->setMinimumHeight(120);
  waveLayout->addWidget(PB);
  // Stretch factor 1 gives the waveform panel all the height the buttons and facts leave free.
  layout->addWidget(Panel18, 1);

  auto* files = new QHBoxLayout;
  FSBOpen = Button("FSBOpen", QStringLiteral("Open *.fsb"));
  SobOpen = Button("SobOpen", QStringLiteral("Open *.sob"));
  // Both save buttons start off; ResetForSelection turns them off again on each new selection.
  OggSave = Button("OggSave", QStringLiteral("Save as *.wav"), false);
  Mp3save = Button("Mp3save", QStringLiteral("Save as *.mp3"), false);
  for (QPushButton* b : {FSBOpen, SobOpen, OggSave, Mp3save}) files->addWidget(b);
  files->addStretch(1);
  layout->addLayout(files);
}

void TAudioViewPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  emit Shown();
}

void TAudioViewPage::ResetForSelection() {
  OggSave->setEnabled(false);
  Mp3save->setEnabled(false);
  SoundIsMp3 = false;
}

void TAudioViewPage::ClearSoundFacts() {
  // Only these three are emptied; status, size, time, rate, channels and bit rate keep their text
  // here.
  for (QLabel* label : {AudName, OggFileName, oggformat}) label->clear();
}

void TAudioViewPage::ShowStreamData(TContainer& container) {
  std::string name, file;
  std::size_t rateAt = 0;
  ClearSoundFacts();
  try {
    ByteReader r = container.Reader(0);
    form_.Doc().ReadStringRef(r, &container, name);
    AudName->setText(ToQString(name));
    form_.Doc().ReadStringRef(r, &container, file);
    OggFileName->setText(ToQString(file));
    // The loop flag and the channel count are found by seeking from remembered positions, so the
    // bytes between them are skipped unread.
    rateAt = r.Pos();
    SoundRate = static_cast<int>(r.U32());
    r.Seek(rateAt + 12);
    const std::size_t loopAt = r.Pos();
    OggLoop->setChecked(r.U8() != 0);
    r.Seek(loopAt + 21);
    SoundChannels = static_cast<int>(r.U32());
  } catch (const EZypError&) {
    // A body shorter than its fields: what was read stays shown, and the sound cannot be played.
    form_.Pages().CannotPlaySound();
    // Leaves before the path is built, so no file is handed to the player.
    return;
  }
  // The stored name is a Windows path whose first 11 characters lead to the game's sound
  // folder; what follows lies beside the document.
  QString relative = ToQString(file).mid(11);
  relative.replace(u'\\', u'/');
  const QString folder = QFileInfo(form_.DocumentPath).absolutePath();
  // For example, the part after the prefix "x\..\a.ogg" becomes "x/../a.ogg", and cleanPath
  // resolves it to "a.ogg" in the document's folder.
  const QString path = QDir::cleanPath(folder + u'/' + relative);
  // A file that is not there is the player's to report, as every sound it cannot play.
  form_.Pages().PlaySoundFile(EncodeFileName(path));
  // The format is the file's suffix in capitals, for example "a.ogg" gives "OGG".
  oggformat->setText(QFileInfo(path).suffix().toUpper());
}

void TAudioViewPage::ShowSampleData(TContainer& container) {
  std::string name;
  std::int32_t sampleId = 0;
  ClearSoundFacts();
  try {
    ByteReader r = container.Reader(0);
    form_.Doc().ReadStringRef(r, &container, name);
    AudName->setText(ToQString(name));
    // The name the WAV save dialog proposes is the sound's name plus ".wav".
    WavSaveName = ToQString(name) + QStringLiteral(".wav");
    oggformat->setText(QStringLiteral("WAV"));
    OggFileName->setText(QStringLiteral("SampleData"));
    sampleId = form_.Doc().ReadContainerRef(r, &container);
    const std::size_t loopAt = r.Pos();
    OggLoop->setChecked(r.U8() != 0);
    // The distance from the loop flag to the rate is one byte shorter when the document is IsQP.
    r.Seek(loopAt + (form_.Doc().IsQP() ? 10 : 11));
    SoundRate = static_cast<int>(r.U32());
    // A sample is always shown as one channel.
    SoundChannels = 1;
  } catch (const EZypError&) {
    form_.Pages().CannotPlaySound();
    return;
  }
  // Only an id above 0 and below Count names a sample; with 5 containers, id 5 or 0 plays nothing
  // and reports it.
  const TContainer* sample = sampleId > 0 && sampleId < form_.Doc().Containers.Count()
                                 ? form_.Doc().Containers[sampleId]
                                 : nullptr;
  if (sample) form_.Pages().PlaySoundBlock(sample->Bytes());
  else form_.Pages().CannotPlaySound();
}

}  // namespace dravik
