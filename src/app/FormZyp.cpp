#include "app/FormZyp.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPersistentModelIndex>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QWindow>

#include "app/ClassTreeModel.h"
#include "app/Resources.h"
#include "app/StringsTableModel.h"
#include "app/TextConvert.h"
#include "app/TypeTreeModel.h"
#include "app/pages/HexViewPage.h"
#include "app/pages/ImageViewPage.h"
#include "app/pages/LanguageViewPage.h"
#include "app/pages/StringTablePage.h"
#include "app/pages/StructureCommands.h"
#include "app/pages/View3DPage.h"
#include "app/widgets/PanelX.h"
#include "document/Errors.h"
#include "document/FileIdentity.h"
#include "document/Format.h"
#include "scene/GeometryDamage.h"

namespace dravik {

namespace {

constexpr int kUnreachedListed = 100;

// What comes after the question about unsaved changes.
const QString kOpeningAnother = QStringLiteral("opening another file");
const QString kClosing = QStringLiteral("closing");

}  // namespace

const std::vector<TFileFilter>& OpenDialogFilters() {
  static const std::vector<TFileFilter> filters = {
      {"Q3D, QB, Q4, QUT, QP, QC resource", "*.zyp *.xan *.aud *.bdl"},
      {"Quogs 3D resource (*.zyp;*.aud)", "*.zyp *.aud"},
      {"Quogs 4 resource (*.zyp;*.xan)", "*.zyp *.xan"},
      {"Quogs Brolt resource (*.zyp;*.aud)", "*.zyp *.aud"},
      {"Quogs Pimble resource (*.zyp)", "*.zyp"},
      {"Quogs Ultimate Tazzle resource (*.zyp)", "*.zyp"},
      {"Quogs Corvane resource (*.bdl;*.zyp)", "*.bdl *.zyp"},
      {"Quogs Audio library(*.aud)", "*.aud"},
      // "*.*" would hide files without an extension here; the filter means every file.
      {"Any files (*.*)", "*"},
  };
  return filters;
}

std::optional<Edition> FilterEdition(int filterIndex) {
  switch (filterIndex) {
    case 2: return Edition::Q3D;
    case 3: return Edition::Q4;
    case 4: return Edition::QB;
    case 5: return Edition::QP;
    case 6: return Edition::QUT;
    case 7: return Edition::QC;
    default: return std::nullopt;
  }
}

// ---- Life ----------------------------------------------------------------------------------------

TFormZyp::TFormZyp(QWidget* parent) : QMainWindow(parent) {
  InitResources();
  setObjectName(QStringLiteral("FormZyp"));
  dialogs_ = std::make_unique<TQtFormDialogs>();
  pages_ = std::make_unique<IPageServices>();
  walkOptions_.links = this;
  walkOptions_.deferRepeats = true;
  BuildForm();
  ConnectHandlers();
  resize(1000, 728);
  // At least 400 pixels high; where the controls need more the layout sets the minimum, and goes
  // on setting it as they change (the type tree, the track panel), as it does the minimum width.
  if (layout()->totalMinimumSize().height() < 400) setMinimumHeight(400);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect r = frameGeometry();
    r.moveCenter(screen->availableGeometry().center());
    move(r.topLeft());
  }
}

TFormZyp::~TFormZyp() {
  // The views outlive this part of the window; their last signals must not reach it.
  ClassTree->selectionModel()->disconnect(this);
  TypeTree->selectionModel()->disconnect(this);
  // The nodes refer to the document's containers: drop them first.
  classModel_->SetTree(nullptr);
  classTree_.Clear();
}

void TFormZyp::SetDialogs(std::unique_ptr<IFormDialogs> dialogs) { dialogs_ = std::move(dialogs); }

void TFormZyp::SetPageServices(std::unique_ptr<IPageServices> pages) { pages_ = std::move(pages); }

void TFormZyp::SetWalkOptions(const TWalkOptions& options) {
  walkOptions_ = options;
  walkOptions_.links = this;
  walkOptions_.deferRepeats = true;  // the window builds a repeated container when it is opened
}

