// Draws the class tree's rows: a colour swatch in place of the picture for colour values, and the
// selected row in green text while the tree has no focus, so the selection stays in sight.
#pragma once

#include <QColor>
#include <QStyledItemDelegate>

class QAbstractItemView;

namespace dravik {

inline constexpr QRgb kUnfocusedSelectionColor = 0x008000;

// The colour an image index stands for (its low 24 bits: r + 256 g + 65536 b), or an invalid
// colour below the swatch range.
QColor SwatchColor(int imageIndex);

// Gives a view this delegate and keeps the selection's background out of sight while the view
// has no focus (the style would still paint it beside the text, around the branch lines).
void InstallClassTreeDrawing(QAbstractItemView* view);

class TClassTreeDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // Where the swatch of a row goes: 14 x 14 pixels ending 3 pixels left of the text.
  static QRect SwatchRect(const QRect& textRect, const QRect& rowRect);
};

}  // namespace dravik
