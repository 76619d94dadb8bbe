// The main window: start-up, opening and saving container files, the edition choice, the type and
// class trees with search, and the dispatch of a selected node to the pages (pages/), which own
// their controls and handlers. The window is the TUiLinks the library code reports to: messages,
// progress and status panels.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QMainWindow>
#include <QModelIndex>
#include <QStringList>

#include "app/MessageReport.h"
#include "app/PageServices.h"
#include "app/Resources.h"
#include "app/dialogs/FormDialogs.h"
#include "document/FileIdentity.h"
#include "document/UiLinks.h"
#include "document/ZypLib.h"
#include "schema/SchemaWalk.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolButton;
class QTreeView;

namespace dravik {

class T3DViewPage;
class TAudioViewPage;
class TChgValForm;
class TClassTreeModel;
class TCompareTree;
class TFormAsk;
class TFormName;
class THexViewPage;
class TImageViewPage;
class TLanguageViewPage;
class TPagePlace;
class TStringTablePage;
class TStructureCommands;
class TTypeTreeModel;

// A handler of the menu items that the animation and dummy code build at run time.
using TMenuEvent = std::function<void(QObject* sender)>;

// One dialog of the run in TDialogForms: made by the application's maker the first time a page
// asks for it, or put in place by whoever made one.
template <typename T>
class TDialogPlace {
 public:
  // The dialog, made now when it is asked for the first time; null without a dialog or a maker.
  operator T*() {
    if (!dialog_ && make_) dialog_ = make_();
    return dialog_;
  }
  TDialogPlace& operator=(T* dialog) {
    dialog_ = dialog;
    return *this;
  }
  void SetMaker(std::function<T*()> make) { make_ = std::move(make); }
  // The dialog when it has been made, without making it.
  T* Made() const { return dialog_; }

 private:
  T* dialog_ = nullptr;
  std::function<T*()> make_;
};

// The dialogs of the run, which the window hands to the pages that show them; where one is null
// (a window made without the application's forms) the page makes its own.
struct TDialogForms {
  TDialogPlace<TCompareTree> CompareTree;
  TDialogPlace<TFormAsk> FormAsk;
  TDialogPlace<TChgValForm> ChgValForm;
  TDialogPlace<TFormName> FormName;
};

// The pages of PageControl1.
enum TPage : int { kPage3D = 0, kPageImage = 1, kPageHex = 2, kPageAudio = 3, kPageLanguage = 4 };

// The nine filters of the open dialog, in their order (the index chooses the edition).
const std::vector<TFileFilter>& OpenDialogFilters();
// The edition a filter (counted from 1) selects; none for the filters that keep the choice.
std::optional<Edition> FilterEdition(int filterIndex);
// The page a node's image index brings to the front; none when the page stays.
std::optional<int> PageForImage(int imageIndex);

class TFormZyp : public QMainWindow, public TUiLinks {
  Q_OBJECT

 public:
  explicit TFormZyp(QWidget* parent = nullptr);
  ~TFormZyp() override;

  // ---- Seams: the real dialogs and pages unless a test gives its own ----
  void SetDialogs(std::unique_ptr<IFormDialogs> dialogs);
  void SetPageServices(std::unique_ptr<IPageServices> pages);
  // The window's walks report their progress to the window whatever the options say.
  void SetWalkOptions(const TWalkOptions& options);
  IFormDialogs& Dialogs() { return *dialogs_; }
  IPageServices& Pages() { return *pages_; }
  const TWalkOptions& WalkOptions() const { return walkOptions_; }
  // The dialog forms the application made; none until it hands them over.
  TDialogForms& DialogForms() { return dialogForms_; }

  // ---- What start-up loads for the run ----
  // The marker icons the 3D view draws, and the cursors of its tools.
  const TNodeIcons& NodeIcons() const { return nodeIcons_; }
  const TCursorTable& Cursors() const { return cursors_; }
  // The handlers the menu items built at run time call: add an animation track, delete one, attach
  // a mesh to a dummy. Bound at start-up; empty before.
  TMenuEvent AddElementEvent, DelElementEvent, XMeshEvent;

  // The start-up sequence. The file named by the first argument after the program opens once
  // the event loop runs, so the window is on screen while it loads.
  void FormCreate(const QStringList& arguments);

