// Records what the library code tells the window, so tests can check messages and progress.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "document/UiLinks.h"

namespace dravik::test {

class FakeUiLinks : public TUiLinks {
 public:
  struct Message {
    std::string text;
    std::string caption;
  };
  std::vector<Message> messages;
  std::vector<int> progressMax;
  std::vector<int> progressPositions;
  std::vector<std::pair<int, std::string>> statusTexts;

  void ShowMessage(const std::string& text, const std::string& caption) override {
    messages.push_back({text, caption});
  }
  void SetProgressMax(int max) override { progressMax.push_back(max); }
  void SetProgressPosition(int position) override { progressPositions.push_back(position); }
  void SetStatusText(int panel, const std::string& text) override {
    statusTexts.emplace_back(panel, text);
  }
};

// For the calls whose messages a test does not look at.
inline TUiLinks& QuietLinks() {
  static TUiLinks quiet;
  return quiet;
}

}  // namespace dravik::test
