// The Audio View page in the main window: the audio page's handlers on its widgets, the sound
// the node-selection dispatch hands over, the two sound-bank open buttons, the save buttons and
// the view timer's waveform. The program installs it as the window's page services; the other
// services keep their do-nothing defaults.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QObject>
#include <QString>

#include "app/PageServices.h"
#include "sound/AudioPage.h"

namespace dravik {

class TFormZyp;

// Which bank an open button reads.
enum class TSoundBank { Fsb, Sob };

class TAudioPageServices : public IPageServices, public TAudioPageView {
 public:
  // Connects the audio page's controls of the window. The window outlives these services.
  explicit TAudioPageServices(TFormZyp& form, int device = TAudioEngine::kDefaultDevice);
  ~TAudioPageServices() override;

  // ---- Page services ----
  // Starts the audio library once: at the end of the window's start-up, or sooner when a sound
  // or a bank is asked for first. Returns FSoundOk.
  bool InitAudio() override;
  // The waveform and the play cursor on the page shown, and the device let go once nothing plays.
  // Something moved when the tick began: a sound played or its scan ran.
  bool Timer1Tick() override;
  void SetViewTimerStart(std::function<void()> start) override {
    startViewTimer_ = std::move(start);
  }
  void StopSound() override;
  bool PlayNodePayload(const TClassNode& node) override;
  void PlaySoundFile(const std::string& path) override;
  void PlaySoundBlock(std::span<const std::uint8_t> block) override;
  void CannotPlaySound() override;

  // ---- The page's buttons ----
  void FSBOpenClick() { OpenSoundBank(TSoundBank::Fsb); }
  void SobOpenClick() { OpenSoundBank(TSoundBank::Sob); }
  void OggSaveClick();
  void Mp3saveClick();
  // The paint box: a click seeks, a new size sizes the waveform.
  void PBMouseDown(int x) { page_->SeekToColumn(x); }
  void Panel18Resize(int width, int height) { page_->SizeWaveform(width, height); }

  TAudioPage& Page() { return *page_; }

  // ---- The page's view ----
  void SetLabel(TAudioLabel label, const std::string& text) override;
  void EnableWavSave() override;
  void EnableMp3Save() override;
  void ShowError(const std::string& text) override;
  void ShowErrorBox(const std::string& text) override;

 private:
  void ConnectControls();
  // The picture as it is now, on the page shown, and the view timer started when it moves: after
  // everything that changes the sound, its position or the paint box.
  void ShowWave();
  void DrawWave(bool shown);
  void OpenSoundBank(TSoundBank bank);
  void SaveSound(const QString& presetName, const QString& caption, const QString& pattern);

  TFormZyp& form_;
  // Receiver of the widgets' signals: they stop reaching the page once these services go.
  std::unique_ptr<QObject> receiver_;
  std::unique_ptr<TAudioPage> page_;
  std::function<void()> startViewTimer_;
  bool audioStarted_ = false;
};

}  // namespace dravik
