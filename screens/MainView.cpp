// The main screen: construction, menus and their commands, events, keys, view modes, layout and
// the top bar. The document commands are in MainViewDocument.cpp.
//
// Sections: globals and menus · construction · events · keys · view modes and layout · drawing
#include "screens/MainView.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "core/files/DesignFileSeams.h"
#include "core/geometry/CutCalculator.h"
#include "core/geometry/GeometrySeams.h"
#include "core/settings/ConfigFile.h"
#include "platform/GlWindow.h"
#include "platform/ShellRequests.h"
#include "screens/DesignView.h"
#include "screens/HiddenKeySequence.h"
#include "screens/IndexWheelView.h"
#include "screens/InstructionsView.h"
#include "screens/MainViewParts.h"
#include "screens/MastView.h"
#include "screens/TopBarText.h"
#include "screens/UICuttingAssistant.h"
#include "screens/UINotesEditor.h"
#include "screens/UIPreferencesDialog.h"
#include "ui/BitmapFont.h"
#include "ui/DocumentState.h"
#include "ui/FileDialogWindow.h"
#include "ui/TestRects.h"
#include "ui/Texture.h"
#include "ui/ThemePalette.h"
#include "ui/UIFocusManager.h"
#include "ui/UIImageSelector.h"
#include "ui/UIInputManager.h"
#include "ui/UIMenu.h"
#include "ui/UIMessageDialog.h"
#include "ui/UIMetrics.h"
#include "ui/UISkin.h"

// ---- Globals and menus ----

namespace {

// What the read-only globals below show: the main view writes them as it builds and deletes its
// members, nothing else does. The views' own are the fields of the main view's record, the one
// its views are handed; the screen itself and the panel as a `RenderView` are beside it, as no
// view reaches them.
MainView* screenRoot = nullptr;
ScreenViews screenViews;
RenderView* screenRenderView = nullptr;

} // namespace

// These are references to the pointers above, not copies, so a reader sees a view appear when
// createViews stores it and sees null again once deleteOwned has cleared it. The const keeps other
// code from assigning through them.
MainView* const& uiRoot = screenRoot;
IndexWheelView* const& indexWheelView = screenViews.indexWheel;
InstructionsView* const& instructionsView = screenViews.instructions;
DesignView* const& designView = screenViews.design;
RenderView* const& renderView = screenRenderView;
MastView* const& mastView = screenViews.mast;
// Both flags are read from the settings in the constructor, ahead of createMenus, which leaves out
// the menu entries that depend on them. Changing one later does not add or remove an entry.
bool splitStretchEnabled = false;
bool sizerChartEnabled = false;

