#pragma once
// The main screen: the root control of the program and the first input root. It owns the current
// design, the cut calculators, the edit session (ui/EditSession.h: undo ring, tier re-cut),
// the views of the screen, the menu bar with its five menus and the five message dialogs; it
// turns menu picks, shortcuts, the views' expand buttons and the answers of its dialogs into
// commands, switches the view modes, lays the screen out and draws the top bar. It answers for
// what it owns itself (the views' modes, layouts and resets, the mast mode, the list's selection,
// the design view's markers); what lies above the screens (the render panel's layout and reset,
// the tools, browsers, printing and the game) it asks of MainViewParts, once per act, and a render
// of RenderRequestSeam. The document commands (new, open, save, save as, export, print) live in
// MainViewDocument.cpp. UI thread only.
//
// Keys (onKey, every key is taken):
//   the hidden sequence      Home Home Enter Enter Tab Alt Tab Alt q z opens the game
//   Tab                      the next control of the tab order
//   Delete                   deletes the selected tier while the instruction list is shown
//   Ctrl+N/O/T/Z/Y           New, Open, Scale Z, Undo, Redo            } only while the main
//   Escape                   leaves the mast panel's tool mode         } screen is the input root
//   Ctrl+S, Ctrl+Shift+S, Ctrl+P  Save, Save As, Print, also under a dialog
#include <functional>
#include <memory>
#include <string>

#include "core/model/Design.h"
#include "core/model/Mutex.h"
#include "platform/FileDialog.h"
#include "screens/MainViewParts.h"
#include "screens/ScreenViews.h"
#include "ui/EditSession.h"
#include "ui/UIControlCollection.h"

class UIClickRect;
class UIMenu;
class UIMessageDialog;
class FileDialogWindow;
class IndexWheelView;
class InstructionsView;
class DesignView;
class RenderView;
class MastView;
class UICuttingAssistant;
class UINotesEditor;
class UIPreferencesDialog;

enum MenuId : int { MENU_FILE = 0, MENU_EDIT = 1, MENU_VIEW = 2, MENU_TOOLS = 3, MENU_HELP = 4, MENU_COUNT = 5 };

// The id each menu item carries.
enum MenuCommand : int {
    FILE_NEW = 0,
    FILE_OPEN = 1,
    FILE_SAVE = 2,
    FILE_SAVE_AS = 3,
    FILE_EXPORT = 4,
    FILE_PRINT = 5,
    FILE_PRINT_SIZER_CHART = 6,

    EDIT_UNDO = 0,
    EDIT_REDO = 1,
    EDIT_ROTATE_BY_INDEX = 2,
    EDIT_RESIZE_GIRDLE = 3,
    EDIT_FLIP_CROWN_PAVILION = 4,
    EDIT_SCALE_Z = 5,
    EDIT_INFO_COMMENTS = 6,
    EDIT_PREFERENCES = 7,
    EDIT_REVERSE_INDEX_ORDER = 8,
    EDIT_SCALE_XY = 9,
    EDIT_SPLIT_STRETCH = 10,

    VIEW_SHOW_ALL = 0,
    VIEW_SHOW_INSTRUCTIONS = 1,
    VIEW_SHOW_DESIGN = 2,
    VIEW_SHOW_RENDER = 3,
    VIEW_FULLSCREEN = 4,

    // The Tools menu's commands are its rows' numbers (TOOLS_ITEMS, screens/MainView.cpp).
    TOOLS_TILT_PERFORMANCE = 0,
    TOOLS_MANUAL_OPTIMIZER = 1,
    TOOLS_YIELD_CALCULATOR = 2,
    TOOLS_LIGHT_PATH_VIEWER = 3,
    TOOLS_CUTTING_ASSISTANT = 4,

    HELP_USERS_MANUAL = 0,
    HELP_TUTORIALS = 1,
};

// The render panel as the program makes it in its place among the views (the panel's library is
// above the screens): the control the main view owns, the same object as the tools see it
// (ui/RenderPanel.h), and as the read-only `renderView` shows it (null for a panel that is no
// `RenderView`, as a test's).
struct RenderPanelParts {
    std::unique_ptr<UIControl> control;
    RenderPanel* panel = nullptr;
    RenderView* view = nullptr;
};

// Makes the render panel for the main view `listener`, an inset of `design` while that view is
// expanded. An empty factory: a screen without a render panel.
using RenderPanelFactory = std::function<RenderPanelParts(UIControl& listener, const DesignView& design)>;

