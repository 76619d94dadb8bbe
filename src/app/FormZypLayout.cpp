// The layout of the main window: its own controls, with the captions, hints and starting states the
// program gives them, and the places of the pages (each page lays out its own controls).
#include <algorithm>
#include <functional>
#include <utility>

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/ClassTreeModel.h"
#include "app/FormZyp.h"
#include "app/NamedControls.h"
#include "app/StringsTableModel.h"
#include "app/TypeTreeModel.h"
#include "app/pages/AudioViewPage.h"
#include "app/pages/HexViewPage.h"
#include "app/pages/ImageViewPage.h"
#include "app/pages/LanguageViewPage.h"
#include "app/pages/StringTablePage.h"
#include "app/pages/StructureCommands.h"
#include "app/pages/View3DPage.h"
#include "app/widgets/ClassTreeDelegate.h"

namespace dravik {

using namespace controls;

namespace {

// The pages are at least 445 pixels wide, and never narrower than their rows need: a minimum set
// outright would let the window squeeze them below that.
class TPageControl : public QTabWidget {
 public:
  QSize minimumSizeHint() const override {
    QSize size = QTabWidget::minimumSizeHint();
    size.setWidth(std::max(size.width(), 445));
    return size;
  }

 protected:
  // A tab widget lays its pages out once it is shown, after they are: the 3D view would make its
  // context, its first picture and their buffers at a passing size, and make them all again at
  // its own. The page area is placed as the tab widget will place it, before the pages show.
  void resizeEvent(QResizeEvent* event) override {
    QTabWidget::resizeEvent(event);
    if (isVisible()) return;
    auto* pages = findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly);
    if (!pages) return;
    QStyleOptionTabWidgetFrame option;
    initStyleOption(&option);
    pages->setGeometry(style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, this));
  }
};

}  // namespace

