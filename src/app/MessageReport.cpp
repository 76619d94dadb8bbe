/*
 * Gathers the messages of one command and turns them into the text, details, caption and icon of a
 * single box. Add drops any text already seen, so the order of the list is the order of first
 * arrival. Box then builds the text: an optional "Opening" line, as many whole messages as fit the
 * line limit, a count of those left over, and the note. The leftover messages are joined into the
 * details.
 */
#include "app/MessageReport.h"

#include <algorithm>

#include <QStringList>

#include "document/UiLinks.h"

namespace dravik {

namespace {

int Gravity(TMessageIcon icon) {
  switch (icon) {
    case TMessageIcon::None: return 0;
    case TMessageIcon::Information: return 1;
    case TMessageIcon::Exclamation: return 2;
    case TMessageIcon::Error: return 3;
  }
  return 0;
}

// A message's height in lines is its newline count plus one, so "a\nb" counts as 2.
int Lines(const QString& text) { return static_cast<int>(text.count(u'\n')) + 1; }

}  // namespace

void TMessageReport::Add(const QString& text, const QString& caption, TMessageIcon icon) {
  if (texts_.contains(text)) return;
  texts_.insert(text);
  messages_.push_back({text, caption, icon});
}

TMessageReport::TBox TMessageReport::Box() const {
  TBox box;
  if (messages_.empty()) return box;
  const TMessage& first = messages_.front();
  const bool alone = messages_.size() == 1;
  const QString quoted = u'"' + file_ + u'"';

  QStringList parts;
  // With a single message that already quotes the file name, the "Opening" header would only
  // repeat it.
  if (!file_.isEmpty() && !(alone && first.Text.contains(quoted)))
    parts << QStringLiteral("Opening %1:").arg(quoted);
  std::size_t shown = 0;
  int lines = 0;
  for (const TMessage& m : messages_) {
    // The first message is always shown, whatever its length. With kShownLines at 10, messages of
    // 6 and then 5 lines give 6 + 5 = 11 > 10, so the second one and everything after it go to the
    // details.
    if (shown > 0 && lines + Lines(m.Text) > kShownLines) break;
    parts << m.Text;
    lines += Lines(m.Text);
    ++shown;
  }
  QStringList rest;
  for (std::size_t i = shown; i < messages_.size(); ++i) rest << messages_[i].Text;
  if (rest.size() == 1) parts << QStringLiteral("1 more message is in the details.");
  else if (rest.size() > 1)
    parts << QStringLiteral("%1 more messages are in the details.").arg(rest.size());
  if (!note_.isEmpty()) parts << note_;
  box.Text = parts.join(QStringLiteral("\n\n"));
  box.Details = rest.join(QStringLiteral("\n\n"));

  if (alone) {
    box.Caption = first.Caption;
    box.Icon = first.Icon;
    return box;
  }
  const bool anyError = std::any_of(messages_.begin(), messages_.end(), [](const TMessage& m) {
    return BoxIcon(m.Caption, m.Icon) == TMessageIcon::Error;
  });
  box.Caption = anyError ? QString::fromLatin1(kCaptionError) : first.Caption;
  // box.Icon starts at None (gravity 0), and only a strictly graver icon replaces it, so on a tie
  // the earliest message's icon stays.
  for (const TMessage& m : messages_)
    if (Gravity(m.Icon) > Gravity(box.Icon)) box.Icon = m.Icon;
  return box;
}

}  // namespace dravik