namespace {

// The order is that of the MENU_ constants: the same index picks the title here, the click
// rectangle and menu in the main view, and the case in handleMenuCommand.
const char* const MENU_TITLES[MENU_COUNT] = {"File", "Edit", "View", "Tools", "Help"};

// The id travels with the text into the menu, so an entry that is left out does not shift the
// commands of those after it.
struct MenuEntry {
    const char* text;
    int id;
    int onlyWith; // 0 always, 1 with ENABLE_SIZER_CHART, 2 with ENABLE_SPLIT_STRETCH
};

const MenuEntry FILE_ITEMS[] = {{"New", FILE_NEW, 0},
                                {"Open...", FILE_OPEN, 0},
                                {"Save", FILE_SAVE, 0},
                                {"Save As...", FILE_SAVE_AS, 0},
                                {"Export...", FILE_EXPORT, 0},
                                {"Print...", FILE_PRINT, 0},
                                {"Print Sizer Chart...", FILE_PRINT_SIZER_CHART, 1}};
const MenuEntry EDIT_ITEMS[] = {{"Undo", EDIT_UNDO, 0},
                                {"Redo", EDIT_REDO, 0},
                                {"Rotate by index", EDIT_ROTATE_BY_INDEX, 0},
                                {"Reverse Index Order", EDIT_REVERSE_INDEX_ORDER, 0},
                                {"Resize Girdle", EDIT_RESIZE_GIRDLE, 0},
                                {"Flip Crown-Pavilion", EDIT_FLIP_CROWN_PAVILION, 0},
                                {"Scale X-Y", EDIT_SCALE_XY, 0},
                                {"Scale Z (Tangent ratio)", EDIT_SCALE_Z, 0},
                                {"Split & Stretch X-Y", EDIT_SPLIT_STRETCH, 2},
                                {"Info / Comments...", EDIT_INFO_COMMENTS, 0},
                                {"Preferences...", EDIT_PREFERENCES, 0}};
const MenuEntry VIEW_ITEMS[] = {{"All", VIEW_SHOW_ALL, 0},
                                {"Instructions", VIEW_SHOW_INSTRUCTIONS, 0},
                                {"Design", VIEW_SHOW_DESIGN, 0},
                                {"Render", VIEW_SHOW_RENDER, 0},
                                {"Fullscreen", VIEW_FULLSCREEN, 0}};
// The Tools menu in its order. A row names what its item opens: a tool above screens/ (MainTool,
// shown through MainViewParts) or, with none, the main view's own cutting assistant. An item's
// command is its row's number, so that a new tool is one row here.
struct ToolsEntry {
    // The text is the menu caption, while the position in the table becomes the item's id in
    // createMenus and the index in toolsCommand. Moving a row therefore means moving its TOOLS_
    // constant too, which the assertions below enforce.
    const char* text;
    std::optional<MainTool> tool;
};
constexpr ToolsEntry TOOLS_ITEMS[] = {{"Tilt Performance", MainTool::TiltPerformance},
                                      {"Manual Optimizer", MainTool::ManualOptimizer},
                                      {"Size / Yield Calculator", MainTool::YieldCalculator},
                                      {"Light Path Viewer", MainTool::LightPathViewer},
                                      {"Cutting Assistant", std::nullopt}};
// The commands MainView.h names are the rows they name.
static_assert(TOOLS_ITEMS[TOOLS_TILT_PERFORMANCE].tool == MainTool::TiltPerformance);
static_assert(TOOLS_ITEMS[TOOLS_MANUAL_OPTIMIZER].tool == MainTool::ManualOptimizer);
static_assert(TOOLS_ITEMS[TOOLS_YIELD_CALCULATOR].tool == MainTool::YieldCalculator);
static_assert(TOOLS_ITEMS[TOOLS_LIGHT_PATH_VIEWER].tool == MainTool::LightPathViewer);
static_assert(!TOOLS_ITEMS[TOOLS_CUTTING_ASSISTANT].tool);
const MenuEntry HELP_ITEMS[] = {{"User's Manual", HELP_USERS_MANUAL, 0}, {"Tutorials", HELP_TUTORIALS, 0}};

bool settingOn(const char* key) { return appConfig && appConfig->getBool(key, false); }

// The UI scale of the settings (the preferences dialog applies the theme).
void applySettingsScale()
{
    if (!appConfig)
        return;
    // The bounds are exclusive and the comparison also has to pass for a finite number: 1.5 is
    // kept, while 0, 10, a negative value or NaN falls back to 1. Without a configuration uiScale
    // stays as it was.
    const float scale = appConfig->getFloat("UI_SCALE", 1.0f);
    uiScale = std::isfinite(scale) && scale > 0.1f && scale < 10.0f ? scale : 1.0f;
}

// Closes the tools that work on the design while a command changes it: those of the parts, then
// the main view's cutting assistant.
void closeTools()
{
    // May be called while the screen is still being built or torn down, hence the tests for the
    // root and for the assistant.
    mainViewParts().closeTools();
    if (uiRoot && uiRoot->cuttingAssistant)
        uiRoot->cuttingAssistant->close();
}

void scaleZ(MainView& view)
{
    // prepareTangentScale is both the test and the preparation for the mode. When it returns
    // false, the selection and the mast's mode stay as they are and the user gets the message
    // instead.
    if (currentDesign->prepareTangentScale()) {
        view.views().instructions->selectRow(-1);
        view.views().mast->setMode(MAST_MODE_TANGENT_RATIO, true);
    } else {
        view.showError("Cannot perform Tangent Ratio", "Tangent ratio requires continuous girdle", "");
    }
}

// A tool mode of the mast panel holds a preview on the scratch: it is dropped before a one-shot
// edit of the design, so no later APPLY copies a stale scratch.
void leaveMastToolMode(MainView& view)
{
    // In cut mode there is no tool preview to drop, so the function returns without touching the
    // scratch. Otherwise the preview is begun afresh before the mode changes, the same order
    // handleEscape uses for the tangent ratio and girdle modes.
    MastView& mast = *view.views().mast;
    if (mast.mode == MAST_MODE_CUT)
        return;
    currentDesign->beginPreview();
    mast.setMode(MAST_MODE_CUT, false);
}

void flipCrownPavilion(MainView& view)
{
    leaveMastToolMode(view);
    closeTools();
    // The edit is announced to the session before the first change to the design. The inner block
    // then holds the design's lock for the flip alone and gives it up before the new render is
    // requested.
    view.session().beginDesignEdit();
    {
        MutexGuard guard(currentDesign->lock);
        currentDesign->flipUpsideDown();
    }
    seam<RenderRequestSeam>().requestRender();
}

void reverseIndexOrder(MainView& view)
{
    leaveMastToolMode(view);
    view.session().beginDesignEdit();
    {
        MutexGuard guard(currentDesign->lock);
        currentDesign->reverseIndexOrder();
    }
    // The context is taken after the reversal and passed by address. It is a local, so the pointer
    // is valid no longer than this call. The design's lock has been released by then, as the block
    // above has ended.
    const DesignEditContext edit = view.session().editContext();
    currentDesign->previewCuts(true, true, &edit);
}

// Shared by Scale X-Y and Split & Stretch. The scratch is fetched before the mode is set, and its
// return value is not needed here. The row selection goes first, since the list is read-only in
// the tool modes that show a preview.
void enterScratchMode(MainView& view, int mode)
{
    closeTools();
    view.views().instructions->selectRow(-1);
    currentDesign->getScratch();
    view.views().mast->setMode(mode, true);
}

void editCommand(MainView& view, int command)
{
    // Commands that start a tool mode or change the whole design call closeTools first. Undo, Redo
    // and Preferences do not ask for it here, and a number without a case is ignored.
    switch (command) {
    case EDIT_UNDO: view.session().undo(); break;
    case EDIT_REDO: view.session().redo(); break;
    case EDIT_ROTATE_BY_INDEX:
        closeTools();
        currentDesign->getScratch();
        view.views().mast->setMode(MAST_MODE_ROTATE_BY_INDEX, true);
        break;
    case EDIT_RESIZE_GIRDLE:
        closeTools();
        // The tools have already been closed when this test fails, so a refused resize still
        // leaves them closed; the mast's mode is unchanged.
        if (currentDesign->hasContinuousGirdle())
            view.views().mast->setMode(MAST_MODE_RESIZE_GIRDLE, true);
        else
            view.showError("Cannot scale girdle", "Scale operation requires continuous girdle", "");
        break;
    case EDIT_FLIP_CROWN_PAVILION: flipCrownPavilion(view); break;
    case EDIT_SCALE_Z:
        closeTools();
        scaleZ(view);
        break;
    case EDIT_INFO_COMMENTS:
        closeTools();
        if (view.notesEditor)
            view.notesEditor->show();
        break;
    case EDIT_PREFERENCES:
        if (view.preferencesDialog)
            view.preferencesDialog->show();
        break;
    case EDIT_REVERSE_INDEX_ORDER: reverseIndexOrder(view); break;
    case EDIT_SCALE_XY: enterScratchMode(view, MAST_MODE_SCALE_XY); break;
    case EDIT_SPLIT_STRETCH: enterScratchMode(view, MAST_MODE_SPLIT_STRETCH); break;
    default: break;
    }
}

// The tool of the Tools menu's row `command`.
void toolsCommand(MainView& view, int command)
{
    // The command is used as an array index, so it is checked against the table first: with five
    // rows, 0 to 4 pass and 5 is ignored.
    if (command < 0 || command >= int(std::size(TOOLS_ITEMS)))
        return;
    const std::optional<MainTool> tool = TOOLS_ITEMS[command].tool;
    // The cutting assistant closes too, so that it always reopens.
    closeTools();
    // The && matters: prepareTangentScale prepares the design as well as testing it, so it must
    // run for the optimizer alone. An empty tool compares unequal to any MainTool and goes on to
    // the assistant below.
    if (tool == MainTool::ManualOptimizer && !currentDesign->prepareTangentScale()) {
        view.showError("Cannot launch Manual Optimizer", "Tangent ratio operations like Manual Optimizer",
                       "require a continuous girdle");
        return;
    }
    // The row without a tool is the cutting assistant. Returning here also guarantees that the
    // optional holds a value when it is dereferenced in the last line.
    if (!tool) {
        if (view.cuttingAssistant)
            view.cuttingAssistant->show();
        return;
    }
    view.showTool(*tool);
}

} // namespace

