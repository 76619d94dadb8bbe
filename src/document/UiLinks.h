// What the library code needs of the window: messages, the progress bar and the status panels.
// The code that reports takes one as an argument; this base class is the quiet one (everything is
// dropped), for callers with nobody to tell.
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

}  // namespace dravik
