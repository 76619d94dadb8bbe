// What one command of the window reports, gathered into one message box: an open (the load, the
// type tree, the class tree's walk and the containers nothing reaches), a refresh of the trees, or
// the scene of one selection. A damaged file reports many things at once, and a box for each
// would stop the user again and again; one box shows the first of them and keeps the rest in its
// details.
#pragma once

#include <cstddef>
#include <vector>

#include <QSet>
#include <QString>

#include "app/dialogs/FormDialogs.h"

namespace dravik {

class TMessageReport {
 public:
  // The box's text shows whole messages up to this many lines (the first message always); the
  // others go to its details.
  static constexpr int kShownLines = 10;

  struct TMessage {
    QString Text, Caption;
    TMessageIcon Icon = TMessageIcon::None;
  };
  // The box the report makes.
  struct TBox {
    QString Text, Details, Caption;
    TMessageIcon Icon = TMessageIcon::None;
  };

  // A message already gathered is not added again: a container met along several paths gives the
  // same error at each.
  void Add(const QString& text, const QString& caption, TMessageIcon icon);
  bool Empty() const { return messages_.empty(); }
  const std::vector<TMessage>& Messages() const { return messages_; }

  // The report is about a file (its name without the folder): the box begins 'Opening "name":',
  // unless its one message names the file itself.
  void SetFile(const QString& name) { file_ = name; }
  // A line the box shows under the messages, outside the details (the edition hint of an open).
  void SetNote(const QString& note) { note_ = note; }

  // One message alone, naming what it must, is shown as it came; otherwise the box's caption is
  // "Error" when any message is an error, and its icon the gravest of theirs.
  TBox Box() const;

 private:
  std::vector<TMessage> messages_;
  QSet<QString> texts_;  // of the messages gathered
  QString file_;
  QString note_;
};

}  // namespace dravik
