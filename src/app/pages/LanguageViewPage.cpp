/*
 * Shows a language string file read-only. The constructor lays out the open and save buttons above
 * a three-column table and a read-only text box, and wires the open button and the table's current
 * cell. OpenLangClick asks for a .bin file, parses it whole with ReadBinFile, names it in the
 * window title and fills one row per entry with its position, its id in hex and its text. Moving
 * to a cell of the Value column copies that cell's text into the box below, where a long value can
 * be read in full.
 */
#include "app/pages/LanguageViewPage.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app/FormZyp.h"
#include "app/NamedControls.h"
#include "app/TextConvert.h"
#include "document/Errors.h"
#include "document/FileBytes.h"
#include "document/Format.h"
#include "document/LanguageFile.h"

namespace dravik {

using namespace controls;

TLanguageViewPage::TLanguageViewPage(TFormZyp& form, QWidget* parent)
    : QWidget(parent), form_(form) {
  setObjectName(QStringLiteral("TabSheet5"));
  auto* layout = new QVBoxLayout(this);
  auto* buttons = new QHBoxLayout;
  OpenLang = Button("OpenLang", QStringLiteral("Open lang file"));
  SaveLang = Button("SaveLang", QStringLiteral("Save lang file"), false);
  buttons->addWidget(OpenLang);
  buttons->addWidget(SaveLang);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  LangStrings = Named(new QTableWidget(0, 3), "LangStrings");
  LangStrings->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(LangStrings, 1);
  LangString = Named(new QTextEdit, "LangString");
  LangString->setReadOnly(true);
  LangString->setMaximumHeight(100);
  layout->addWidget(LangString);

  connect(OpenLang, &QPushButton::clicked, this, [this] { OpenLangClick(); });
  // The signal's first two arguments are the new row and the new column; they are passed on
  // swapped, because LangStringsSelectCell takes the column first.
  connect(LangStrings, &QTableWidget::currentCellChanged, this,
          [this](int row, int column) { LangStringsSelectCell(column, row); });
}

void TLanguageViewPage::OpenLangClick() {
  static const std::vector<TFileFilter> kLanguageFilter = {{"Language files", "*.bin"}};
  int filter = 1;
  const QString file = form_.Dialogs().OpenFile(&form_, kLanguageFilter, filter, {});
  if (file.isEmpty()) return;

  TBinFile bin;
  // The file is read and parsed before anything is cleared, so a file that fails leaves the table
  // showing the previous file; the message names the file without its folder.
  try {
    bin = ReadBinFile(ReadFileBytes(EncodeFileName(file)));
  } catch (const EZypError& e) {
    // Nothing of a file that breaks its own layout is shown.
    form_.Message(QStringLiteral("The language file \"%1\" cannot be shown: %2.")
                      .arg(QFileInfo(ShownFileName(file)).fileName(), ToQString(e.what())),
                  QString::fromLatin1(kCaptionError), TMessageIcon::Error);
    return;
  }

  form_.setWindowTitle(
      ToQString(Format("%s - [%s]", {kProgramTitle, FileNameOnly(EncodeFileName(file))})));
  // clear() drops the header labels along with the items, so the headers and column widths are set
  // again for every file opened.
  LangStrings->clear();
  LangStrings->setColumnCount(3);
  LangStrings->setHorizontalHeaderLabels(
      {QStringLiteral("\u2116"), QStringLiteral("Name"), QStringLiteral("Value")});
  LangStrings->verticalHeader()->hide();
  LangStrings->setColumnWidth(0, 30);
  LangStrings->setColumnWidth(1, 55);
  LangStrings->setColumnWidth(2, 400);
  LangStrings->setRowCount(static_cast<int>(bin.Count));
  for (std::size_t i = 0; i < bin.Items.size(); ++i) {
    const int row = static_cast<int>(i);
    const std::string text = bin.Text(i);
    LangStrings->setItem(row, 0, new QTableWidgetItem(QString::number(row)));
    // The id is written in base 16 with no prefix: an id of 255 shows as "ff".
    LangStrings->setItem(row, 1, new QTableWidgetItem(QString::number(bin.Items[i].Id, 16)));
    LangStrings->setItem(row, 2, new QTableWidgetItem(ToQString(text)));
  }
}

void TLanguageViewPage::LangStringsSelectCell(int column, int row) {
  // Only the Value column feeds the text box, and a cell with no item leaves the box as it was.
  if (column != 2) return;
  if (const QTableWidgetItem* item = LangStrings->item(row, column))
    LangString->setPlainText(item->text());
}

}  // namespace dravik