  // ---- Opening and saving ----
  void OpenDocument(const QString& path);
  void Button1Click();
  void ButSaveZypClick();
  // Saves the document through the save dialog, which proposes the document's file; true when it
  // was written. Asks before replacing a file that changed on disk since the document was read
  // from it or saved to it, or that is read-only.
  bool SaveDocument();
  // The files of a drop, in their order.
  void WMDropFiles(const QStringList& files);
  // Makes a proposed file name safe: every "/", ":" and "\" becomes "_" (as the core's
  // SanitizeFileName does).
  static void SanitizeFileName(QString& name);

  // ---- Editions ----
  Edition SelectedEdition() const;
  void SelectEdition(Edition edition);
  QRadioButton* EditionButton(Edition edition) const;

  // ---- Unsaved changes ----
  // The document differs from its file: an edit since the last open or save, string-table edits
  // or building-site changes not yet written into it, or an open animation editor whose clips
  // differ from those in it.
  bool HasUnsavedChanges() const;
  // Every edit of the document ends here: saving is enabled, and leaving the document asks first.
  void DocumentChanged();
  // "Save Zyp" and Ctrl+S are offered after an edit, and while bytes typed into the hex editor
  // wait to be written (a save writes them first); the hex editor calls this as they change.
  void UpdateSaveEnabled();
  // Before the document is left (another file opened, the window closed): with unsaved changes,
  // asks whether to save them, naming what happens next ("opening another file", "closing").
  // Save writes them (the animation editor's clips first) and goes on only when that succeeded;
  // Discard goes on without; Cancel leaves everything as it was. True to go on.
  bool MayLeaveDocument(const QString& next);

  // ---- Trees and search ----
  void RefreshTrees(bool rebuildTypes, bool refillStrings);
  void TypeTreeChange(const QModelIndex& index);
  // The first class-tree node, in index order, that carries a container; invalid when none does.
  QModelIndex FindContainerNode(const TContainer* container) const;
  void ShowXTypesClick(bool down);
  void ForceOnClick(bool ticked);
  void Expand1Click();
  void Collupse1Click();
  void ClassTreeDblClick();
  void FindTextClick();

  TClassNode* SelectedNode() const;
  // Selects a class-tree node and scrolls it into sight.
  void SelectClassNode(const QModelIndex& index);
  // The class tree's view, for the code that fills the tree from elsewhere (the sound banks).
  QTreeView* ClassTreeView() const { return ClassTree; }
  TClassTreeModel* ClassModel() const { return classModel_; }
  TTypeTreeModel* TypeModel() const { return typeModel_; }
  // Rebuilds every class-tree node of a container whose body changed, in place, so that no node
  // keeps a handle into the old body; the rest of the tree stays as it is (FormZypRebuild.cpp).
  void RebuildSubtreeInPlace(TContainer* container);
  // Writes the building sites back into their container when they changed, before a save or a
  // walk reads the container again; then refills the string table when names may have added
  // strings, rebuilds the container's nodes in place (unless a full rebuild follows) and enables
  // saving. A record that no longer fits its container is reported and nothing is written.
  void StoreChangedSites(bool rebuildInPlace = true);

  // ---- Node-selection dispatch ----
  void ClassTreeChange(TClassNode* node);
  // Whether the dispatch may show a node: with the hex view in front and bytes typed into it for
  // another container, the user is asked first whether to write them. False to stay.
  bool MayShowNode(TClassNode* node);

  // ---- The scene shown (FormZypDispatch.cpp) ----
  // Frees the scene and disables what needs one: the 3D page's scene commands, the clip box and
  // the vertex-colour import.
  void FreeScene();
  // Builds the scene of the container the dispatch showed last again from the bodies as they are
  // now, after a command rewrote some; the camera stays where it is while the rebuilt model is in
  // sight at about its old size, else it is framed as a first show frames it, and Zoom Selected
  // frames the rebuilt model (IPageServices::FrameRebuiltScene). Where that container has left the
  // document, or no scene was shown, it frees the scene as FreeScene does.
  void ShowSceneAgain();
  // A full refresh (RefreshTrees) after a command that rewrote bodies of the shown model, keeping
  // what the user sees: the selection stays on the same container's node, the rows the user had
  // expanded stay expanded, and the scene is built again (FormZypRebuild.cpp).
  void RefreshKeepingView(bool refillStrings);
  // After the string table was written into the document: the trees show the new names, keeping
  // the selection and the expanded rows, and the pages keep what they show (the scene with its
  // clip and cameras; a sound is not played again).
  void RefreshNames();

