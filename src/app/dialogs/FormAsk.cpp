#include "app/dialogs/FormAsk.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace dravik {

TFormAsk::TFormAsk(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormAsk"));
  setWindowTitle(QStringLiteral("AnimEditor"));
  setModal(true);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

  Button1 = new QPushButton(QStringLiteral("Edit clip"));
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setDefault(true);
  Button2 = new QPushButton(QStringLiteral("Clone clip"));
  Button2->setObjectName(QStringLiteral("Button2"));
  Button3 = new QPushButton(QStringLiteral("New clip"));
  Button3->setObjectName(QStringLiteral("Button3"));
  Button3->setAutoDefault(false);
  Button2->setAutoDefault(false);
  Edit1 = new QLineEdit(QStringLiteral("NewAnim"));
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setMinimumWidth(160);
  Edit1->hide();

  connect(Button1, &QPushButton::clicked, this, [this] { done(1); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  // The button's result is taken before its handler changes it, so the first press only turns
  // the dialog into the name prompt.
  connect(Button3, &QPushButton::clicked, this, [this] {
    const int result = button3Result_;
    Button3Click();
    if (result != 0) done(result);
  });
  connect(this, &QDialog::finished, this, [this] { FormClose(); });

  auto* row = new QHBoxLayout(this);
  row->addWidget(Button1);
  row->addWidget(Button2);
  row->addWidget(Edit1);
  row->addWidget(Button3);
  row->setSizeConstraint(QLayout::SetFixedSize);
}

void TFormAsk::Button2Click() {
  Button1->hide();
  Button2->hide();
  Edit1->setText(QStringLiteral("NewClone"));
  Edit1->show();
  Button3->setText(QStringLiteral("Clone"));
  button3Result_ = 2;
}

void TFormAsk::Button3Click() {
  if (Button1->isHidden()) return;
  Button1->hide();
  Button2->hide();
  Edit1->setText(QStringLiteral("NewAnim"));
  Edit1->show();
  Button3->setText(QStringLiteral("New"));
  button3Result_ = 3;
}

void TFormAsk::FormClose() {
  Button1->show();
  Button2->show();
  Edit1->hide();
  Button3->setText(QStringLiteral("New clip"));
  button3Result_ = 0;
}

}  // namespace dravik
