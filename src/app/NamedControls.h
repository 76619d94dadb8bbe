// The window's controls as its layout makes them: each under the name the form gives it, which is
// also its object name, so the window's code, its pages and the tests all find a control by one
// name.
#pragma once

#include <QAction>
#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QString>
#include <QToolButton>

namespace dravik::controls {

template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

inline QToolButton* SpeedButton(const char* name, const QString& caption, bool checkable,
                                const QString& hint = {}) {
  auto* b = Named(new QToolButton, name);
  b->setText(caption);
  b->setCheckable(checkable);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  b->setToolTip(hint.isEmpty() ? caption : hint);
  return b;
}

inline QPushButton* Button(const char* name, const QString& caption, bool enabled = true) {
  auto* b = Named(new QPushButton(caption), name);
  b->setEnabled(enabled);
  return b;
}

inline QLabel* Label(const char* name, const QString& text = {}) {
  return Named(new QLabel(text), name);
}

inline QAction* Item(QMenu* menu, const char* name, const QString& caption, bool enabled = true) {
  QAction* a = menu->addAction(caption);
  a->setObjectName(QString::fromLatin1(name));
  a->setEnabled(enabled);
  return a;
}

inline QMenu* SubMenu(QMenu* menu, const char* name, const QString& caption, bool enabled = true) {
  QMenu* sub = Named(menu->addMenu(caption), name);
  sub->menuAction()->setObjectName(QString::fromLatin1(name));
  sub->menuAction()->setEnabled(enabled);
  return sub;
}

// A menu caption that shows a text as it is ("&" would underline the next letter).
inline QString Caption(QString text) { return text.replace(u'&', QStringLiteral("&&")); }

// A dark stand-in for a view that later draws itself.
inline QWidget* Surface(const char* name, QColor colour) {
  auto* w = Named(new QFrame, name);
  w->setAutoFillBackground(true);
  QPalette p = w->palette();
  p.setColor(QPalette::Window, colour);
  w->setPalette(p);
  w->setFrameShape(QFrame::StyledPanel);
  return w;
}

}  // namespace dravik::controls