// Where File > "Open..." goes.
enum OpenSource : int { OPEN_SOURCE_FILE = 0, OPEN_SOURCE_DATAVUE = 1, OPEN_SOURCE_RECENTS = 2 };

// Tests and scripted runs: "1" starts the main view with File > "Open..." going to the DataVue
// browser, "2" to the recents browser (instead of through the design file browser's tabs).
constexpr const char* TEST_OPEN_SOURCE_ENV = "LAPIZOR_TEST_OPEN_SOURCE";

// What a file dialog of the main screen is answering.
enum class FileDialogPurpose { None, Open, SaveAs, Export };

class MainView : public UIControlCollection, private ScreenOwner {
public:
    // Builds everything (stores itself in uiRoot first, creates currentDesign and the
    // calculators, the views in their order, each handed the session and its neighbours, the
    // menus and the message dialogs, then a new design) and lays out. The views' resets and
    // layouts go through MainViewParts: the program installs it after the screen exists and lays
    // the screen out again on the window's first resize. The render panel is made by
    // `makeRenderPanel` between the design view and the mast panel (none when it is empty).
    explicit MainView(const RenderPanelFactory& makeRenderPanel = {});
    // Deletes everything it built; each global pointer it owned becomes null.
    ~MainView() override;
    // Deletes the render panel now (renderView becomes null): at exit, before the skin and the
    // settings go and while the GL context is current, so that it saves its settings and stops
    // the ray-trace engine. Nothing when there is none.
    void deleteRenderPanel();

    // The edit session every view and tool of the screen is handed.
    EditSession& session() { return session_; }
    // The views as they are handed to each other (a field is null while its view does not exist).
    const ScreenViews& views() const { return views_; }

    bool onEvent(UIControl* sender, UIEventCode code, int64_t value = 0) override;
    UIControl* hitTest(int pointer, float x, float y) override;
    bool onKey(KeyCode key) override;
    void draw() override;

    // The whole screen: every view, then the instruction rows for the tools.
    void layout();
    void setViewMode(int mode);
    int viewMode() const { return currentViewMode; }
    // A tool of MainViewParts shown (MainTool): the optimizer and the game cover the design view,
    // whose lap plane stops fading first.
    void showTool(MainTool tool);

    // ---- Document commands (MainViewDocument.cpp) ----
    void newDesign();
    void onNew();
    void onOpen();
    // The next step of Open: the DataVue or recents browser, or a design file.
    void openFromSource();
    void chooseDesignFile();
    // Loads a design file into currentDesign, a stone that reads open mended where a rebuild can
    // (loadDesignRepairingSolid), whichever browser or dialog picked it: the file becomes the
    // document's, the views start again and a render is asked for. Picked by File > "Open..."
    // (its dialog or the design file browser) the file goes to the top of the recents and a
    // failure says "Could not load file" with the file's name and the reason; picked from the recents, the browser re-stamps its own
    // entry and a failure says "Failed to load selected design". A failure leaves the design, its
    // path, its flag, the views and the ring as they were.
    enum class PickedFrom { OpenCommand, Recents };
    bool openDesign(const std::string& path, PickedFrom from = PickedFrom::OpenCommand);
    // The same for a design with no file (a DataVue design, from its browser or the recents):
    // `load` fills the design it is given and says whether it could; a failure says "Failed to
    // load selected design" and leaves everything as it was.
    bool openDesignWithoutFile(const std::function<bool(Design&)>& load);
    void onSave();
    void onSaveAs();
    void onExport();
    void onPrint();
    void resetAfterLoad();
    // After a design was loaded: the index wheel takes its settings, the render panel its material.
    void designLoaded();
    // After a design with no file was loaded (DataVue), so Save asks for one.
    void designLoadedWithoutFile();

    // The message dialogs. An error is also written to standard error ("Error: Could not load file").
    void showError(const char* title, const char* message, const char* secondLine);
    void showNewerVersionWarning();
    // A quit request: the question "You will lose any unsaved changes, continue?" now, or once no
    // dialog that closes by itself (a system file dialog, an export's progress) is open, as one
    // shown over it would be lost when that dialog closes. One question for any number of requests.
    void confirmQuit();
    // Shows the question a request left waiting once nothing holds it back (every frame pass).
    void askPendingQuit();
    bool quitQuestionPending() const { return quitQuestionDue_; }