// Command numbers have a meaning only together with their menu, since the Tools rows simply count
// from 0. A menu that closes without a choice arrives as -1 and is dropped by the first test, as
// is a command that comes before there is a screen or a design.
void handleMenuCommand(int menu, int command)
{
    if (!uiRoot || !currentDesign || command < 0)
        return;
    MainView& view = *uiRoot;
    switch (menu) {
    case MENU_FILE:
        switch (command) {
        case FILE_NEW: view.onNew(); break;
        case FILE_OPEN: view.onOpen(); break;
        case FILE_SAVE: view.onSave(); break;
        case FILE_SAVE_AS: view.onSaveAs(); break;
        case FILE_EXPORT: view.onExport(); break;
        case FILE_PRINT: view.onPrint(); break;
        case FILE_PRINT_SIZER_CHART: mainViewParts().printSizerChart(); break;
        default: break;
        }
        break;
    case MENU_EDIT: editCommand(view, command); break;
    case MENU_VIEW:
        // The ids up to VIEW_SHOW_RENDER are the view modes themselves and are passed on
        // unconverted. Any further View command needs a larger id, or it would be taken for a mode
        // here and in setViewMode's check marks.
        if (command <= VIEW_SHOW_RENDER)
            view.setViewMode(command);
        else if (command == VIEW_FULLSCREEN)
            maximizeCurrentWindow();
        break;
    case MENU_TOOLS: toolsCommand(view, command); break;
    case MENU_HELP:
        if (command == HELP_USERS_MANUAL)
            shellRequests |= SHELL_OPEN_MANUAL;
        else if (command == HELP_TUTORIALS)
            shellRequests |= SHELL_OPEN_TUTORIALS;
        break;
    default: break;
    }
}