void TFormZyp::ConnectHandlers() {
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(ButSaveZyp, &QPushButton::clicked, this, [this] { ButSaveZypClick(); });
  connect(ShowXTypes, &QToolButton::toggled, this, [this](bool down) { ShowXTypesClick(down); });
  connect(ForceOn, &QCheckBox::clicked, this, [this](bool ticked) { ForceOnClick(ticked); });
  connect(TypeTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { TypeTreeChange(current); });
  connect(ClassTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current, const QModelIndex& previous) {
            if (stayingOnRow_) return;
            TClassNode* node = classModel_->Node(current);
            const QPersistentModelIndex kept(current);
            const std::vector<std::size_t> rows = RowPath(node);
            if (!MayShowNode(node)) {
              // The user stays on the row they were on, whose container the hex editor holds.
              StayOnRow(previous);
              return;
            }
            if (!kept.isValid()) {
              // Writing the typed bytes built the tree again, which chose its first row: the row
              // the user chose is chosen anew, and shown.
              TClassNode* again = AtRowPath(rows);
              if (!again) return;
              const QModelIndex at = classModel_->IndexOf(again);
              if (ClassTree->currentIndex() == at) ClassTreeChange(again);
              else SelectClassNode(at);
              return;
            }
            ClassTreeChange(node);
          });
  connect(ClassTree, &QTreeView::doubleClicked, this, [this] { ClassTreeDblClick(); });
  connect(ClassTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    structureCommands_->ShowMenu(ClassTree->viewport()->mapToGlobal(at));
  });
  connect(FindText, &QPushButton::clicked, this, [this] { FindTextClick(); });
  // Enter in the search edit searches; the edit keeps no line break.
  connect(Search, &QLineEdit::returnPressed, this, [this] { FindTextClick(); });
  connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
    MakePage(page);
    if (page == kPageHex) TabSheet3Show();
  });
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

  // The usual desktop keys for the commands a user reaches for most.
  auto* open = new QShortcut(QKeySequence::Open, this);
  connect(open, &QShortcut::activated, this, [this] {
    if (Button1->isEnabled()) Button1Click();
  });
  auto* save = new QShortcut(QKeySequence::Save, this);
  connect(save, &QShortcut::activated, this, [this] {
    if (ButSaveZyp->isEnabled()) ButSaveZypClick();
  });
  auto* find = new QShortcut(QKeySequence::Find, this);
  connect(find, &QShortcut::activated, this, [this] {
    Search->setFocus();
    Search->selectAll();
  });
}

void TFormZyp::FormCreate(const QStringList& arguments) {
  // 1. (The repaint fix for the Alt key has no counterpart here.)
  // 2. Files dropped from the desktop.
  setAcceptDrops(true);
  // 3.
  setWindowTitle(QString::fromLatin1(kProgramTitle));
  // 4. The one document of the run.
  doc_ = std::make_unique<TZyp>();
  // 5. The menu events, the type tree's minimum width. (The library code reports to the window
  // through the arguments it is given.)
  AddElementEvent = [this](QObject* sender) { pages_->AddElement(sender); };
  XMeshEvent = [this](QObject* sender) { pages_->AttachMesh(sender); };
  DelElementEvent = [this](QObject* sender) { pages_->DelElement(sender); };
  TypeTree->setMinimumWidth(200);
  // 6. (The hex editor starts empty whenever it is made.)
  try {
    // 7. The marker icons.
    const char* icons[] = {"DUMMY", "STAR", "BUILD", "LIGHT", "PYRAMID"};
    for (std::size_t i = 0; i < nodeIcons_.size(); ++i) nodeIcons_[i] = LoadTgaResource(icons[i]);
  } catch (const std::exception& e) {
    Message(ToQString(e.what()), QString::fromLatin1(kCaptionError), TMessageIcon::Error);
    return;
  }
  // 8. (The float edits take their colours from the palette: EditColor, EditDisabledColor.)
  // 9. The cursors of the tools come after the window's first picture (FinishStartUp).
  // 10.
  pages_->SetFontListBase(2000);
  // 11. The select tool.
  view3DPage_->PressSelectTool();
  // 12. (The desktop the view's drags wrap the pointer in is the 3D view services' to find.)
  // 13 to 15. OpenGL. Without it the window still browses files; the clock is made regardless,
  // since the handlers that use it cannot tell.
  bool glOk = true;
  try {
    pages_->InitGL();
  } catch (const std::exception& e) {
    glOk = false;
    Message(ToQString(e.what()), QString::fromLatin1(kCaptionError), TMessageIcon::Error);
  }
  if (glOk) pages_->InitGLState();
  pages_->CreateAnimClock();
  if (glOk) pages_->BuildDisplayLists();
  // 16, 17. The sound-bank readers; the audio library comes after the window's first picture
  // (FinishStartUp).
  finishWaiting_ = true;
  if (isVisible()) FinishStartUpAfterFirstPicture();
  pages_->CreateSoundBankReaders();
  pages_->SetViewTimerStart([this] {
    if (!Timer1->isActive()) Timer1->start();
  });
  Timer1->start();
  // 18. The file named on the command line; further arguments are ignored.
  if (arguments.size() > 1) {
    const QString file = arguments.at(1);
    QTimer::singleShot(0, this, [this, file] { OpenDocument(file); });
  }
}

