// The main window: opening and saving container files, the edition choice, the type and class
// trees with search, and the dispatch of a selected node to the pages (3D, image, hex, audio).
// The window is the TUiLinks the library code reports to: messages, progress and status panels.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QMainWindow>
#include <QModelIndex>
#include <QStringList>

#include "app/FormDialogs.h"
#include "app/PageServices.h"
#include "app/PanelX.h"
#include "document/UiLinks.h"
#include "document/ZypLib.h"
#include "exchange/UVData.h"
#include "schema/SchemaWalk.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTextEdit;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeView;

namespace dravik {

class TChgValForm;
class TClassTreeModel;
class TFormName;
struct TEditResult;
enum class TMergeForm : int;
class TTypeTreeModel;
struct TPixelBuffer;
class TWaveBox;
class TStringsTableModel;

// Handlers of the menu items that the animation and dummy code build at run time (add a track,
// delete a track, attach a mesh); bound to the main window at start-up.
using TMenuEvent = std::function<void(QObject* sender)>;
extern TMenuEvent AddElementEvent, DelElementEvent, XMeshEvent;

// The pages of PageControl1.
enum TPage : int { kPage3D = 0, kPageImage = 1, kPageHex = 2, kPageAudio = 3, kPageLanguage = 4 };

// The nine filters of the open dialog, in their order (the index chooses the edition).
const std::vector<TFileFilter>& OpenDialogFilters();
// The edition a filter (counted from 1) selects; none for the filters that keep the choice.
std::optional<Edition> FilterEdition(int filterIndex);
// The page a node's image index brings to the front; none when the page stays.
std::optional<int> PageForImage(int imageIndex);
// The camera that frames a scene of these bounds, starting from the camera as it is.
TViewCamera FrameCamera(const TViewCamera& camera, const TBounds& bounds, bool editionQB);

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

  // The start-up sequence. The file named by the first argument after the program opens once
  // the event loop runs, so the window is on screen while it loads.
  void FormCreate(const QStringList& arguments);

  // ---- Opening and saving ----
  void OpenDocument(const QString& path);
  void Button1Click();
  void ButSaveZypClick();
  // The files of a drop, in their order.
  void WMDropFiles(const QStringList& files);
  // Makes a proposed file name safe: every "/", ":" and "\" becomes "_".
  static void SanitizeFileName(QString& name);

  // ---- Editions ----
  Edition SelectedEdition() const;
  void SelectEdition(Edition edition);
  QRadioButton* EditionButton(Edition edition) const;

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

  // ---- Node-selection dispatch ----
  void ClassTreeChange(TClassNode* node);
  void ShowHexDump(const TContainer& container);

  // ---- The Image View page (FormZypImage.cpp) ----
  void ExportImageClick();
  void ImportImageClick();
  // Centres the image in the scroll box; a larger image starts at the box's top-left corner.
  void ScrollBox1Resize();
  void ShowUVClick(bool ticked);
  // Shows an image in the image control, its alpha over the checkerboard.
  void PreviewImage(const TContainer& image);
  TClassNode* SelectedNode() const;
  TClassTreeModel* ClassModel() const { return classModel_; }
  TTypeTreeModel* TypeModel() const { return typeModel_; }
  TStringsTableModel* StringsModel() const { return stringsModel_; }

  // ---- Value editing: the value editor, the hex view, the string table, language files ----
  void Changevalue1Click();
  // Rebuilds every class-tree node of a container whose body changed, in place, so that no node
  // keeps a handle into the old body; the rest of the tree stays as it is.
  void RebuildSubtreeInPlace(TContainer* container);
  // The value editor of the run (the one the main routine made, else the window's own).
  TChgValForm* ValueForm();
  // The container whose bytes the hex view shows, while it is still in the document.
  TContainer* HexContainer() const;
  void HexEditKeyDown(QKeyEvent* event);
  bool HexEditKeyPress(QKeyEvent* event);  // true when the key is not taken
  void HexEditContextPopup();
  void WriteHex1Click();
  void SaveAsBinClick();
  void StringsMenuPopup();
  void StringSTClick();
  void EditSTClick();
  void AddNewSTClick();
  void StringsTableSetEditText();
  void StringsTableSelectCell();
  void OpenLangClick();
  void LangStringsSelectCell(int column, int row);

  // ---- Structure-editing commands of the class tree's menu (FormZypCommands.cpp) ----
  void PopupMenu1Popup();
  void ExportZypClick();
  void Q3D1Click();
  void ImportZypClick();
  void InsertCntrClick();
  void DeleteCntrClick();
  void InsertinXGraphClick();
  void DeletefromXGraphClick();
  void AddXValue1Click();
  void DeleteXValue1Click();
  void XResourcesClick(int kind);
  void FixXString1Click();
  // The name prompt of the resource commands (the one the main routine made, else the window's).
  TFormName* NamePrompt();

  // ---- UiLinks ----
  void ShowMessage(const std::string& text, const std::string& caption) override;
  void SetProgressMax(int max) override;
  void SetProgressPosition(int position) override;
  void SetTreeProgress(int position) override;
  void SetStatusText(int panel, const std::string& text) override;

