#include "app/AudioPageServices.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>

#include <utility>
#include <vector>

#include "app/ClassTreeModel.h"
#include "app/FormZyp.h"
#include "app/TextConvert.h"
#include "app/pages/AudioViewPage.h"
#include "app/widgets/WaveBox.h"
#include "document/Errors.h"
#include "document/Format.h"
#include "document/NodeImages.h"
#include "document/UiLinks.h"

namespace dravik {

TAudioPageServices::TAudioPageServices(TFormZyp& form, int device)
    : form_(form), receiver_(std::make_unique<QObject>()),
      page_(std::make_unique<TAudioPage>(*this, device)) {
  ConnectControls();
}

// The scan and the playing stream end with the page, before the receiver lets go of the
// widgets' signals.
TAudioPageServices::~TAudioPageServices() { page_.reset(); }

void TAudioPageServices::ConnectControls() {
  QObject* r = receiver_.get();
  TAudioViewPage& f = form_.AudioViewPage();
  QObject::connect(f.OggPlay, &QPushButton::clicked, r, [this] {
    page_->OggPlayClick();
    ShowWave();
  });
  QObject::connect(f.OggStop, &QPushButton::clicked, r, [this] {
    page_->OggStopClick();
    ShowWave();
  });
  QObject::connect(f.OggPause, &QToolButton::toggled, r, [this](bool down) {
    page_->OggPauseClick(down);
    ShowWave();
  });
  // However the box changes (a click, or a sample that says whether it loops), the engine's
  // thread reads the page's copy, never the widget.
  QObject::connect(f.OggLoop, &QCheckBox::toggled, r,
                   [this](bool ticked) { page_->OggLoopChange(ticked); });
  page_->OggLoopChange(f.OggLoop->isChecked());
  QObject::connect(f.PB, &TWaveBox::Clicked, r, [this](int x) {
    PBMouseDown(x);
    ShowWave();
  });
  QObject::connect(f.PB, &TWaveBox::Resized, r, [this](int width, int height) {
    Panel18Resize(width, height);
    ShowWave();
  });
  // The timer drew nothing while the page was hidden.
  QObject::connect(&f, &TAudioViewPage::Shown, r, [this] { DrawWave(true); });
  QObject::connect(f.FSBOpen, &QPushButton::clicked, r, [this] { FSBOpenClick(); });
  QObject::connect(f.SobOpen, &QPushButton::clicked, r, [this] { SobOpenClick(); });
  QObject::connect(f.OggSave, &QPushButton::clicked, r, [this] { OggSaveClick(); });
  QObject::connect(f.Mp3save, &QPushButton::clicked, r, [this] { Mp3saveClick(); });
}

// ---- Page services -------------------------------------------------------------------------------

bool TAudioPageServices::InitAudio() {
  if (audioStarted_) return page_->FSoundOk;
  audioStarted_ = true;
  const TAudioViewPage& f = form_.AudioViewPage();
  form_.FSoundOk = page_->InitAudio(f.PB->width(), f.PB->height());
  return form_.FSoundOk;
}

bool TAudioPageServices::Timer1Tick() {
  const bool moving = page_->Moving();
  // A sound that played to its end leaves the device to be let go here; while one plays, the
  // engine keeps it.
  page_->Engine.ReleaseIdleDevice();
  DrawWave(form_.CurrentPage() == kPageAudio);
  return moving;
}

void TAudioPageServices::DrawWave(bool shown) {
  if (auto picture = page_->TimerPicture(shown))
    form_.AudioViewPage().PB->SetPicture(std::move(*picture));
}

void TAudioPageServices::ShowWave() {
  DrawWave(form_.CurrentPage() == kPageAudio);
  if (page_->Moving() && startViewTimer_) startViewTimer_();
}

void TAudioPageServices::StopSound() {
  page_->OggStopClick();
  ShowWave();
}

bool TAudioPageServices::PlayNodePayload(const TClassNode& node) {
  const std::optional<TNodeSound> sound = TAudioPage::NodeSound(node);
  TAudioViewPage& f = form_.AudioViewPage();
  if (!sound) {
    // The sample where a damaged bank's load stopped keeps its node, but there is nothing of it
    // to play or to tell.
    if (node.ImageIndex != kImgSound) return false;
    f.ClearSoundFacts();
    CannotPlaySound();
    return false;
  }
  InitAudio();
  f.SoundIsMp3 = sound->IsMp3;
  f.AudName->setText(ToQString(sound->Name));
  (sound->IsMp3 ? f.Mp3SaveName : f.WavSaveName) = ToQString(sound->SaveName);
  f.oggformat->setText(ToQString(sound->Format));
  f.OggFileName->setText(ToQString(sound->FileName));
  if (sound->Loop) f.OggLoop->setChecked(*sound->Loop);
  f.SoundRate = sound->Rate;
  f.SoundChannels = sound->Channels;
  page_->PlayNodeSound(*sound);
  ShowWave();
  return true;
}

void TAudioPageServices::PlaySoundFile(const std::string& path) {
  InitAudio();
  // The rate and channels the page shows are those the dispatch read for this sound.
  const TAudioViewPage& f = form_.AudioViewPage();
  page_->SoundRate = f.SoundRate;
  page_->SoundChannels = f.SoundChannels;
  page_->LoadAndPlaySound(path, {});
  ShowWave();
}

void TAudioPageServices::PlaySoundBlock(std::span<const std::uint8_t> block) {
  InitAudio();
  // The dispatch sets the sound's parameters on the page before it hands the block over.
  const TAudioViewPage& f = form_.AudioViewPage();
  page_->SoundRate = f.SoundRate;
  page_->SoundChannels = f.SoundChannels;
  page_->SoundIsMp3 = f.SoundIsMp3;
  page_->LoadAndPlaySound({}, block);
  ShowWave();
}

void TAudioPageServices::CannotPlaySound() {
  InitAudio();
  // Nothing says the rate and channels of a sound that could not be read.
  SetLabel(TAudioLabel::oggrate, {});
  SetLabel(TAudioLabel::oggchan, {});
  page_->CannotPlay();
  ShowWave();
}

// ---- The page's buttons --------------------------------------------------------------------------

void TAudioPageServices::OpenSoundBank(TSoundBank bank) {
  if (!InitAudio()) return;
  page_->FreeChannel();
  ShowWave();
  static const std::vector<TFileFilter> kFsbFilter = {{"QUT Sound Bank (*.fsb)", "*.fsb"}};
  static const std::vector<TFileFilter> kSobFilter = {{"Q4 Sound Bank (*.sob)", "*.sob"}};
  int filter = 1;
  const QString file = form_.Dialogs().OpenFile(
      &form_, bank == TSoundBank::Fsb ? kFsbFilter : kSobFilter, filter, QString());
  if (file.isEmpty()) return;
  const std::string path = EncodeFileName(file);

  // A file that cannot be read as a bank of its kind at all leaves the window as it was: the
  // tree, the title and the document.
  std::vector<std::uint8_t> fsb;
  TSOBFiles sob;
  try {
    if (bank == TSoundBank::Fsb) fsb = TFSBFile::ReadBank(path);
    else sob = TSOBFile::ReadFiles(path);
  } catch (const std::exception& e) {
    form_.Message(ToQString(ErrorReason(e)), QString::fromLatin1(kCaptionError),
                  TMessageIcon::Error);
    return;
  }
  form_.setWindowTitle(ToQString(Format("%s - [%s]", {kProgramTitle, FileNameOnly(path)})));
  // The status texts told of the document and its node, whose tree the bank replaces.
  form_.SetStatusText(0, {});
  form_.SetStatusText(1, {});

  // The tree is hidden while it changes, so the selection the rebuild makes plays nothing.
  QTreeView* view = form_.ClassTreeView();
  TClassTreeModel* model = form_.ClassModel();
  view->hide();
  model->BeginRebuild();
  std::string failure;
  try {
    if (bank == TSoundBank::Fsb)
      page_->FSBReader.LoadFromBuffer(std::move(fsb), form_.ClassNodes(), form_,
                                      FileNameOnly(path));
    else page_->SOBReader.LoadFromBuffers(std::move(sob), form_.ClassNodes(), form_);
  } catch (const std::exception& e) {
    // The reader reports what the bank lacks; only running out of memory comes here.
    failure = ErrorReason(e);
  }
  model->EndRebuild();
  if (bank == TSoundBank::Sob) {
    // The collection opens with its objects listed and each object's entries shown.
    for (const auto& root : form_.ClassNodes().Root.Children()) {
      view->expand(model->IndexOf(root.get()));
      for (const auto& object : root->Children()) view->expand(model->IndexOf(object.get()));
    }
  }
  view->show();
  view->setEnabled(true);
  if (!failure.empty())
    form_.Message(ToQString(failure), QString::fromLatin1(kCaptionError), TMessageIcon::Error);
}

void TAudioPageServices::SaveSound(const QString& presetName, const QString& caption,
                                   const QString& pattern) {
  if (!page_->FSoundOk) return;
  // Sample names come from the bank's bytes; none may lead the file into another folder.
  QString preset = presetName;
  TFormZyp::SanitizeFileName(preset);
  const QString file = form_.Dialogs().SaveFile(&form_, {{caption, pattern}}, preset);
  if (file.isEmpty()) return;
  try {
    page_->SaveSound(EncodeFileName(file));
  } catch (const EZypError& e) {
    form_.Dialogs().Message(&form_, ToQString(e.what()), QString::fromLatin1(kCaptionError),
                            TMessageIcon::Error);
  }
}

void TAudioPageServices::OggSaveClick() {
  SaveSound(form_.AudioViewPage().WavSaveName, QStringLiteral("WAV file"), QStringLiteral("*.wav"));
}

void TAudioPageServices::Mp3saveClick() {
  SaveSound(form_.AudioViewPage().Mp3SaveName, QStringLiteral("MP3 file"), QStringLiteral("*.mp3"));
}

// ---- The page's view -----------------------------------------------------------------------------

void TAudioPageServices::SetLabel(TAudioLabel label, const std::string& text) {
  const TAudioViewPage& f = form_.AudioViewPage();
  QLabel* target = nullptr;
  switch (label) {
    case TAudioLabel::OggStatus: target = f.OggStatus; break;
    case TAudioLabel::OggFileSize: target = f.OggFileSize; break;
    case TAudioLabel::OggTime: target = f.OggTime; break;
    case TAudioLabel::oggrate: target = f.oggrate; break;
    case TAudioLabel::oggchan: target = f.oggchan; break;
    case TAudioLabel::oggbitrate: target = f.oggbitrate; break;
  }
  if (target) target->setText(ToQString(text));
}

void TAudioPageServices::EnableWavSave() { form_.AudioViewPage().OggSave->setEnabled(true); }
void TAudioPageServices::EnableMp3Save() { form_.AudioViewPage().Mp3save->setEnabled(true); }

void TAudioPageServices::ShowError(const std::string& text) {
  form_.Message(ToQString(text), QString::fromLatin1(kCaptionError), TMessageIcon::Error);
}

void TAudioPageServices::ShowErrorBox(const std::string& text) {
  form_.Dialogs().Message(nullptr, ToQString(text), QString::fromLatin1(kCaptionError),
                          TMessageIcon::Error);
}

}  // namespace dravik