void TFormZyp::FinishStartUp() {
  // 9. The cursors of the tools (11 stays unassigned). The first image the window reads brings in
  // every image format plug-in, and the select tool that is down shows the arrow.
  const std::pair<const char*, int> cursors[] = {
      {"SELECT", 8}, {"MOVE", 6},     {"ROTATE", 9}, {"SCALE", 10},    {"PAN", 2},
      {"ZOOM", 1},   {"ZOOM2", 5},    {"PER", 4},    {"ROTXY", 3},     {"ROTZ", 7},
      {"FILL", 12},  {"GETFILL", 13}, {"ERASE", 14}, {"OPENHAND", 15}, {"CLOSEDHAND", 16}};
  for (const auto& [name, number] : cursors) cursors_.Load(number, name);
  // 16. The audio library: bringing up the sound device takes longer than anything else of the
  // start but OpenGL, and nothing plays before the user can choose something.
  FSoundOk = pages_->InitAudio();
}

void TFormZyp::FinishStartUpAfterFirstPicture() {
  QWindow* window = windowHandle();
  if (!window) return;
  if (!window->isExposed()) {
    window->installEventFilter(this);
    return;
  }
  finishWaiting_ = false;
  window->removeEventFilter(this);
  // After the event that shows the picture: a window paints as it is exposed.
  QMetaObject::invokeMethod(
      this, [this] { FinishStartUp(); }, Qt::QueuedConnection);
}

void TFormZyp::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (finishWaiting_) FinishStartUpAfterFirstPicture();
}

bool TFormZyp::eventFilter(QObject* watched, QEvent* event) {
  if (finishWaiting_ && event->type() == QEvent::Expose && watched == windowHandle())
    FinishStartUpAfterFirstPicture();
  return QMainWindow::eventFilter(watched, event);
}

// ---- UiLinks -------------------------------------------------------------------------------------

void TFormZyp::Message(const QString& text, const QString& caption, TMessageIcon icon) {
  icon = BoxIcon(caption, icon);
  if (report_) report_->Add(text, caption, icon);
  else dialogs_->Message(this, text, caption, icon);
}

TFormZyp::TGathering::TGathering(TFormZyp& form)
    : form_(form), exceptions_(std::uncaught_exceptions()) {
  if (form_.report_) return;
  own_ = std::make_unique<TMessageReport>();
  form_.report_ = own_.get();
}

TFormZyp::TGathering::~TGathering() {
  if (!own_) return;
  form_.report_ = nullptr;
  // A command that an exception stops (memory ran out) reports only that.
  if (std::uncaught_exceptions() > exceptions_ || own_->Empty()) return;
  const TMessageReport::TBox box = own_->Box();
  form_.dialogs_->Report(&form_, box.Text, box.Details, box.Caption, box.Icon);
}

void TFormZyp::ShowMessage(const std::string& text, const std::string& caption) {
  Message(ToQString(text), ToQString(caption), TMessageIcon::None);
}

void TFormZyp::SetProgressMax(int max) {
  TreeProgress->setMaximum(std::max(max, 0));
  progressShown_ = -1;
}

void TFormZyp::SetProgressValue(int value) {
  // The bar repaints at once on every change; a few hundred steps are all anyone can see.
  const int max = TreeProgress->maximum();
  const int step = std::max(1, max / 400);
  if (value != max && progressShown_ >= 0 && value >= progressShown_ &&
      value - progressShown_ < step)
    return;
  progressShown_ = value;
  TreeProgress->setValue(std::clamp(value, 0, std::max(max, 0)));
}

int TFormZyp::CurrentPage() const { return PageControl1->currentIndex(); }
void TFormZyp::SetCurrentPage(int page) { PageControl1->setCurrentIndex(page); }

void TFormZyp::SetXLabelText(const QString& text) { XLabel->setText(text); }

void TFormZyp::SetProgressPosition(int position) { SetProgressValue(position); }
void TFormZyp::SetTreeProgress(int position) { SetProgressValue(position); }

void TFormZyp::SetStatusText(int panel, const std::string& text) {
  (panel == 0 ? FStatusPanel0 : FStatusPanel1)->setText(ToQString(text));
}