void showNewerVersionWarning()
{
    if (uiRoot)
        uiRoot->showNewerVersionWarning();
}

void confirmQuit()
{
    // Without a screen to ask on, the window stays open rather than lose the changes.
    if (uiRoot)
        uiRoot->confirmQuit();
}

void askPendingQuit()
{
    if (uiRoot)
        uiRoot->askPendingQuit();
}

// ---- Construction ----

MainView::MainView(const RenderPanelFactory& makeRenderPanel)
    : session_(lock, [this] { designRestored(); }), views_(screenViews)
{
    // The order of construction matters. The root pointer comes first so that code called from
    // here can find the screen, and the scale is applied before the first control is made. The
    // initializer list hands session_ the lock before lock.init() runs, so the session's
    // constructor must not take it.
    screenRoot = this;
    lock.init();
    applySettingsScale();
    views_.screen = this;
    preferencesDialog = new UIPreferencesDialog(this, views_);
    sizerChartEnabled = settingOn("ENABLE_SIZER_CHART");
    splitStretchEnabled = settingOn("ENABLE_SPLIT_STRETCH");
    // For tests, the variable chooses where Open looks. The match is exact: "1" and "2" select a
    // source, while an unset variable or other text leaves the default.
    if (const char* source = std::getenv(TEST_OPEN_SOURCE_ENV); source && std::strcmp(source, "1") == 0)
        openSource = OPEN_SOURCE_DATAVUE;
    else if (source && std::strcmp(source, "2") == 0)
        openSource = OPEN_SOURCE_RECENTS;
    // A design made earlier is kept, but this screen takes ownership of it either way: the
    // destructor deletes currentDesign and sets it to null.
    if (!currentDesign)
        currentDesign = new Design();
    if (!basicCutCalculator)
        createCutCalculators();
    // The views must exist before the cutting assistant, which receives a reference to the
    // instructions list, and before layout(), which dereferences them without a test.
    createViews(makeRenderPanel);
    fileDialogWindow = new FileDialogWindow(this, fileDialog);
    createMessageDialogs();
    cuttingAssistant = new UICuttingAssistant(this, session_, *instructions_);
    notesEditor = new UINotesEditor(this, views_);
    createMenus();
    // The modified mark is cleared after newDesign, the same pairing as when the user confirms
    // New, so an untouched start design does not count as changed. The undo ring is released last,
    // once the design and layout are in place.
    newDesign();
    session_.setDesignModified(false);
    layout();
    session_.undoRing.release();
}

void MainView::createViews(const RenderPanelFactory& makeRenderPanel)
{
    // Each view is a child before the menu titles, in the children's order; its global pointer
    // is set once it is built.
    indexWheel_ = std::make_unique<IndexWheelView>(this, session_, views_);
    // The record is filled one view at a time, so a view's constructor finds null for the
    // neighbours built after it. The index wheel sees none of the others at that point, while the
    // mast, built last, finds them set.
    views_.indexWheel = indexWheel_.get();
    addChild(indexWheel_.get());
    // The tab order follows the order of building: the index wheel's fields first, then the design
    // view's. These are borrowed pointers, which is why deleteOwned empties the list.
    for (UIControl* field : indexWheel_->tabFields())
        tabOrder.push_back(field);
    instructions_ = std::make_unique<InstructionsView>(this, session_, views_);
    views_.instructions = instructions_.get();
    addChild(instructions_.get());
    // listPanel is what stands in the list's place, at first the instructions. Code that shows or
    // hides the place uses listPanel; code that means the instructions themselves compares the
    // two, as the Delete key does.
    listPanel = instructions_.get();
    design_ = std::make_unique<DesignView>(this, session_, views_);
    views_.design = design_.get();
    addChild(design_.get());
    for (UIControl* field : design_->tabFields())
        tabOrder.push_back(field);
    // The panel is optional. With an empty factory, or one that returns no control, its pointers
    // stay null and the screen works without it. When present it becomes a child between the
    // design view and the mast.
    if (makeRenderPanel) {
        RenderPanelParts made = makeRenderPanel(*this, *design_);
        if (made.control) {
            render_ = std::move(made.control);
            screenRenderView = made.view;
            views_.renderControl = render_.get();
            views_.render = made.panel;
            addChild(render_.get());
        }
    }
    mast_ = std::make_unique<MastView>(this, session_, views_);
    views_.mast = mast_.get();
    addChild(mast_.get());
}

