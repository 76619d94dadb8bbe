#include "app/widgets/ClassTreeDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QPixmap>

#include "app/ClassTreeModel.h"
#include "schema/ClassNode.h"

namespace dravik {

QColor SwatchColor(int imageIndex) {
  if (imageIndex < kSwatchImage) return {};
  const unsigned v = static_cast<unsigned>(imageIndex) & 0xFFFFFFu;
  return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                static_cast<int>((v >> 16) & 0xFF));
}

QRect TClassTreeDelegate::SwatchRect(const QRect& textRect, const QRect& rowRect) {
  const int top = rowRect.top() + (rowRect.height() - 14) / 2;
  return QRect(textRect.left() - 17, top, 14, 14);
}

namespace {

// A blank picture that keeps the room of a tree picture free for the swatch.
const QIcon& BlankIcon() {
  static auto* icon = [] {
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    return new QIcon(blank);
  }();
  return *icon;
}

void PrepareOption(QStyleOptionViewItem& opt, int image) {
  if (image >= kSwatchImage) {
    opt.features |= QStyleOptionViewItem::HasDecoration;
    opt.icon = BlankIcon();
    opt.decorationSize = QSize(16, 16);
  }
}

// Swaps the view's highlight for its base colour while it has no focus.
class TFocusWatcher : public QObject {
 public:
  explicit TFocusWatcher(QAbstractItemView* view) : QObject(view), view_(view) {
    focused_ = view->palette();
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == view_ && event->type() == QEvent::FocusIn) {
      view_->setPalette(focused_);
    } else if (watched == view_ && event->type() == QEvent::FocusOut) {
      QPalette p = focused_;
      for (auto group : {QPalette::Active, QPalette::Inactive})
        p.setBrush(group, QPalette::Highlight, p.brush(group, QPalette::Base));
      view_->setPalette(p);
    }
    return false;
  }

 private:
  QAbstractItemView* view_;
  QPalette focused_;
};

}  // namespace

void InstallClassTreeDrawing(QAbstractItemView* view) {
  view->setItemDelegate(new TClassTreeDelegate(view));
  auto* watcher = new TFocusWatcher(view);
  view->installEventFilter(watcher);
  // Starts without the focus.
  QFocusEvent out(QEvent::FocusOut);
  watcher->eventFilter(view, &out);
}

QSize TClassTreeDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
  QStyleOptionViewItem opt(option);
  initStyleOption(&opt, index);
  PrepareOption(opt, index.data(TClassTreeModel::ImageIndexRole).toInt());
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  return style->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), widget);
}

void TClassTreeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  QStyleOptionViewItem opt(option);
  initStyleOption(&opt, index);
  const int image = index.data(TClassTreeModel::ImageIndexRole).toInt();
  PrepareOption(opt, image);
  const QWidget* widget = option.widget;
  if ((opt.state & QStyle::State_Selected) && widget && !widget->hasFocus()) {
    opt.state &= ~QStyle::State_Selected;
    opt.palette.setColor(QPalette::Text, QColor(kUnfocusedSelectionColor));
    opt.palette.setColor(QPalette::WindowText, QColor(kUnfocusedSelectionColor));
  }
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

  const QColor swatch = SwatchColor(image);
  if (!swatch.isValid()) return;
  const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
  const QRect r = SwatchRect(text, opt.rect);
  painter->save();
  painter->fillRect(r, swatch);
  painter->setPen(opt.palette.color(QPalette::Text));
  painter->setBrush(Qt::NoBrush);
  painter->drawRect(r.adjusted(0, 0, -1, -1));
  painter->restore();
}

}  // namespace dravik