QString TFormZyp::StatusText(int panel) const {
  return (panel == 0 ? FStatusPanel0 : FStatusPanel1)->text();
}

void TFormZyp::Timer1Timer() {
  // Once nothing moves the window sleeps, until a page starts the timer again.
  if (!pages_->Timer1Tick()) Timer1->stop();
}

void TFormZyp::StayOnRow(const QModelIndex& row) {
  // A click goes on to select the clicked row after the view has made it current, and the view
  // must see the row chosen again to paint it so: it is done once the event is over, in the open.
  const QPersistentModelIndex kept(row);
  QMetaObject::invokeMethod(
      this,
      [this, kept] {
        if (!kept.isValid()) return;
        const QScopedValueRollback<bool> staying(stayingOnRow_, true);
        ClassTree->selectionModel()->setCurrentIndex(kept, QItemSelectionModel::ClearAndSelect);
      },
      Qt::QueuedConnection);
}

void TFormZyp::SetViewTimerRunning(bool running) {
  pages_->HoldViewTimer(!running);
  // Let go, the timer's first tick finds out whether anything moves.
  if (running) Timer1->start();
  else Timer1->stop();
}

void TFormZyp::ShowBrowsingControls(bool shown) {
  Panel2->setVisible(shown);
  PageControl1->setTabVisible(kPageImage, shown);
  PageControl1->setTabVisible(kPageHex, shown);
}

QWidget& TFormZyp::TreesPanel() const { return *Panel14; }

// ---- Editions ------------------------------------------------------------------------------------

QRadioButton* TFormZyp::EditionButton(Edition edition) const {
  switch (edition) {
    case Edition::Q3D: return rbQ3D;
    case Edition::QUT: return rbQUT;
    case Edition::QB: return rbQB;
    case Edition::Q4: return rbQ4;
    case Edition::QP: return rbQP;
    case Edition::QC: return rbQC;
    case Edition::QS: return rbQS;
    case Edition::QGC: return rbGC;
  }
  return rbQ3D;
}

Edition TFormZyp::SelectedEdition() const {
  for (Edition e : {Edition::Q3D, Edition::QUT, Edition::QB, Edition::Q4, Edition::QP, Edition::QC,
                    Edition::QS, Edition::QGC})
    if (EditionButton(e)->isChecked()) return e;
  return Edition::Q3D;
}

void TFormZyp::SelectEdition(Edition edition) { EditionButton(edition)->setChecked(true); }

// ---- Opening and saving --------------------------------------------------------------------------

void TFormZyp::OpenDocument(const QString& path) {
  const std::string fileName = EncodeFileName(path);
  // The file as it is before the read: a save over it asks first once it has changed since.
  const std::optional<TFileIdentity> identity = FileIdentityOf(fileName);

  // What the open reports, from the load to the containers nothing reaches, comes in one box
  // that names the file.
  TGathering gathering(*this);
  TMessageReport& report = gathering.Report();
  report.SetFile(ToQString(FileNameOnly(fileName)));
  const Edition edition = SelectedEdition();
  std::string caption;
  bool complete = false;
  try {
    complete = doc_->LoadZypFileName(fileName, edition, caption, true, *this);
  } catch (const EFileError& e) {
    // Nothing was read: the open document stays as it was (its edition too), and so does
    // everything showing it.
    Message(ToQString(e.what()), QString::fromLatin1(kCaptionError), TMessageIcon::Error);
    return;
  } catch (const std::exception& e) {
    Message(ToQString(WithReason(Format("Error \"%s\" in LoadZypFileName() on [%d] ",
                                        {ErrorClassName(e), doc_->LoadedCount}),
                                 ErrorReason(e))),
            QString::fromLatin1(kCaptionError), TMessageIcon::Error);
    complete = false;
    caption = Format("%s - [%s]", {kProgramTitle, FileNameOnly(fileName)});
  }
  // A model whose bodies end before their counts, or whose faces name vertices it lacks, is
  // named now rather than found missing in the 3D view.
  OpenNamedDamage.clear();
  for (std::string& damage : FindGeometryDamage(*doc_)) {
    ShowMessage(damage, kCaptionError);
    OpenNamedDamage.insert(std::move(damage));
  }

  // The 3D page starts afresh, as at start-up: an animation editor still open lets go of the clips
  // of the document that is gone, and the building-site view of its sites (the roads into an open
  // ask about their changes first); the scene and its clips go, and the scene commands wait for a
  // node that has them.
  pages_->CloseAnimEditor(false);
  doc_->QBBuilds = TQBBuilds{};
  FreeScene();

  ClassTree->setEnabled(true);
  // The text of a node of the document that is gone goes with its tree.
  FStatusPanel0->clear();
  if (hexViewPage_) hexViewPage_->ForgetContainer();
  DocumentPath = path;
  DocumentComplete = complete;
  setWindowTitle(ToQString(caption));
  AllLinked = static_cast<std::uint32_t>(doc_->LoadedCount) == doc_->Header.ContainerCount();
  if (imageViewPage_) {
    imageViewPage_->SetCurrentImage(nullptr);
    imageViewPage_->UVData = TUVData{};
  }
  pages_->DocumentOpened();
  shownScene_.Reset();
  RefreshTrees(true, true);
  // Read after the load: a file with strip sets sets it whatever edition was chosen.
  view3DPage_->EnableShowBuild(doc_->IsQB());

  // Nothing to save until the first edit.
  unsavedEdits_ = false;
  saveOffered_ = false;
  UpdateSaveEnabled();
  RememberDocumentFile(path, identity);

  // Records that run past their ends and bytes left after the last one are what reading a file
  // with another edition's layouts gives.
  const bool misread = !doc_->TrailingBytes().empty() || doc_->ContainersMisread() ||
                       std::any_of(classTree_.Errors.begin(), classTree_.Errors.end(),
                                   [](const TWalkError& e) { return e.ReadPastEnd; });
  if (misread)
    report.SetNote(QStringLiteral("The file was read as edition %1; another edition may fit it.")
                       .arg(EditionButton(edition)->text()));
}

