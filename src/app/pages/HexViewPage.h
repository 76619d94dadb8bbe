// The hex editor of the page "Hex View": the selected container's bytes as hexadecimal pairs, which
// the user may edit and write back into the container, or save as a file of their own. The
// string-table editor sits beside it on the same page (StringTablePage.h).
#pragma once

#include <QWidget>

#include "app/widgets/HexView.h"
#include "document/ZypCntrLib.h"

class QAction;
class QGroupBox;
class QKeyEvent;
class QMenu;
class QPlainTextEdit;

namespace dravik {

class TFormZyp;

class THexViewPage : public QWidget {
  Q_OBJECT

 public:
  explicit THexViewPage(TFormZyp& form, QWidget* parent = nullptr);

  // Shows a container's bytes; the same container with the same bytes keeps what was typed.
  void ShowHexDump(const TContainer& container);
  // The container whose bytes the hex view shows, while it is still in the document.
  TContainer* HexContainer() const;
  void HexEditKeyDown(QKeyEvent* event);
  bool HexEditKeyPress(QKeyEvent* event);  // true when the key is not taken
  void HexEditContextPopup();
  void WriteHex1Click();
  void SaveAsBinClick();

  // ---- Bytes typed but not yet written with "Rewrite Hex" ----
  // The text no longer gives the bytes of the container it shows: the user typed over them.
  bool HasTypedBytes() const;
  // False when typed bytes are not whole pairs (the reason has been shown), as "Rewrite Hex" would
  // find them.
  bool TypedBytesReadable();
  // Writes typed bytes as "Rewrite Hex" does; true when there were none or they are written, false
  // when they could not be (the reason has been shown).
  bool WriteTypedBytes();
  // Shows the container's own bytes again in place of what was typed.
  void DiscardTypedBytes();
  // Before the view shows another container: typed bytes would be lost, so the user is asked
  // whether to write them first. True to go on (written or discarded), false to stay.
  bool MayShowContainer(const TContainer& next);

  // Empties the editor.
  void ClearText();
  // After a command that may have rewritten bodies: the dump is made again when the bytes of the
  // shown container are no longer those it was made from (its text would write the old bytes
  // back); otherwise what the user typed into it stays.
  void ShowAgainIfRewritten();
  // The bytes shown belong to a document that was replaced: nothing is written back to them.
  void ForgetContainer() {
    hexShown_.Reset();
    found_ = nullptr;
  }
  // The selected node carries a container: its bytes may be edited, written back and saved.
  // Otherwise the editor is read-only and "Save as .bin" is off.
  void SetEditable(bool editable);

 private:
  // "Rewrite Hex": the text's bytes become the container's body; false when they could not.
  bool WriteHex();
  void ReportUnreadable(const THexParse& parse);
  // Takes in an edit of the text: `removed` characters at `position` replaced by `added`.
  void NoteEdit(qsizetype position, qsizetype removed, qsizetype added);

  TFormZyp& form_;
  TContainerRef hexShown_;  // the container the hex view shows
  XTypes hexShownType_ = XTypes::XNone;
  std::size_t hexShownHash_ = 0;  // of the bytes the dump was made from
  bool typed_ = false;            // the text changed since the dump was made
  bool dumping_ = false;          // the text is being made from bytes, not typed
  // What was typed since the dump, so that a keystroke need not read the whole text again: the
  // text before editFrom_ is the dump's, and from editTo_ on it is the dump's moved by
  // lengthChange_ characters.
  qsizetype editFrom_ = 0, editTo_ = 0, lengthChange_ = 0;
  qsizetype dumpLength_ = -1;  // none: the text is no dump
  // The shown container as last found in the document's list, while the list has lost none.
  mutable const TContainers* foundIn_ = nullptr;
  mutable std::uint64_t foundGeneration_ = 0;
  mutable TContainer* found_ = nullptr;
  // The controls, under the names the form gives them.
  QGroupBox* HexGroup = nullptr;
  QPlainTextEdit* HexEdit = nullptr;
  QMenu* HexMenu = nullptr;
  QAction *HexIndex = nullptr, *HexStr = nullptr, *HexFloat = nullptr;
  QAction *WriteHex1 = nullptr, *SaveAsBin = nullptr;
};

}  // namespace dravik