// The place of a page that is made when it is first brought to the front or asked for: the window
// starts with the page it shows.
class TPagePlace : public QWidget {
 public:
  explicit TPagePlace(std::function<QWidget*()> make) : make_(std::move(make)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  void Make() {
    if (made_) return;
    made_ = true;
    QWidget* page = make_();
    layout()->addWidget(page);
    setSizePolicy(page->sizePolicy());
    // In front already: shown at once, in its place.
    if (isVisible()) {
      layout()->activate();
      page->show();
    }
  }
  bool Made() const { return made_; }

 private:
  std::function<QWidget*()> make_;
  bool made_ = false;
};

void TFormZyp::BuildForm() {
  // Made first: the left column holds the 3D view's building-site panel.
  view3DPage_ = new T3DViewPage(*this);
  Splitter4 = Named(new QSplitter(Qt::Horizontal), "Splitter4");
  Splitter4->setChildrenCollapsible(false);
  Splitter4->addWidget(BuildLeftColumn());

  PageControl1 = Named(new TPageControl, "PageControl1");
  PageControl1->addTab(view3DPage_, QStringLiteral("3D View"));
  imagePlace_ = new TPagePlace([this] { return imageViewPage_ = new TImageViewPage(*this); });
  PageControl1->addTab(imagePlace_, QStringLiteral("Image View"));
  hexPlace_ = new TPagePlace([this] { return BuildHexPage(); });
  PageControl1->addTab(hexPlace_, QStringLiteral("Hex View"));
  // Made with the window: the audio page's services connect to its controls from the start.
  audioViewPage_ = new TAudioViewPage(*this);
  PageControl1->addTab(audioViewPage_, QStringLiteral("Audio View"));
  languagePlace_ =
      new TPagePlace([this] { return languageViewPage_ = new TLanguageViewPage(*this); });
  PageControl1->addTab(languagePlace_, QStringLiteral("Language View"));
  PageControl1->setTabVisible(kPageLanguage, false);
  Splitter4->addWidget(PageControl1);
  Splitter4->setStretchFactor(0, 0);
  Splitter4->setStretchFactor(1, 1);
  Splitter4->setSizes({362, 1000 - 362});
  setCentralWidget(Splitter4);

  FStatusPanel0 = Label("StatusPanel0");
  FStatusPanel0->setMinimumWidth(400);
  FStatusPanel1 = Label("StatusPanel1", QStringLiteral("Info"));
  FStatusPanel1->setMinimumWidth(50);
  statusBar()->setObjectName(QStringLiteral("StatusBar1"));
  statusBar()->addWidget(FStatusPanel0, 1);
  statusBar()->addWidget(FStatusPanel1);

  Timer1 = Named(new QTimer(this), "Timer1");
  Timer1->setInterval(30);

  structureCommands_ = new TStructureCommands(*this);
}

QWidget* TFormZyp::BuildLeftColumn() {
  // The column is as narrow as its controls allow (well over 200 pixels), with the type tree
  // when it is shown: a fixed minimum would let the window cut them.
  Panel2 = Named(new QWidget, "Panel2");
  auto* column = new QVBoxLayout(Panel2);
  column->setContentsMargins(4, 4, 4, 4);
  column->addWidget(BuildTopPanel());

  Panel14 = Named(new QSplitter(Qt::Horizontal), "Panel14");
  Panel14->setChildrenCollapsible(false);
  TypeTree = Named(new QTreeView, "TypeTree");
  TypeTree->setHeaderHidden(true);
  TypeTree->setUniformRowHeights(true);
  TypeTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  typeModel_ = new TTypeTreeModel(this);
  TypeTree->setModel(typeModel_);
  TypeTree->hide();
  Panel14->addWidget(TypeTree);

  ClassPanel = Named(new QWidget, "ClassPanel");
  auto* classLayout = new QVBoxLayout(ClassPanel);
  classLayout->setContentsMargins(0, 0, 0, 0);
  auto* searchRow = new QHBoxLayout;
  auto* searchLabel = Label("SearchLabel", QStringLiteral("Search:"));
  Search = Named(new QLineEdit, "Search");
  // Room for a few words also beside the type tree: the column, and with it the window, widens
  // rather than squeeze the field.
  Search->setMinimumWidth(120);
  searchLabel->setBuddy(Search);
  FindText = Button("FindText", QStringLiteral("Find"));
  FindText->setAutoDefault(false);
  searchRow->addWidget(searchLabel);
  searchRow->addWidget(Search, 1);
  searchRow->addWidget(FindText);
  classLayout->addLayout(searchRow);
  ClassTree = Named(new QTreeView, "ClassTree");
  ClassTree->setHeaderHidden(true);
  ClassTree->setUniformRowHeights(true);
  ClassTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ClassTree->setSelectionMode(QAbstractItemView::SingleSelection);
  ClassTree->setContextMenuPolicy(Qt::CustomContextMenu);
  ClassTree->setEnabled(false);
  classModel_ = new TClassTreeModel(this);
  classModel_->SetTree(&classTree_);
  ClassTree->setModel(classModel_);
  InstallClassTreeDrawing(ClassTree);
  InstallClassTreeColumnFit(ClassTree);
  classLayout->addWidget(ClassTree, 1);
  Panel14->addWidget(ClassPanel);
  Panel14->setStretchFactor(1, 1);
  column->addWidget(Panel14, 1);

  column->addWidget(view3DPage_->SitePanel(), 1);
  return Panel2;
}

QWidget* TFormZyp::BuildTopPanel() {
  Panel12 = Named(new QWidget, "Panel12");
  auto* grid = new QGridLayout(Panel12);
  grid->setContentsMargins(0, 0, 0, 0);

  Button1 = Button("Button1", QStringLiteral("Open Zyp"));
  ButSaveZyp = Button("ButSaveZyp", QStringLiteral("Save Zyp"), false);
  grid->addWidget(Button1, 0, 0, 1, 2);
  grid->addWidget(ButSaveZyp, 0, 2, 1, 2);

  // The edition buttons, one group; the hint names the game.
  struct Radio {
    QRadioButton** field;
    const char* name;
    const char* caption;
    const char* hint;
  };
  const Radio radios[] = {
      {&rbQUT, "rbQUT", "QUT", "Quogs Ultimate Tazzle"},
      {&rbQB, "rbQB", "QB", "1Quogs Brolt: Kelvane"},
      {&rbQ4, "rbQ4", "Q4", "Quogs 4 Tazzle"},
      {&rbQ3D, "rbQ3D", "Q3D", "Quogs 3D"},
      {&rbQP, "rbQP", "QP", "Quogs Pimble"},
      {&rbQC, "rbQC", "QC", "Quogs Corvane"},
      {&rbQS, "rbQS", "QS", "Quogs Stellin"},
      {&rbGC, "rbGC", "QGC", "Quogs3D Game Cube"},
  };
  auto* group = new QButtonGroup(Panel12);
  int i = 0;
  for (const Radio& r : radios) {
    auto* b = Named(new QRadioButton(QString::fromLatin1(r.caption)), r.name);
    b->setToolTip(QString::fromLatin1(r.hint));
    group->addButton(b);
    *r.field = b;
    grid->addWidget(b, 1 + i / 4, i % 4);
    ++i;
  }
  rbQ3D->setChecked(true);

  ShowXTypes = SpeedButton("ShowXTypes", QStringLiteral("Show XTypes"), true);
  ForceOn = Named(new QCheckBox(QStringLiteral("Force")), "ForceOn");
  ForceOn->setToolTip(QStringLiteral("Show forced selected XType"));
  grid->addWidget(ShowXTypes, 3, 0, 1, 2);
  grid->addWidget(ForceOn, 3, 2, 1, 2);

  TreeLabel = Label("TreeLabel", QStringLiteral("0 %"));
  QFont big(QStringLiteral("Serif"));
  big.setStyleHint(QFont::Serif);
  big.setPixelSize(27);
  big.setBold(true);
  TreeLabel->setFont(big);
  TreeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Wide enough for the most it shows, so the column does not widen as the tree fills.
  TreeLabel->setMinimumWidth(
      std::max(110, QFontMetrics(big).horizontalAdvance(QStringLiteral("100.0 %")) + 4));
  grid->addWidget(TreeLabel, 0, 4, 4, 1);
  XLabel = Label("XLabel", QStringLiteral("0 %"));
  XLabel->hide();
  grid->addWidget(XLabel, 4, 0);

  TreeProgress = Named(new QProgressBar, "TreeProgress");
  TreeProgress->setRange(0, 100);
  TreeProgress->setValue(0);
  TreeProgress->setTextVisible(false);
  TreeProgress->setMaximumHeight(10);
  grid->addWidget(TreeProgress, 5, 0, 1, 5);
  grid->setColumnStretch(4, 1);
  return Panel12;
}

QWidget* TFormZyp::BuildHexPage() {
  auto* page = Named(new QSplitter(Qt::Horizontal), "TabSheet3");
  stringTablePage_ = new TStringTablePage(*this);
  page->addWidget(stringTablePage_);
  hexViewPage_ = new THexViewPage(*this);
  page->addWidget(hexViewPage_);
  page->setSizes({340, 400});
  // What the editors would show had they been there all along: the document's strings, and the
  // hex editor open to edits while the dispatched node carries a container.
  if (doc_) stringTablePage_->Model()->SetRows(doc_->ShowStrings());
  hexViewPage_->SetEditable(hexEditable_);
  return page;
}

// ---- The pages made when first needed ----------------------------------------------------------

void TFormZyp::MakePage(int page) {
  switch (page) {
    case kPageImage: imagePlace_->Make(); break;
    case kPageHex: hexPlace_->Make(); break;
    case kPageLanguage: languagePlace_->Make(); break;
    default: break;
  }
}

bool TFormZyp::PageMade(int page) const {
  switch (page) {
    case kPageImage: return imagePlace_->Made();
    case kPageHex: return hexPlace_->Made();
    case kPageLanguage: return languagePlace_->Made();
    default: return true;
  }
}

TImageViewPage& TFormZyp::ImageViewPage() {
  imagePlace_->Make();
  return *imageViewPage_;
}

THexViewPage& TFormZyp::HexViewPage() {
  hexPlace_->Make();
  return *hexViewPage_;
}

TStringTablePage& TFormZyp::StringTablePage() {
  hexPlace_->Make();
  return *stringTablePage_;
}

TLanguageViewPage& TFormZyp::LanguageViewPage() {
  languagePlace_->Make();
  return *languageViewPage_;
}

}  // namespace dravik