void MainView::createMenus()
{
    struct Table {
        const MenuEntry* entries;
        std::size_t count;
    };
    const Table tables[MENU_COUNT] = {{FILE_ITEMS, std::size(FILE_ITEMS)},
                                      {EDIT_ITEMS, std::size(EDIT_ITEMS)},
                                      {VIEW_ITEMS, std::size(VIEW_ITEMS)},
                                      {nullptr, 0}, // the Tools rows carry their tools: added below
                                      {HELP_ITEMS, std::size(HELP_ITEMS)}};
    // The titles become children here, but the menus do not: they are opened by showAt, and
    // deleteOwned deletes both by hand.
    for (int m = 0; m < MENU_COUNT; ++m) {
        menuTitles[m] = new UIClickRect(this);
        addChild(menuTitles[m]);
        menus[m] = new UIMenu(this);
        if (menus[m]->closeButton)
            menus[m]->closeButton->visible = 0;
    }
    for (int m = 0; m < MENU_COUNT; ++m) {
        for (std::size_t i = 0; i < tables[m].count; ++i) {
            const MenuEntry& e = tables[m].entries[i];
            // With both settings off, the File menu gets six of its seven entries and Edit ten of
            // its eleven. The Tools table above has a count of 0, so this loop passes over it.
            if ((e.onlyWith == 1 && !sizerChartEnabled) || (e.onlyWith == 2 && !splitStretchEnabled))
                continue;
            menus[m]->addItem(e.text, e.id);
        }
    }
    for (std::size_t i = 0; i < std::size(TOOLS_ITEMS); ++i)
        menus[MENU_TOOLS]->addItem(TOOLS_ITEMS[i].text, int(i));
}

void MainView::createMessageDialogs()
{
    // The dialogs are not children of the screen; they are deleted in deleteOwned. The Yes/No ones
    // report agreement as result 1, which handleDialogClosed tests.
    errorDialog = new UIMessageDialog(this, MESSAGE_DIALOG_OK);
    newConfirmDialog = new UIMessageDialog(this, MESSAGE_DIALOG_YES_NO);
    openConfirmDialog = new UIMessageDialog(this, MESSAGE_DIALOG_YES_NO);
    quitConfirmDialog = new UIMessageDialog(this, MESSAGE_DIALOG_YES_NO);
    warningDialog = new UIMessageDialog(this, MESSAGE_DIALOG_OK);
}

MainView::~MainView()
{
    // The views go while the session, the cut calculators and the design still exist, as they hold
    // references to the session and work on the design. The root pointer is cleared at the very
    // end, and only if it still points to this screen.
    fileDialog.cancel();
    deleteOwned();
    session_.undoRing.release();
    session_.endTierEdit();
    destroyCutCalculators();
    delete currentDesign;
    currentDesign = nullptr;
    lock.destroy();
    if (uiRoot == this)
        screenRoot = nullptr;
}

void MainView::deleteRenderPanel()
{
    if (!render_)
        return;
    // The children list holds a bare pointer to the panel, so it is removed there before the panel
    // is destroyed. With the early return above, a second call does nothing.
    children.erase(std::remove(children.begin(), children.end(), render_.get()), children.end());
    screenRenderView = nullptr;
    views_.render = nullptr;
    views_.renderControl = nullptr;
    render_.reset();
}

void MainView::deleteOwned()
{
    // The entry in views_ is set to null before the view behind it is destroyed, so nothing reads
    // a pointer to a dead view from the record. The mast and the index wheel stay in the children
    // list until it is cleared further down, so no drawing or hit test may run in between.
    deleteRenderPanel();
    views_.mast = nullptr;
    mast_.reset();
    views_.indexWheel = nullptr;
    indexWheel_.reset();
    for (int m = 0; m < MENU_COUNT; ++m) {
        delete menus[m];
        delete menuTitles[m];
        menus[m] = nullptr;
        menuTitles[m] = nullptr;
    }
    children.clear();
    tabOrder.clear();
    views_.instructions = nullptr;
    instructions_.reset();
    listPanel = nullptr;
    views_.design = nullptr;
    design_.reset();
    for (UIMessageDialog** d :
         {&errorDialog, &newConfirmDialog, &openConfirmDialog, &quitConfirmDialog, &warningDialog}) {
        delete *d;
        *d = nullptr;
    }
    delete fileDialogWindow;
    fileDialogWindow = nullptr;
    delete cuttingAssistant;
    cuttingAssistant = nullptr;
    delete notesEditor;
    notesEditor = nullptr;
    delete preferencesDialog;
    preferencesDialog = nullptr;
    views_.screen = nullptr;
}

