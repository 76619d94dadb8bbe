// The page "Audio View": the facts of the selected sound, the play controls, the waveform and the
// buttons of the two sound banks. What plays, and how, is the audio page's (sound/AudioPage.h);
// the audio page's services (AudioPageServices.h) connect it to these controls.
#pragma once

#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QShowEvent;
class QPushButton;
class QToolButton;

namespace dravik {

class TContainer;
class TFormZyp;
class TWaveBox;

class TAudioViewPage : public QWidget {
  Q_OBJECT

 public:
  explicit TAudioViewPage(TFormZyp& form, QWidget* parent = nullptr);

  // ---- What the node-selection dispatch shows here ----
  // Another node is selected: nothing can be saved until its sound is loaded.
  void ResetForSelection();
  // A stream plays the sound file it names beside the document; a sample container plays the
  // sample block it refers to.
  void ShowStreamData(TContainer& container);
  void ShowSampleData(TContainer& container);
  // Empties the sound's name, file and format, before the next sound's are read.
  void ClearSoundFacts();

  // The sound the dispatch hands over: its rate, its channels, whether it is MP3, and the names
  // the save dialogs propose.
  int SoundRate = 0, SoundChannels = 0;
  bool SoundIsMp3 = false;
  QString WavSaveName, Mp3SaveName;

 signals:
  // The page came to the front.
  void Shown();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // The audio page's services are this page's controller: they connect the controls to the audio
  // page and fill them.
  friend class TAudioPageServices;

  TFormZyp& form_;
  // The controls, under the names the form gives them.
  QPushButton *OggPlay = nullptr, *OggStop = nullptr;
  QToolButton* OggPause = nullptr;
  QCheckBox* OggLoop = nullptr;
  QLabel *AudName = nullptr, *OggFileName = nullptr, *OggStatus = nullptr;
  QLabel *OggFileSize = nullptr, *OggTime = nullptr, *oggformat = nullptr;
  QLabel *oggrate = nullptr, *oggchan = nullptr, *oggbitrate = nullptr;
  QWidget* Panel18 = nullptr;
  TWaveBox* PB = nullptr;
  QPushButton *FSBOpen = nullptr, *SobOpen = nullptr, *OggSave = nullptr, *Mp3save = nullptr;
};

}  // namespace dravik
