/*
 * Builds a modal dialog with a single name edit, prefilled with a default text, and an Ok button
 * that accepts it. The label, edit and button are public members, so code outside the dialog can
 * read or change them.
 */
#include "app/dialogs/FormName.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace dravik {

TFormName::TFormName(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormName"));
  setWindowTitle(QStringLiteral("Add New XResource"));
  setModal(true);
  // A fixed frame with the system menu and the minimise button; shown over the main window, in
  // its middle.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);

  Label1 = new QLabel(QStringLiteral("Name:"));
  Label1->setObjectName(QStringLiteral("Label1"));
  XName = new QLineEdit(QStringLiteral("NewName"));
  XName->setObjectName(QStringLiteral("XName"));
  XName->setMinimumWidth(220);
  Label1->setBuddy(XName);
  Button1 = new QPushButton(QStringLiteral("Ok"));
  Button1->setObjectName(QStringLiteral("Button1"));
  // As the default button, Ok is pressed by Enter in the edit and accepts the dialog.
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

  auto* row = new QHBoxLayout;
  row->addWidget(Label1);
  // Stretch factor 1 gives the edit all the row width beyond what the label needs.
  row->addWidget(XName, 1);
  auto* buttons = new QHBoxLayout;
  // The stretch pushes Ok to the right edge.
  buttons->addStretch(1);
  buttons->addWidget(Button1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addLayout(buttons);
  // SetFixedSize holds the dialog at the layout's size hint, so it cannot be resized, and the
  // edit's 220-pixel minimum sets its width.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace dravik