void MainView::showError(const char* title, const char* message, const char* secondLine)
{
    // Also on standard error, for scripted runs and the log of a session.
    std::fprintf(stderr, "%s: %s%s%s\n", title, message, secondLine && secondLine[0] ? " " : "",
                 secondLine ? secondLine : "");
    errorDialog->title = title;
    errorDialog->message = message;
    // The dialog receives a pointer into errorSecondLine, so the text is kept in a member that
    // outlives this call. Null becomes an empty string, and the next error replaces the text.
    errorSecondLine = secondLine ? secondLine : "";
    errorDialog->secondLine = errorSecondLine.c_str();
    errorDialog->show();
}

// ---- Events ----

bool MainView::onEvent(UIControl* sender, UIEventCode code, int64_t value)
{
    if (code == EVENT_TOGGLE_EXPAND) {
        handleExpand(sender);
        return true;
    }
    for (int m = 0; m < MENU_COUNT; ++m) {
        if (sender == menuTitles[m]) {
            // A title's rectangle starts 8 units left of its text (see drawTopBar), so adding 8
            // lines the menu up with the text, directly under the bar.
            menus[m]->showAt(menuTitles[m]->rect.x1 + 8, menuTitles[m]->rect.y2);
            return true;
        }
        if (sender == menus[m]) {
            const UIMenu& menu = *menus[m];
            // `selected` is a position in the menu, not a command, and is translated through the
            // item's id. With Print Sizer Chart or Split & Stretch left out, the position and the
            // id need not agree. No choice gives -1.
            const bool picked = menu.selected >= 0 && std::size_t(menu.selected) < menu.items.size();
            handleMenuCommand(m, picked ? menu.items[std::size_t(menu.selected)].id : -1);
            return true;
        }
    }
    // A new angle precision: the instruction rows are built again with it.
    if (code == EVENT_CHANGED && sender && sender == preferencesDialog) {
        // layout() ends up in layoutViews, whose rebuild call is what makes the rows again.
        layout();
        return true;
    }
    if (code == EVENT_CLOSED)
        handleDialogClosed(sender);
    return true;
}

bool MainView::handleExpand(UIControl* sender)
{
    // The test for a null sender is needed because a view's pointer can be null too, and two nulls
    // would count as a match. The button toggles: an expanded list goes back to all views,
    // otherwise it takes the whole mode.
    if (sender && sender == instructions_.get()) {
        setViewMode(instructions_->expanded ? VIEW_MODE_ALL : VIEW_MODE_INSTRUCTIONS);
        return true;
    }
    if (sender && sender == design_.get()) {
        setViewMode(design_->expanded ? VIEW_MODE_ALL : VIEW_MODE_DESIGN);
        return true;
    }
    // Other senders are offered to the parts, which answer with the mode to switch to or a
    // negative number when the sender is not theirs.
    const int mode = mainViewParts().expandRequest(sender, currentViewMode);
    if (mode < 0)
        return false;
    setViewMode(mode);
    return true;
}

bool MainView::handleDialogClosed(UIControl* sender)
{
    // A confirm dialog closed with any other result matches no branch and ends in the last one, so
    // declining changes nothing.
    if (sender == newConfirmDialog && newConfirmDialog->result == 1) {
        newDesign();
        session_.setDesignModified(false);
    } else if (sender == openConfirmDialog && openConfirmDialog->result == 1) {
        openFromSource();
    } else if (sender == quitConfirmDialog && quitConfirmDialog->result == 1) {
        quitRequested = 1;
    } else if (sender == fileDialogWindow) {
        // The purpose is copied and reset before the answer is handled, so a further file dialog
        // opened by the handler keeps the purpose it sets. A dialog closed without an answer
        // clears it as well.
        const FileDialogPurpose purpose = fileDialogPurpose;
        fileDialogPurpose = FileDialogPurpose::None;
        if (fileDialogWindow->answered)
            onFileDialogAnswer(purpose, fileDialogWindow->answer);
    } else {
        return false;
    }
    return true;
}

UIControl* MainView::hitTest(int pointer, float x, float y) { return UIControlCollection::hitTest(pointer, x, y); }

// ---- Keys ----