  // ---- State ----
  TZyp& Doc() { return *doc_; }
  TClassTree& ClassNodes() { return classTree_; }
  bool FRefreshing = false;
  bool FSoundOk = false;
  QLabel* FStatusPanel0 = nullptr;
  QLabel* FStatusPanel1 = nullptr;
  int SavedCursor = 0;
  int DesktopRight = 0, DesktopBottom = 0;
  QToolButton* CurrentToolButton = nullptr;
  QToolButton* PreviousToolButton = nullptr;
  int SelectedId = 0;
  bool StringsDirty = false;
  bool TreeComplete = false;  // the last class-tree build reached every container
  bool AllLinked = false;     // the last open created every container its header counts
  // The last open read the whole file; a partly loaded document is never saved.
  bool DocumentComplete = false;
  QString DocumentPath;        // the file the document came from
  QString OpenDialogFileName;  // the file last chosen in the open dialog
  TBounds SceneBounds;
  int SoundRate = 0, SoundChannels = 0;
  bool SoundIsMp3 = false;
  QString WavSaveName, Mp3SaveName;  // proposed by the audio page's save dialogs
  // The texture-font rectangles of the open document, which the scene builder fills. The window
  // holds them because the document library sits below the image code; opening a document
  // starts them afresh.
  TUVData UVData;
  bool ShowUVFlag = false;       // "Show UV" is ticked
  bool TreeRebuilding = false;   // the type tree is being rebuilt: its selection is not a choice
  bool ClipComboRefill = true;   // the clip box fills anew (for the animation page to come)
  // The image the Image View page shows (from the scene build or the preview); null when none is
  // or when the document no longer holds it.
  TContainer* CurrentImage() const { return currentImage_.In(doc_->Containers); }
  void SetCurrentImage(TContainer* image) { currentImage_ = TContainerRef(image); }