void TFormZyp::Button1Click() {
  pages_->StopSound();
  int filter = 1;
  const QString file = dialogs_->OpenFile(this, OpenDialogFilters(), filter, OpenDialogFileName);
  if (file.isEmpty() || !MayLeaveDocument(kOpeningAnother)) return;
  if (auto edition = FilterEdition(filter)) SelectEdition(*edition);
  OpenDialogFileName = file;
  OpenDocument(file);
}

void TFormZyp::ButSaveZypClick() { SaveDocument(); }

bool TFormZyp::SaveDocument() {
  if (!DocumentComplete) {
    Message(QStringLiteral("The document was read only in part, so saving it would write a "
                           "damaged file. Nothing was saved."),
            QString::fromLatin1(kCaptionError), TMessageIcon::Error);
    return false;
  }
  // Bytes typed into the hex editor that are not whole pairs are reported before a file is
  // chosen, and nothing is saved.
  if (hexViewPage_ && !hexViewPage_->TypedBytesReadable()) return false;
  static const std::vector<TFileFilter> kZypFilter = {{"Zyp file", "*.zyp"}};
  const QString file = dialogs_->SaveFile(this, kZypFilter, documentFile_);
  if (file.isEmpty()) return false;
  try {
    const std::string target = ZypSaveFileName(EncodeFileName(file));
    if (!ConfirmReplace(target)) return false;
    // What waits outside the document goes into it only now, so that a save cancelled or a
    // replace declined leaves the document as it was: the typed bytes as "Rewrite Hex" writes
    // them, the strings, the sites. A save that fails after this keeps them in the document,
    // which stays unsaved. The hex view shows again a container the sites rewrote.
    if (hexViewPage_ && !hexViewPage_->WriteTypedBytes()) return false;
    if (stringTablePage_) stringTablePage_->ApplyPendingStrings();
    StoreChangedSites();
    if (hexViewPage_) hexViewPage_->ShowAgainIfRewritten();
    const std::string written = doc_->SaveToFile(target);
    setWindowTitle(ToQString(Format("%s - [%s]", {kProgramTitle, FileNameOnly(written)})));
    unsavedEdits_ = false;
    RememberDocumentFile(DecodeFileName(written), FileIdentityOf(written));
    return true;
  } catch (const std::exception& e) {
    Message(ToQString(e.what()), QString::fromLatin1(kCaptionError), TMessageIcon::Error);
    return false;
  }
}