bool MainView::onKey(KeyCode key)
{
    // The sequence sees each key first and does not consume it, so the key still has its usual
    // effect below.
    if (advanceHiddenKeySequence(key))
        showTool(MainTool::FallingGemGame);
    const bool isRoot = inputManager && inputManager->inputRoot == this;
    if (key == KEY_TAB) {
        if (isRoot)
            focusNext();
    } else if (key == KEY_DELETE) {
        // A tier is deleted only when the main screen has the input and the instructions are what
        // is visible in the list's place; with another panel there, the selected tier would
        // disappear unseen.
        const bool listShown = listPanel ? listPanel->visible != 0 : currentViewMode <= VIEW_MODE_INSTRUCTIONS;
        if (isRoot && listShown && listPanel == instructions_.get())
            instructions_->deleteTier();
    } else if (focusManager && focusManager->isKeyDown(KEY_CTRL)) {
        // Tab and Delete are matched earlier, so they behave the same with Ctrl held. Escape with
        // Ctrl held comes here and finds no case.
        handleCtrlKey(key, !isRoot);
    } else if (key == KEY_ESCAPE && isRoot) {
        handleEscape();
    }
    return true;
}

void MainView::handleCtrlKey(KeyCode key, bool underDialog)
{
    // Save, Save As and Print return from this first switch and so work even under a dialog; the
    // remaining keys pass on to the second one. Shift is asked for before its mark is cleared, as
    // clearing it first would turn Save As into Save.
    switch (key) {
    case 'S':
        focusManager->clearKeyMark('S');
        if (focusManager->isKeyDown(KEY_SHIFT)) {
            focusManager->clearKeyMark(KEY_SHIFT);
            onSaveAs();
        } else {
            onSave();
        }
        return;
    case 'P':
        focusManager->clearKeyMark('P');
        onPrint();
        return;
    default: break;
    }
    // The others change the design or the screen: not while a dialog holds rows of it.
    if (underDialog)
        return;
    switch (key) {
    case 'N': onNew(); break;
    case 'O':
        focusManager->clearKeyMark('O');
        onOpen();
        break;
    case 'T': scaleZ(*this); break;
    case 'Z': session_.undo(); break;
    case 'Y': session_.redo(); break;
    default: break;
    }
}

void MainView::handleEscape()
{
    MastView& mast = *mast_;
    switch (mast.mode) {
    case MAST_MODE_CUT:
        mast.resetTool(false);
        session_.cancelTierRecut();
        break;
    case MAST_MODE_TANGENT_RATIO:
    case MAST_MODE_RESIZE_GIRDLE:
        currentDesign->beginPreview();
        mast.setMode(MAST_MODE_CUT, false);
        break;
    // The rotation is previewed on the scratch, so copying the design over it discards the
    // preview. The copy is made under the design's lock, which is released before the mode
    // changes.
    case MAST_MODE_ROTATE_BY_INDEX: {
        {
            MutexGuard guard(currentDesign->lock);
            currentDesign->getScratch().copyFrom(*currentDesign);
        }
        mast.setMode(MAST_MODE_CUT, false);
        break;
    }
    default: break; // scale X-Y and split & stretch leave by their own CANCEL
    }
}

// ---- View modes and layout ----

void MainView::setViewMode(int mode)
{
    // A mode outside the range is ignored and the current one stays.
    if (mode < VIEW_MODE_ALL || mode > VIEW_MODE_RENDER)
        return;
    currentViewMode = mode;
    // Which views a mode shows and which it expands; the index wheel and the mast are always
    // shown. The render panel: beside the design view, its inset while that view is expanded, or
    // alone in its full layout.
    instructions_->startLayoutTransition(mode == VIEW_MODE_INSTRUCTIONS);
    // Passing false to startLayoutTransition is what returns a view to its normal size, so both
    // views are told on each change, including when they are hidden.
    design_->visible = mode == VIEW_MODE_ALL || mode == VIEW_MODE_DESIGN ? 1 : 0;
    design_->startLayoutTransition(mode == VIEW_MODE_DESIGN);
    // Relies on the order of the modes: all views and instructions come first, and the later ones
    // hide the list.
    if (listPanel)
        listPanel->visible = mode <= VIEW_MODE_INSTRUCTIONS ? 1 : 0;
    mainViewParts().applyViewMode(mode);
    // The marks act as a radio group over the mode items. Fullscreen has a larger id and is left
    // alone.
    for (MenuItem& item : menus[MENU_VIEW]->items)
        if (item.id <= VIEW_SHOW_RENDER)
            item.checked = item.id == mode ? 1 : 0;
}

void MainView::showAllViewsInsteadOfInstructions()
{
    if (currentViewMode == VIEW_MODE_INSTRUCTIONS)
        setViewMode(VIEW_MODE_ALL);
}

void MainView::showFallingGemGame() { showTool(MainTool::FallingGemGame); }

// Starts the list's animation and nothing else: the current view mode, the other views and the
// View menu's marks do not follow. setViewMode is the call that keeps them in step.
void setInstructionsViewLayout(bool expanded)
{
    if (instructionsView)
        instructionsView->startLayoutTransition(expanded);
}