  // ---- The pages ----
  // The page in front (kPage3D ... kPageLanguage), and bringing one to the front.
  int CurrentPage() const;
  void SetCurrentPage(int page);
  // The pages and the structure commands; the Hex View tab holds the string table and the hex
  // editor side by side. The window starts with the pages it shows: the others are made when they
  // are first brought to the front or asked for here (FormZypLayout.cpp).
  T3DViewPage& View3DPage() { return *view3DPage_; }
  TImageViewPage& ImageViewPage();
  TAudioViewPage& AudioViewPage() { return *audioViewPage_; }
  THexViewPage& HexViewPage();
  TStringTablePage& StringTablePage();
  TStructureCommands& StructureCommands() { return *structureCommands_; }
  TLanguageViewPage& LanguageViewPage();
  // Whether a page (kPage3D ... kPageLanguage) has been made.
  bool PageMade(int page) const;

  // ---- What the animation editor changes of the window ----
  // The 30 ms view timer; it stands while the editor drives the view.
  void SetViewTimerRunning(bool running);
  // The trees' panel and the "Image View" and "Hex View" tabs, which give way to the editor.
  void ShowBrowsingControls(bool shown);
  // The panel of the type and class trees, which the building-site panel takes the place of.
  QWidget& TreesPanel() const;

  // ---- UiLinks ----
  // Shows a message box over the window: where the window and its pages report to the user.
  // While a command gathers its messages (TGathering), the message joins the command's one box.
  // A message under the error caption gets the error icon.
  void Message(const QString& text, const QString& caption, TMessageIcon icon);
  // The hidden label under the edition buttons, which the image commands fill with the image's
  // facts.
  void SetXLabelText(const QString& text);
  void ShowMessage(const std::string& text, const std::string& caption) override;
  void SetProgressMax(int max) override;
  void SetProgressPosition(int position) override;
  void SetTreeProgress(int position) override;
  void SetStatusText(int panel, const std::string& text) override;
  QString StatusText(int panel) const;