  // ---- Controls, named as the form names them ----
  // Left column.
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
  // The building-site panel, shown in place of the trees while "QB Build" is down.
  QWidget* BuildPanel = nullptr;
  QLineEdit* BuildName = nullptr;
  QCheckBox* HaveStar = nullptr;
  QComboBox* TypeBox = nullptr;
  QSpinBox* PlayerIdEdit = nullptr;
  QGroupBox* ConnectionsGroup = nullptr;
  std::array<QCheckBox*, 8> ChLinks{};  // ChLink00 to ChLink07
  QWidget* PaintLines = nullptr;
  QPushButton* UpdateBuild = nullptr;
  QPushButton* BuildDelete = nullptr;
  QSplitter* Splitter4 = nullptr;
  // Pages.
  QTabWidget* PageControl1 = nullptr;
  // 3D View.
  QToolBar* ToolBar1 = nullptr;
  QToolButton *ZoomBut = nullptr, *PanBut = nullptr, *RotBut = nullptr, *PerspBut = nullptr;
  QToolButton *DollyBut = nullptr, *CentrBut = nullptr, *SelBut = nullptr, *MoveBut = nullptr;
  QToolButton *RotatBut = nullptr, *ScaleBut = nullptr;
  std::array<QToolButton*, 6> AxisButtons{};  // ToolButton13 to ToolButton18
  QToolButton *DrawBoxes = nullptr, *DrawBones = nullptr, *AnimButton = nullptr;
  QToolButton *EditAnim = nullptr, *RotateBut = nullptr, *ShowDummy = nullptr;
  QToolButton* ShowBuild = nullptr;
  QSplitter* Splitter1 = nullptr;
  QTreeView* TreeView2 = nullptr;
  QWidget* OpenGLBox = nullptr;
  QComboBox* AnimBox = nullptr;
  QLabel* LabelTime = nullptr;
  QPushButton *ImportAnim = nullptr, *ExportAnim = nullptr;
  QPushButton *ExportZyp3D = nullptr, *ImportZyp3D = nullptr;
  QPushButton *Export3DS = nullptr, *Import3DS = nullptr;
  QSplitter* TrackSplitter = nullptr;
  QWidget* TrackPanel1 = nullptr;
  // Image View.
  QScrollArea* ScrollBox1 = nullptr;
  QLabel* ImageT32 = nullptr;
  QPushButton *ExportImage = nullptr, *ImportImage = nullptr;
  QCheckBox* ShowUV = nullptr;
  QLabel *LabImgName = nullptr, *LabImgWidth = nullptr, *LabImgHeight = nullptr;
  QLabel *LabImgMipLevels = nullptr, *LabImgFlags = nullptr, *LabImgFormat = nullptr;
  QLabel *LabImgCompr = nullptr, *LabImgSize = nullptr, *LabImgPalette = nullptr;
  // Hex View.
  QTableView* StringsTable = nullptr;
  QGroupBox* HexGroup = nullptr;
  QPlainTextEdit* HexEdit = nullptr;
  // Audio View.
  QPushButton *OggPlay = nullptr, *OggStop = nullptr;
  QToolButton* OggPause = nullptr;
  QCheckBox* OggLoop = nullptr;
  QLabel *AudName = nullptr, *OggFileName = nullptr, *OggStatus = nullptr;
  QLabel *OggFileSize = nullptr, *OggTime = nullptr, *oggformat = nullptr;
  QLabel *oggrate = nullptr, *oggchan = nullptr, *oggbitrate = nullptr;
  QWidget* Panel18 = nullptr;
  TWaveBox* PB = nullptr;
  QPushButton *FSBOpen = nullptr, *SobOpen = nullptr, *OggSave = nullptr, *Mp3save = nullptr;
  // Language View (its tab stays hidden).
  QPushButton *OpenLang = nullptr, *SaveLang = nullptr;
  QTableWidget* LangStrings = nullptr;
  QTextEdit* LangString = nullptr;
  // The class tree's menu.
  QMenu* PopupMenu1 = nullptr;
  QAction *Expand1 = nullptr, *Collupse1 = nullptr, *Changevalue1 = nullptr;
  QMenu* XInde1 = nullptr;
  QAction *StripSetConv = nullptr, *TriStripConv = nullptr;
  QMenu* XWeightSet1 = nullptr;
  QAction* toXPallette = nullptr;
  QMenu* XColor4ubSet1 = nullptr;
  QAction *FilltoWhite1 = nullptr, *FillToBlack1 = nullptr, *ImportVertexColor1 = nullptr;
  QMenu* AddXResource1 = nullptr;
  std::array<QAction*, 7> ResourceItems{};  // IntResources1 to ColorResources1
  QAction* FixXString1 = nullptr;
  QAction* ExportZyp = nullptr;
  QMenu* Exportzypas1 = nullptr;
  QAction *Q3D1 = nullptr, *ImportZyp = nullptr, *AddXValue1 = nullptr, *DeleteXValue1 = nullptr;
  QAction *InsertCntr = nullptr, *DeleteCntr = nullptr;
  QAction *InsertinXGraph = nullptr, *DeletefromXGraph = nullptr;
  // The other menus.
  QMenu* StringsMenu = nullptr;
  QAction *StringST = nullptr, *EditST = nullptr, *AddNewST = nullptr;
  QMenu* HexMenu = nullptr;
  QAction *HexIndex = nullptr, *HexStr = nullptr, *HexFloat = nullptr;
  QAction *WriteHex1 = nullptr, *SaveAsBin = nullptr;
  QMenu* AnimMenu = nullptr;
  QAction *Copy1 = nullptr, *Paste1 = nullptr;
  QMenu* AnimTreeMenu = nullptr;
  QAction *Add1 = nullptr, *Delete1 = nullptr;
  QMenu* DummyMenu = nullptr;
  QMenu* DummySelect = nullptr;
  QAction* DeleteXMesh1 = nullptr;
  QTimer* Timer1 = nullptr;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // Layout, one builder per area.
  void BuildForm();
  QWidget* BuildLeftColumn();
  QWidget* BuildTopPanel();
  QWidget* BuildSitePanel();
  QWidget* Build3DPage();
  QWidget* BuildImagePage();
  QWidget* BuildHexPage();
  QWidget* BuildAudioPage();
  QWidget* BuildLanguagePage();
  void BuildMenus();
  void ConnectHandlers();
  void ConnectValueEditing();
  void ConnectStructureCommands();
  void ExportCommand(bool forQ3D);
  void MergeCommand(TMergeForm form);
  void DeleteCommand(bool fromGraph);
  void RefreshAndSelectInserted();
  void ShowRefusal(const TEditResult& result, bool documentKept);

  void Message(const QString& text, const QString& caption, TMessageIcon icon);
  void ApplyPendingStrings();
  void RebuildClassTree(TContainer* container);
  void ClearClassTree();
  void ReportUnreached();
  void SelectClassNode(const QModelIndex& index);
  void SetProgressValue(int value);
  void Timer1Timer();
  void TabSheet3Show();
  // Parts of the dispatch.
  void ResetForSelection();
  void DispatchContainer(TClassNode* node, TContainer* container);
  void ShowImageInfo(const TContainer& image);
  void ConnectImagePage();
  // Shows a picture in the image control, which takes its size; an empty picture empties it.
  void ShowPicture(const TPixelBuffer& picture);
  void ClearImageInfo();
  void ShowStreamData(TContainer& container);
  void ShowSampleData(TContainer& container);
  TContainer* FindAnimLibraryOwner(const TClassNode* node) const;

  std::unique_ptr<TZyp> doc_;
  TContainerRef currentImage_;
  TClassTree classTree_;
  TWalkOptions walkOptions_;
  std::unique_ptr<IFormDialogs> dialogs_;
  std::unique_ptr<IPageServices> pages_;
  TClassTreeModel* classModel_ = nullptr;
  TTypeTreeModel* typeModel_ = nullptr;
  TStringsTableModel* stringsModel_ = nullptr;
  int progressShown_ = -1;  // the progress bar's value last painted
  const TContainer* hexShown_ = nullptr;  // the container the hex view shows
  XTypes hexShownType_ = XTypes::XNone;
  TChgValForm* ownValueForm_ = nullptr;
  TFormName* ownNamePrompt_ = nullptr;
  int typeTreeWidth_ = 200;
};

}  // namespace dravik