void setDesignViewLayout(bool expand)
{
    if (designView)
        designView->startLayoutTransition(expand);
}

void MainView::showTool(MainTool tool)
{
    // The optimizer and the game cover the design view, which is not drawn meanwhile: a lap plane
    // it was fading out (the keys or slider that led here) would greet the cutter on return.
    if (tool == MainTool::ManualOptimizer || tool == MainTool::FallingGemGame)
        design_->markerFade = 0;
    mainViewParts().showTool(tool);
}

void MainView::layoutViews()
{
    indexWheel_->layout();
    instructions_->layout();
    design_->layout();
    mainViewParts().layoutRenderPanel();
    mast_->layout();
    // The rows are built after the list and the mast have been laid out, because they are made for
    // the list's present shape and the mast's mode.
    instructions_->rebuild();
    mainViewParts().layoutTools();
}

// Restores the views for a fresh design. The mast is not among them, so a caller that needs it
// back in cut mode has to see to that itself.
void MainView::resetViews()
{
    indexWheel_->reset();
    instructions_->reset();
    mainViewParts().resetRenderPanel();
    design_->resetView();
    mainViewParts().resetTools();
}

void MainView::layout()
{
    rect.set(0, 0, CANVAS_WIDTH, virtualHeight);
    // The assistant's rows are replaced after the views, when the instructions list it was given
    // has been rebuilt.
    layoutViews();
    if (cuttingAssistant)
        cuttingAssistant->replaceRows();
}

// ---- Drawing ----

void MainView::updateEditMenu()
{
    // Runs on each draw, so Undo and Redo follow the ring without being told of changes. The other
    // entries keep the state they have.
    for (MenuItem& item : menus[MENU_EDIT]->items) {
        uint8_t enabled = item.enabled;
        if (item.id == EDIT_UNDO)
            enabled = session_.undoRing.canUndo() ? 1 : 0;
        else if (item.id == EDIT_REDO)
            enabled = session_.undoRing.canRedo() ? 1 : 0;
        item.enabled = enabled;
    }
}

void MainView::draw()
{
    if (uiSkin)
        bindTexture(uiSkin->controlsTexture);
    updateEditMenu();
    // The screen's lock is held from here to the end of the function, through the children, the
    // top bar and the test rectangles.
    MutexGuard guard(lock);
    UIControlCollection::draw();
    drawTopBar();
    writeRectsForTests();
}

void MainView::drawTopBar()
{
    const float t = uiTextSize;
    const float y = (uiMenuBarHeight - t) / 2;
    float x = uiMargin + 3;
    const RgbaColor& colour = themePalette[THEME_TEXT];
    if (uiFont)
        uiFont->setTextColor(colour.r, colour.g, colour.b, colour.a);
    for (int m = 0; m < MENU_COUNT; ++m) {
        const float w = uiFont ? uiFont->measureText(MENU_TITLES[m], t) : 0;
        drawText(x, y, t, MENU_TITLES[m], 0);
        // The click areas are set while drawing, so they follow the font and text size. With x =
        // 13, a text 30 wide and t = 16, the area runs from 5 to 51; the next text starts at 59
        // and its area at 51, so neighbours touch without a gap.
        menuTitles[m]->rect.set(x - 8, 0, x + w + t - 8, uiMenuBarHeight);
        x += w + t;
    }
    if (uiFont && currentDesign && currentDesign->name[0]) {
        const char* title = currentDesign->info.title;
        // x now stands after the last menu title, and 700 - x is the width left for the name and
        // title: 420 units if the menus end at 280. A design without a name draws nothing here.
        const std::string text =
            designTitleText(currentDesign->name, title, session_.designModified(),
                            uiFont->measureText(currentDesign->name, t), uiFont->measureText(title, t), 700 - x);
        drawText(CANVAS_WIDTH - 2 * uiMargin, y, t, text.c_str(), 2);
    }
    // The font is shared, so the theme colour set above is undone before other text is drawn.
    if (uiFont)
        uiFont->resetTextColor();
}

void MainView::writeRectsForTests()
{
    if (!testRectsEnabled())
        return;
    // Comes after drawTopBar, which has just set these rectangles. The dialogs below are
    // dereferenced without a test, as they exist from the constructor until deleteOwned.
    for (int m = 0; m < MENU_COUNT; ++m) {
        const UIRect& r = menuTitles[m]->rect;
        addTestRect(r.x1, r.y1, r.x2, r.y2, MENU_TITLES[m]);
    }
    for (UIMessageDialog* d : {errorDialog, newConfirmDialog, openConfirmDialog, quitConfirmDialog, warningDialog})
        addMessageDialogTestRects(*d);
}