bool TFormZyp::ConfirmReplace(const std::string& target) {
  const std::optional<TFileIdentity> now = FileIdentityOf(target);
  if (!now) return true;  // a new file: nothing is replaced
  const QString name = QFileInfo(ShownFileName(DecodeFileName(target))).fileName();
  const QString caption = QString::fromLatin1(kCaptionWarning);
  // The document's own file, whether still the same file or one put in its place since. The paths
  // are compared by their bytes, which need not be UTF-8.
  const auto canonical = [](const std::string& fileName) {
    std::error_code error;
    std::filesystem::path path = std::filesystem::canonical(fileName, error);
    return error ? std::filesystem::path() : path;
  };
  const std::filesystem::path path = canonical(target);
  const bool documentFile =
      documentIdentity_ && (now->SameFile(*documentIdentity_) ||
                            (!path.empty() && path == canonical(EncodeFileName(documentFile_))));
  if (documentFile && *now != *documentIdentity_ &&
      !dialogs_->AskYesNo(
          this,
          QStringLiteral("\"%1\" has changed on disk since it was opened. Replace it?").arg(name),
          caption, false))
    return false;
  if (IsReadOnlyFile(target) &&
      !dialogs_->AskYesNo(this, QStringLiteral("\"%1\" is read-only. Replace it?").arg(name),
                          caption, false))
    return false;
  return true;
}

void TFormZyp::RememberDocumentFile(const QString& path, std::optional<TFileIdentity> identity) {
  documentFile_ = path;
  documentIdentity_ = identity;
}

void TFormZyp::WMDropFiles(const QStringList& files) {
  if (files.isEmpty() || files.first().isEmpty()) return;
  const QString& file = files.first();
  if (file.toUpper().contains(QStringLiteral(".ZYP")) && MayLeaveDocument(kOpeningAnother))
    OpenDocument(file);
}

// ---- Unsaved changes -----------------------------------------------------------------------------

bool TFormZyp::HasUnsavedChanges() const {
  if (!doc_) return false;
  return unsavedEdits_ || (stringTablePage_ && stringTablePage_->HasPendingStrings()) ||
         doc_->QBBuilds.Changed || pages_->AnimEditorChanged() ||
         (hexViewPage_ && hexViewPage_->HasTypedBytes());
}

void TFormZyp::DocumentChanged() {
  unsavedEdits_ = true;
  saveOffered_ = true;
  UpdateSaveEnabled();
}

void TFormZyp::UpdateSaveEnabled() {
  ButSaveZyp->setEnabled(saveOffered_ || (hexViewPage_ && hexViewPage_->HasTypedBytes()));
}

bool TFormZyp::MayLeaveDocument(const QString& next) {
  if (!HasUnsavedChanges()) return true;
  const QString name = QFileInfo(ShownFileName(documentFile_)).fileName();
  const QString text =
      name.isEmpty() ? QStringLiteral("Save the changes to the document before %1?").arg(next)
                     : QStringLiteral("Save the changes to \"%1\" before %2?").arg(name, next);
  switch (dialogs_->AskSaveChanges(this, text, QString::fromLatin1(kCaptionWarning))) {
    case TSaveChoice::Save:
      // The editor's clips go into the document as closing the editor writes them; the save
      // writes the bytes typed into the hex editor.
      return pages_->CloseAnimEditor(true) && SaveDocument();
    case TSaveChoice::Discard: {
      const bool editorChanged = pages_->AnimEditorChanged();
      pages_->CloseAnimEditor(false);
      if (hexViewPage_) hexViewPage_->DiscardTypedBytes();
      // The model shows the document's clips again, should the document stay after all.
      if (editorChanged) ShowSceneAgain();
      return true;
    }
    case TSaveChoice::Cancel: break;
  }
  return false;
}

void TFormZyp::closeEvent(QCloseEvent* event) {
  if (MayLeaveDocument(kClosing)) event->accept();
  else event->ignore();
}