  // ---- State ----
  TZyp& Doc() { return *doc_; }
  TClassTree& ClassNodes() { return classTree_; }
  bool FRefreshing = false;
  bool FSoundOk = false;
  bool TreeComplete = false;  // the last class-tree build reached every container
  bool AllLinked = false;     // the last open created every container its header counts
  // The last open read the whole file; a partly loaded document is never saved.
  bool DocumentComplete = false;
  QString DocumentPath;         // the file the document came from
  QString OpenDialogFileName;   // the file last chosen in the open dialog
  bool TreeRebuilding = false;  // the type tree is being rebuilt: its selection is not a choice

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // Closing the window leaves the document: Cancel keeps the window open.
  void closeEvent(QCloseEvent* event) override;
  // The first show and the first exposure of the window finish its start-up (FinishStartUp).
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Gathers the messages of one command (an open, a refresh of the trees, the scene of one
  // selection) into one box, shown when the command ends. Made while another command gathers
  // (a refresh inside an open), it adds to that command's box.
  class TGathering {
   public:
    explicit TGathering(TFormZyp& form);
    ~TGathering();
    TGathering(const TGathering&) = delete;
    TGathering& operator=(const TGathering&) = delete;
    // The report the messages go to: this command's, or the one it is part of.
    TMessageReport& Report() { return *form_.report_; }

   private:
    TFormZyp& form_;
    std::unique_ptr<TMessageReport> own_;  // none when the command is part of another
    int exceptions_;
  };

  // Layout, one builder per area.
  void BuildForm();
  QWidget* BuildLeftColumn();
  QWidget* BuildTopPanel();
  QWidget* BuildHexPage();
  void ConnectHandlers();
  // Makes a page that is made when first needed, when it is not made yet.
  void MakePage(int page);

  // The user's word before a save replaces `target`: a file that changed on disk since the
  // document was read from it or saved to it, or a read-only file. True to replace it.
  bool ConfirmReplace(const std::string& target);
  // The document is now the file `path` as it is on disk.
  void RememberDocumentFile(const QString& path, std::optional<TFileIdentity> identity);

  // A node's place as rows from the tree's top, and the node at such a place (the deepest one on
  // the way that exists; null for none): what stays the same when the tree is built again from
  // unchanged references.
  std::vector<std::size_t> RowPath(const TClassNode* node) const;
  TClassNode* AtRowPath(const std::vector<std::size_t>& rows);

  // RefreshKeepingView, building the scene again or not.
  void RefreshKeeping(bool refillStrings, bool showSceneAgain);

  // The view has gone on to another row, which the user chose to stay away from: the row that was
  // current is made current again, once the view has finished with the event that moved it.
  void StayOnRow(const QModelIndex& row);
  void RebuildClassTree(TContainer* container);
  void ClearClassTree();
  void ReportUnreached(const TWalkVisits& visits);
  void SetProgressValue(int value);
  // The start-up steps that wait for the window's first picture, which shows sooner without them:
  // the cursors of the 3D view's tools and the audio library.
  void FinishStartUp();
  // Runs FinishStartUp right after the window's first picture: at once when the window is exposed
  // already, else when it is.
  void FinishStartUpAfterFirstPicture();
  void Timer1Timer();
  void TabSheet3Show();
  // Parts of the dispatch.
  // The node the dispatch shows for a selected one: an entry node shows what it holds.
  TClassNode* DispatchedNode(TClassNode* node) const;
  void ResetForSelection();
  // The hex editor open to edits or not, now or when it is made.
  void SetHexEditable(bool editable);
  void DispatchContainer(TClassNode* node, TContainer* container);
  // Builds and shows a container's scene (the dispatch's steps from the build on); `frame` fits
  // the camera to it, else the scene is a rebuild of the one shown (ShowSceneAgain).
  void ShowScene(TContainer& container, bool frame);
  void DisableSceneCommands();
  TContainer* FindAnimLibraryOwner(const TClassNode* node) const;

  // The window's controls, under the names the form gives them (their object names too). The
  // pages' controls are the pages' own.
  QWidget* Panel2 = nullptr;
  QWidget* Panel12 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* ButSaveZyp = nullptr;
  QRadioButton *rbQUT = nullptr, *rbQB = nullptr, *rbQ4 = nullptr, *rbQ3D = nullptr;
  QRadioButton *rbQP = nullptr, *rbQC = nullptr, *rbQS = nullptr, *rbGC = nullptr;
  QToolButton* ShowXTypes = nullptr;
  QCheckBox* ForceOn = nullptr;
  QLabel* TreeLabel = nullptr;
  QLabel* XLabel = nullptr;
  QProgressBar* TreeProgress = nullptr;
  QSplitter* Panel14 = nullptr;
  QTreeView* TypeTree = nullptr;
  QWidget* ClassPanel = nullptr;
  QLineEdit* Search = nullptr;
  QPushButton* FindText = nullptr;
  QTreeView* ClassTree = nullptr;
  QSplitter* Splitter4 = nullptr;
  QTabWidget* PageControl1 = nullptr;
  QLabel* FStatusPanel0 = nullptr;
  QLabel* FStatusPanel1 = nullptr;
  QTimer* Timer1 = nullptr;

  // Before the pages, which keep the icons' addresses and show the cursors.
  TNodeIcons nodeIcons_;
  TCursorTable cursors_;
  TDialogForms dialogForms_;
  std::unique_ptr<TZyp> doc_;
  TClassTree classTree_;
  TWalkOptions walkOptions_;
  std::unique_ptr<IFormDialogs> dialogs_;
  TMessageReport* report_ = nullptr;  // the messages gathered for the command running
  std::unique_ptr<IPageServices> pages_;
  TContainerRef shownScene_;    // the container whose scene the dispatch built last
  bool unsavedEdits_ = false;   // an edit since the last open or save
  bool saveOffered_ = false;    // an edit since the last open: "Save Zyp" stays on after a save
  bool stayingOnRow_ = false;   // StayOnRow is choosing the row again
  bool hexEditable_ = false;    // the dispatched node carries a container: its bytes may be edited
  bool finishWaiting_ = false;  // FinishStartUp waits for the window's first picture
  // The file the document was read from or last saved to, and its identity then: what a save
  // proposes, what the question before leaving names, what a save over it compares.
  QString documentFile_;
  std::optional<TFileIdentity> documentIdentity_;
  TClassTreeModel* classModel_ = nullptr;
  TTypeTreeModel* typeModel_ = nullptr;
  int progressShown_ = -1;  // the progress bar's value last painted
  int typeTreeWidth_ = 200;
  // The pages; those made when first needed are null until then, in their places in PageControl1.
  T3DViewPage* view3DPage_ = nullptr;
  TPagePlace *imagePlace_ = nullptr, *hexPlace_ = nullptr, *languagePlace_ = nullptr;
  TImageViewPage* imageViewPage_ = nullptr;
  TAudioViewPage* audioViewPage_ = nullptr;
  THexViewPage* hexViewPage_ = nullptr;
  TStringTablePage* stringTablePage_ = nullptr;
  TStructureCommands* structureCommands_ = nullptr;
  TLanguageViewPage* languageViewPage_ = nullptr;
};

}  // namespace dravik
