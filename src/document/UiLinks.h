// What the library code needs of the window: messages, the progress bar and the status panels.
// The window installs its own; until then (and in tests that install none) everything is quiet.
#pragma once

#include <string>

namespace dravik {

inline constexpr const char* kCaptionError = "Error";
inline constexpr const char* kCaptionWarning = "Warning!!!";
inline constexpr const char* kCaptionInformation = "Information";

class TUiLinks {
 public:
  virtual ~TUiLinks() = default;
  virtual void ShowMessage(const std::string& text, const std::string& caption) {
    (void)text;
    (void)caption;
  }
  virtual void SetProgressMax(int max) { (void)max; }
  virtual void SetProgressPosition(int position) { (void)position; }
  // The class-tree progress bar: containers reached by the walk so far.
  virtual void SetTreeProgress(int position) { (void)position; }
  // Status panel 0 or 1.
  virtual void SetStatusText(int panel, const std::string& text) {
    (void)panel;
    (void)text;
  }
};

// Never null: points at a quiet default until the window installs its own.
extern TUiLinks* UiLinks;

// Installs links for the life of a scope (the window for the run, a test for its body).
class ScopedUiLinks {
 public:
  explicit ScopedUiLinks(TUiLinks& links) : previous_(UiLinks) { UiLinks = &links; }
  ~ScopedUiLinks() { UiLinks = previous_; }
  ScopedUiLinks(const ScopedUiLinks&) = delete;
  ScopedUiLinks& operator=(const ScopedUiLinks&) = delete;

 private:
  TUiLinks* previous_;
};

}  // namespace dravik