    UIClickRect* menuTitles[MENU_COUNT] = {};
    UIMenu* menus[MENU_COUNT] = {};
    Mutex lock;
    UIMessageDialog* errorDialog = nullptr;
    // The error dialog's second line when it is made for the message (it points into this).
    std::string errorSecondLine;
    UIMessageDialog* newConfirmDialog = nullptr;
    UIMessageDialog* openConfirmDialog = nullptr;
    UIMessageDialog* quitConfirmDialog = nullptr;
    UIMessageDialog* warningDialog = nullptr;
    int openSource = OPEN_SOURCE_FILE;
    // The list panel beside the design (the instructions view); null until it exists.
    UIControl* listPanel = nullptr;
    // The file dialog being answered and what for; the window shown meanwhile.
    FileDialog fileDialog;
    FileDialogPurpose fileDialogPurpose = FileDialogPurpose::None;
    FileDialogWindow* fileDialogWindow = nullptr;
    // The tool dialogs the main view owns: Tools > "Cutting Assistant", Edit > "Info / Comments...".
    UICuttingAssistant* cuttingAssistant = nullptr;
    UINotesEditor* notesEditor = nullptr;
    // Edit > "Preferences...": built first thing, as it applies the stored theme.
    UIPreferencesDialog* preferencesDialog = nullptr;

private:
    void showAllViewsInsteadOfInstructions() override;
    void showFallingGemGame() override;
    // The views of the screen, in their order: index wheel, instructions, design view, render
    // panel (when the factory makes one), mast panel.
    void createViews(const RenderPanelFactory& makeRenderPanel);
    // The views' layouts in their order (the render panel's through MainViewParts), then the
    // instruction rows rebuilt and the tools told.
    void layoutViews();
    // After a design is replaced: index wheel, instructions, render panel and design view back to
    // their start, then the tools.
    void resetViews();
    // After an undo or redo restored a snapshot: the mast tool, the render, the input root and
    // the cutting assistant hear of it.
    void designRestored();
    void createMenus();
    void createMessageDialogs();
    void deleteOwned();
    void runMenuTitle(UIControl* sender);
    bool handleExpand(UIControl* sender);
    bool handleDialogClosed(UIControl* sender);
    void handleCtrlKey(KeyCode key, bool underDialog);
    void handleEscape();
    void drawTopBar();
    void updateEditMenu();
    void writeRectsForTests();
    // The file dialogs: one request per purpose, its answer handled when it comes.
    void startFileDialog(FileDialogPurpose purpose, const FileDialogRequest& request);
    void onFileDialogAnswer(FileDialogPurpose purpose, const std::string& path);

    int currentViewMode = VIEW_MODE_ALL;
    std::string lastRectsText;
    // A quit request waits for its question (askPendingQuit).
    bool quitQuestionDue_ = false;
    // Declared before the views, which hold references to them: they outlive the views. The record
    // is the one the read-only view globals show (one main screen at a time).
    EditSession session_;
    ScreenViews& views_;
    std::unique_ptr<IndexWheelView> indexWheel_;
    std::unique_ptr<InstructionsView> instructions_;
    std::unique_ptr<DesignView> design_;
    std::unique_ptr<UIControl> render_;
    std::unique_ptr<MastView> mast_;

    friend void handleMenuCommand(int menu, int command);
};

// The main screen; created by createApplicationObjects, deleted at exit. Read only: the screen
// sets it first thing when it is built and clears it when it is deleted. UI thread only.
extern MainView* const& uiRoot;

// Warns that a file is newer than the program (once while the warning is shown).
void showNewerVersionWarning();

// Asks before quitting with unsaved changes (the window's close); "Yes" ends the frame loop.
void confirmQuit();
// The frame loop's turn for a quit question that waits for a dialog to close (each pass).
void askPendingQuit();

// Acts on uiRoot for a menu's pick; -1 or an unknown command does nothing.
void handleMenuCommand(int menu, int command);

// The render panel; null while the main view has none (the other views' pointers are declared
// beside their classes). Read only: for the program's wiring (app/), not for the other screens.
extern RenderView* const& renderView;

// The list's and the design view's animated change to the expanded or the normal rectangle, as
// the view modes start them (InstructionsView::startLayoutTransition,
// DesignView::startLayoutTransition); nothing without a main view.
void setInstructionsViewLayout(bool expanded);
void setDesignViewLayout(bool expand);

// Read once when the main view is built: "Print Sizer Chart..." (ENABLE_SIZER_CHART) and
// "Split & Stretch X-Y" (ENABLE_SPLIT_STRETCH).
extern bool sizerChartEnabled;
extern bool splitStretchEnabled;