void TFormZyp::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TFormZyp::dropEvent(QDropEvent* event) {
  QStringList files;
  for (const QUrl& url : event->mimeData()->urls()) {
    if (!url.isLocalFile()) continue;
    // By the bytes of the path, which the URL keeps as they are where they are not UTF-8.
    if (url.host().isEmpty())
      files << DecodeFileName(
          QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
    else files << url.toLocalFile();
  }
  event->acceptProposedAction();
  WMDropFiles(files);
}

void TFormZyp::SanitizeFileName(QString& name) {
  name = ToQString(dravik::SanitizeFileName(FromQString(name)));
}

// ---- Trees ---------------------------------------------------------------------------------------

void TFormZyp::RefreshTrees(bool rebuildTypes, bool refillStrings) {
  TGathering gathering(*this);
  if (rebuildTypes) {
    TreeRebuilding = true;
    dravik::TypeTree rebuilt = doc_->ReBuildTypeTree(*this);
    {
      const QSignalBlocker quiet(TypeTree->selectionModel());
      typeModel_->Reset(std::move(rebuilt));
    }
    TreeRebuilding = false;
    structureCommands_->OfferConversions(*doc_);
    TypeTree->setVisible(ShowXTypes->isChecked());
    DocumentChanged();
  }

  FRefreshing = true;
  const QModelIndex root = typeModel_->RootNode();
  {
    const QSignalBlocker quiet(TypeTree->selectionModel());
    TypeTree->selectionModel()->clear();
    if (root.isValid())
      TypeTree->selectionModel()->setCurrentIndex(root, QItemSelectionModel::ClearAndSelect);
  }
  if (root.isValid()) {
    TypeTree->scrollTo(root);
    TypeTreeChange(root);
  } else {
    // No root container: show nothing rather than nodes of a document that is gone.
    ClearClassTree();
  }
  typeModel_->Relabel();
  if (hexViewPage_) hexViewPage_->ShowAgainIfRewritten();
  FRefreshing = false;

  // A string table made later is filled then.
  if (refillStrings && stringTablePage_) stringTablePage_->Model()->SetRows(doc_->ShowStrings());
}

void TFormZyp::TypeTreeChange(const QModelIndex& index) {
  if (!index.isValid() || TreeRebuilding || TTypeTreeModel::Level(index) != 1) return;
  TContainer* container = typeModel_->Container(index);
  if (!FRefreshing && !ForceOn->isChecked()) {
    const QModelIndex node = FindContainerNode(container);
    if (node.isValid()) {
      SelectClassNode(node);
    } else {
      // Not in the class tree: the root container stands in, in both trees.
      const QModelIndex root = typeModel_->RootNode();
      if (root.isValid() && root != index) {
        TypeTree->setCurrentIndex(root);
        TypeTree->scrollTo(root);
      }
    }
    return;
  }
  RebuildClassTree(container);
}

void TFormZyp::ClearClassTree() {
  classModel_->BeginRebuild();
  classTree_.Clear();
  classModel_->EndRebuild();
  TreeComplete = false;
  progressShown_ = -1;
  SetProgressValue(0);
  TreeLabel->setText(ToQString(Format("%.1f %%", {0.0})));
}

void TFormZyp::RebuildClassTree(TContainer* container) {
  // The walk's errors and the containers it never reached, in one box.
  TGathering gathering(*this);
  // The walk reads the sites again from their container.
  StoreChangedSites(false);
  ClassTree->hide();
  TZyp& doc = *doc_;
  std::string failure;
  TWalkVisits visits;
  TWalkOptions options = walkOptions_;
  options.visits = &visits;
  classModel_->BeginRebuild();
  try {
    classTree_.Clear();
    // One flag per slot of the list, so no Id the walk can meet lies outside it.
    visits.Reset(static_cast<std::size_t>(std::max(doc.Containers.Count(), 1)));
    ClearAllNames(doc.Containers);
    ClearAllChilds(doc.Containers);
    SetProgressMax(
        static_cast<int>(std::min<std::uint32_t>(doc.Header.ContainerCount(), INT32_MAX)));
    SetProgressValue(0);
    AddClassTree(doc, container, classTree_, nullptr, options);
  } catch (const std::exception& e) {
    // The walk reports the errors of each container itself; this is what it could not catch.
    failure = WithReason(Format("Error \"%s\" in AddClassTree() on %s ",
                                {ErrorClassName(e), container ? ContainerCaption(*container) : ""}),
                         ErrorReason(e));
  }
  classModel_->EndRebuild();
  if (!failure.empty()) ShowMessage(failure, kCaptionError);

  const std::uint32_t total = doc.Header.ContainerCount();
  progressShown_ = -1;
  SetProgressValue(visits.VisitedCount);
  TreeComplete = static_cast<std::uint32_t>(visits.VisitedCount) == total;
  const double percent = total == 0 ? 0.0 : 100.0 * visits.VisitedCount / total;
  TreeLabel->setText(ToQString(Format("%.1f %%", {percent})));

  ShowWalkErrors(classTree_, *this);
  ReportUnreached(visits);

  if (TClassNode* first = classModel_->First()) {
    const QModelIndex index = classModel_->IndexOf(first);
    ClassTree->expand(index);
    ClassTree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  }
  ClassTree->show();
}

void TFormZyp::ReportUnreached(const TWalkVisits& visits) {
  const TZyp& doc = *doc_;
  const std::int64_t last =
      std::min<std::int64_t>(doc.Header.ContainerCount(), doc.Containers.Count() - 1);
  int unreached = 0;
  std::string list;
  for (std::int64_t id = 1; id <= last; ++id) {
    const TContainer* c = doc.Containers[static_cast<std::int32_t>(id)];
    if (!c) continue;  // a slot a broken load left empty
    if (visits.Reached(static_cast<std::int32_t>(id))) continue;
    if (unreached < kUnreachedListed) list += Format("%s [%d], ", {XTypeName(c->Type), id});
    ++unreached;
  }
  if (unreached == 0) return;
  Message(ToQString(Format("Not have link %d containers: %s", {unreached, list})),
          QString::fromLatin1(kCaptionError), TMessageIcon::Error);
}

QModelIndex TFormZyp::FindContainerNode(const TContainer* container) const {
  if (!container) return {};
  for (TClassNode* n = classModel_->First(); n; n = classModel_->NextBuilt(n))
    if (n->AsContainer() == container) return classModel_->IndexOf(n);
  return {};
}

void TFormZyp::SelectClassNode(const QModelIndex& index) {
  ClassTree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  ClassTree->scrollTo(index);
}

TClassNode* TFormZyp::SelectedNode() const {
  return classModel_->Node(ClassTree->selectionModel()->currentIndex());
}

void TFormZyp::ShowXTypesClick(bool down) {
  QList<int> sizes = Splitter4->sizes();
  if (down) {
    const int width = std::max(200, typeTreeWidth_);
    TypeTree->show();
    QList<int> inner = Panel14->sizes();
    if (inner.size() == 2) Panel14->setSizes({width, std::max(inner[1], 200)});
    if (sizes.size() == 2) Splitter4->setSizes({sizes[0] + width, std::max(sizes[1] - width, 0)});
  } else {
    const int width = TypeTree->isVisible() ? TypeTree->width() : 0;
    if (width > 0) typeTreeWidth_ = width;
    TypeTree->hide();
    if (sizes.size() == 2 && width > 0)
      Splitter4->setSizes({std::max(sizes[0] - width, 200), sizes[1] + width});
  }
}

void TFormZyp::ForceOnClick(bool ticked) {
  if (!ticked) RefreshTrees(false, false);
}

namespace {
void CollapseBelow(QTreeView* view, const TClassTreeModel* model, TClassNode* node) {
  // Depth first without recursion: a tree can be far deeper than the stack allows.
  std::vector<TClassNode*> stack{node};
  while (!stack.empty()) {
    TClassNode* n = stack.back();
    stack.pop_back();
    if (n->BuiltChildren().empty()) continue;
    // The node goes first, so the nodes below are hidden by then and cost no layout.
    const QModelIndex index = model->IndexOf(n);
    if (view->isExpanded(index)) view->collapse(index);
    for (const auto& child : n->BuiltChildren()) stack.push_back(child.get());
  }
}
}  // namespace

void TFormZyp::Expand1Click() {
  if (TClassNode* node = SelectedNode()) {
    const QModelIndex index = classModel_->IndexOf(node);
    const bool whole = classModel_->FetchAll(index);
    ClassTree->expandRecursively(index);
    if (!whole)
      ShowMessage(
          "The class tree is too large to expand all of it: some nodes are shown without "
          "their children",
          kCaptionError);
  }
}

void TFormZyp::Collupse1Click() {
  if (TClassNode* node = SelectedNode()) CollapseBelow(ClassTree, classModel_, node);
}

void TFormZyp::ClassTreeDblClick() {
  if (TClassNode* node = SelectedNode()) ClassTreeChange(node);
}

void TFormZyp::FindTextClick() {
  const QString text = Search->text();
  const QLocale locale;
  const QString wanted = locale.toUpper(text);
  TClassNode* selected = SelectedNode();
  TClassNode* start = selected ? classModel_->Next(selected) : classModel_->First();
  if (!wanted.isEmpty()) {
    for (TClassNode* n = start; n; n = classModel_->Next(n)) {
      if (!locale.toUpper(ToQString(n->Caption())).contains(wanted)) continue;
      SelectClassNode(classModel_->IndexOf(n));
      ClassTree->setFocus();
      return;
    }
  }
  Message(QStringLiteral("Search string \"%1\" not found").arg(text),
          QString::fromLatin1(kCaptionInformation), TMessageIcon::Information);
}

void TFormZyp::TabSheet3Show() {
  THexViewPage& hex = HexViewPage();
  if (TClassNode* node = SelectedNode())
    if (TContainer* c = node->AsContainer())
      if (hex.MayShowContainer(*c)) hex.ShowHexDump(*c);
}

}  // namespace dravik
