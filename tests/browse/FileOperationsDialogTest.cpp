// The file operations dialog at u = 1 (1024 x 768 client, canvas 800 x 600) over private
// folders: its layout and drag, which rows a target enables, the flash, and each operation driven
// through its rows, the text entry and the delete latch, with the files checked on disk.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "browse/UIFileOperationsDialog.h"
#include "platform/Trash.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/WidgetTestSupport.h"
#include "ui/ResourceFile.h"
#include "ui/TestRects.h"
#include "ui/UIClickRect.h"
#include "ui/UIImageSelector.h"
#include "ui/UILatch.h"
#include "ui/UIMessageDialog.h"
#include "ui/UISkin.h"
#include "ui/UISoftKB.h"
#include "ui/WidgetDrawing.h"

namespace fs = std::filesystem;
using namespace testing_support;
using namespace widget_test;

namespace {

using Row = UIFileOperationsDialog::Row;

// Each test gets a fresh dialog that reports to the listener, a soft keyboard and two temporary
// folders. The helpers form one path: showFor names a target and shows the dialog, tap presses a
// row, typeName or answerDelete answers what that row opened, and framesUntilClosed runs out the
// flash. The tests then compare resultCode with the disk.
class FileOperationsDialogTest : public WidgetTest {
protected:
    void SetUp() override
    {
        // A skip in the base leaves only the base's SetUp, so the flag has to be asked here before
        // anything is built on the widget world.
        WidgetTest::SetUp();
        if (IsSkipped())
            return;
        // The setting is global to the process, so its old value is kept for TearDown to put back.
        savedVirtualKeyboards = useVirtualKeyboards;
        useVirtualKeyboards = 1; // typed keys go to the keyboard's own text
        softKeyboard = new UISoftKB();
        dialog = std::make_unique<UIFileOperationsDialog>(&listener);
        folder = designs.path() + "/";
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown after a skipped SetUp too. Nothing was saved or made then, and
        // going on would write the default 0 into the global setting.
        if (IsSkipped())
            return;
        // The reverse of SetUp: first the dialog, then the keyboard made before it, and the widget
        // world last.
        dialog.reset();
        delete softKeyboard;
        softKeyboard = nullptr;
        useVirtualKeyboards = savedVirtualKeyboards;
        WidgetTest::TearDown();
    }

    // The name is joined to the member folder, so a test that works elsewhere points folder there
    // first. The target is set before the showing.
    void showFor(const std::string& name, bool isFolder)
    {
        dialog->setTarget(folder, name, isFolder);
        dialog->show();
        dialog->draw();
    }
    // Reads the row's rectangle at the moment of the tap, so the click lands on the row wherever
    // the dialog stands.
    void tap(Row row)
    {
        const UIRect& r = dialog->rows[row]->rect;
        click(r.cx, r.cy);
    }
    // Types into the open text entry and presses Enter (an empty text only presses Enter).
    void typeName(const std::string& text, bool clearFirst = true)
    {
        // A fatal assertion leaves this helper alone; the calling test carries on with its own
        // checks.
        ASSERT_TRUE(softKeyboard->open);
        // 64 is more than the longest name offered in these tests (36 characters), and the surplus
        // presses meet an empty text. With clearFirst false the offered name stays and Enter
        // accepts it.
        if (clearFirst)
            for (int i = 0; i < 64; ++i)
                softKeyboard->onKey(KEY_BACKSPACE);
        // Through unsigned char, because a plain char may be signed: '\xE9' would otherwise arrive
        // as -23 and not as the code 233.
        for (const char c : text)
            softKeyboard->onKey(KeyCode(static_cast<unsigned char>(c)));
        softKeyboard->onKey(KEY_ENTER);
    }
    // Slides the latch home (or closes the question).
    void answerDelete(bool confirm)
    {
        // The Delete row must have been tapped before; without an open question there is nothing
        // to answer.
        ASSERT_TRUE(dialog->confirmDialog->open);
        UIMessageDialog& question = *dialog->confirmDialog;
        // No pointer moves here. The question is handed a change event with the latch or the close
        // button as its sender; the cast gives both branches of the conditional the type
        // UIControl*.
        question.onEvent(confirm ? static_cast<UIControl*>(question.latch) : question.closeButton, EVENT_CHANGED, 0);
    }
    // Frames of 1/8 s until the dialog closes (at most 20).
    int framesUntilClosed()
    {
        // An eighth is exact in binary, so four frames add up to 0.5 s without rounding and the
        // counts in the tests can be compared for equality.
        frameDelta = 0.125f;
        int frames = 0;
        // The bound keeps a dialog that never closes from hanging the run: it returns 20, which is
        // 2.5 s. A dialog that is closed already gives 0.
        while (dialog->open && frames < 20) {
            dialog->draw();
            ++frames;
        }
        // Later draws must let no time pass, or a flash could run on between two steps of a test.
        frameDelta = 0;
        return frames;
    }

    // The delete tests look for the trash below this folder, in .local/share/Trash.
    TempHome home;
    // Most tests work in designs; other is the second folder that pastes go into.
    TempDir designs, other;
    // Ends in a slash, since names are appended to it directly. Tests that paste point it at
    // another folder before they set the target.
    std::string folder;
    std::unique_ptr<UIFileOperationsDialog> dialog;
    int32_t savedVirtualKeyboards = 0;
};

// Edges in the order left, top, right, bottom, in canvas units. The layout is worked out in
// floats, hence the tolerance of a thousandth.
void expectRect(const UIRect& r, float x1, float y1, float x2, float y2)
{
    EXPECT_NEAR(r.x1, x1, 1e-3);
    EXPECT_NEAR(r.y1, y1, 1e-3);
    EXPECT_NEAR(r.x2, x2, 1e-3);
    EXPECT_NEAR(r.y2, y2, 1e-3);
}

// The window is 240 wide and 320 high: a title band of 80 and six rows of 40. Centred on 800 x 600
// it starts at (800 - 240) / 2 = 280 and (600 - 320) / 2 = 140.
TEST_F(FileOperationsDialogTest, LayoutAtUiScaleOneCentredOnTheCanvas)
{
    showFor("oval.gem", false);
    expectRect(dialog->frame.window, 280, 140, 520, 460);
    expectRect(dialog->frame.titleBar, 280, 140, 520, 220);
    for (int k = 0; k < UIFileOperationsDialog::ROW_COUNT; ++k) {
        SCOPED_TRACE(k);
        // Rows follow the band without gaps: row 0 is 220 to 260 and row 5 is 420 to 460, which is
        // the window's lower edge.
        expectRect(dialog->rows[k]->rect, 280, 220 + 40 * k, 520, 260 + 40 * k);
        EXPECT_FALSE(dialog->rows[k]->longPressEnabled);
    }
    // The centre lies 21 in from the right edge (520) and 21 below the top (140). At a width of 34
    // that leaves a margin of 4.
    EXPECT_NEAR(dialog->closeButton->cx, 499, 1e-3);
    EXPECT_NEAR(dialog->closeButton->cy, 161, 1e-3);
    EXPECT_NEAR(2 * dialog->closeButton->halfWidth, 34, 1e-3);
    // The close button, six rows and one more child at index 1, which is not checked here. The
    // rows start at index 2.
    EXPECT_EQ(dialog->children.size(), 8u);
    EXPECT_EQ(dialog->children[0], dialog->closeButton);
    EXPECT_EQ(dialog->children[2], dialog->rows[0]);
}

TEST_F(FileOperationsDialogTest, TheTitleBandDragsAndTheCanvasHoldsTheDialog)
{
    showFor("oval.gem", false);
    EXPECT_EQ(inputManager->inputRoot, dialog.get());
    // A point in the band belongs to the dialog itself and so can start a drag; ten units left of
    // the window belongs to nothing.
    EXPECT_EQ(dialog->hitTest(0, 300, 145), dialog.get());
    EXPECT_EQ(dialog->hitTest(0, 270, 145), nullptr);
    // The window moves by the pointer's way since the press: from (300, 150) to (250, 170) is -50
    // and +20, so the corner goes from (280, 140) to (230, 160).
    press(300, 150);
    move(250, 170);
    dialog->draw();
    expectRect(dialog->frame.window, 230, 160, 470, 480);
    move(-200, 170); // past the left edge while dragging
    dialog->draw();
    // Counted from the press the pointer has gone -500, and 280 - 500 = -220. While the button is
    // held the window may leave the canvas.
    EXPECT_NEAR(dialog->frame.window.x1, -220, 1e-3);
    release(-200, 170);
    dialog->draw();
    // After the release the window is pushed back by the least that fits: the left edge goes to 0,
    // while the height reached by the drag, 160, stays.
    expectRect(dialog->frame.window, 0, 160, 240, 480);
    dialog->close();
    dialog->show();
    dialog->draw();
    EXPECT_NEAR(dialog->frame.window.x1, 0, 1e-3) << "the place stays between showings";
}

// Creating a folder is offered for every case here. Renaming and deleting need a target, cutting
// and copying need that target to be a file, and pasting needs a held path. A folder target with a
// path held is not among the cases.
TEST_F(FileOperationsDialogTest, RowsEnabledForTheTarget)
{
    writeFileBytes(designs.file("oval.gem"), "x");
    fs::create_directory(designs.file("sub"));
    const struct {
        const char* what;
        const char* name; // null: the folder itself
        bool isFolder;
        bool held;
        // In the order of the rows from the top: create folder, rename, cut, copy, paste, delete.
        bool enabled[UIFileOperationsDialog::ROW_COUNT];
    } cases[] = {{"file", "oval.gem", false, false, {true, true, true, true, false, true}},
                 {"file, path held", "oval.gem", false, true, {true, true, true, true, true, true}},
                 {"folder", "sub", true, false, {true, true, false, false, false, true}},
                 {"empty space", nullptr, false, false, {true, false, false, false, false, false}},
                 {"empty space, path held", nullptr, false, true, {true, false, false, false, true, false}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set ahead of the target, because the rows are checked right after the target is set,
        // with no showing or draw between.
        dialog->clipboardPath = c.held ? designs.file("oval.gem") : "";
        if (c.name)
            dialog->setTarget(folder, c.name, c.isFolder);
        else
            dialog->setFolderTarget(folder);
        for (int k = 0; k < UIFileOperationsDialog::ROW_COUNT; ++k)
            EXPECT_EQ(dialog->rows[k]->enabled != 0, c.enabled[k]) << k;
    }
    // The last case is the folder itself, so no size is left over from the files and folders
    // targeted before it.
    EXPECT_EQ(dialog->sizeText, "");
}

// The texts themselves are the file operations' (tests/platform/FileOperationsTest.cpp): here,
// that the dialog asks for its own target, file or folder.
TEST_F(FileOperationsDialogTest, TheSizeTextIsTheTargets)
{
    // 1025 bytes are just over 1 Kb, and the text still says 1: the size is not rounded up to the
    // next whole unit.
    writeFileBytes(designs.file("1025"), std::string(1025, 'x'));
    fs::create_directory(designs.file("sub"));
    const struct {
        const char* name;
        bool isFolder;
        const char* text;
    } cases[] = {{"1025", false, "1 Kb"}, {"sub", true, "(Folder)"}, {"missing", false, "(Error)"}};
    // A target need not exist: the missing name gives an error text in place of a size.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialog->setTarget(folder, c.name, c.isFolder);
        EXPECT_EQ(dialog->sizeText, c.text);
    }
}

TEST_F(FileOperationsDialogTest, CopyFlashesForHalfASecondThenPasteCopiesIntoAnotherFolder)
{
    const std::string name = std::string(70, 'c') + ".gem"; // held whole
    // One byte over 4096, so a copy that works in blocks of that size has to carry a last block of
    // a single byte.
    writeFileBytes(designs.file(name), std::string(4097, 'q'));
    showFor(name, false);
    // The path is held as soon as the row is tapped, while the dialog stays open for the flash.
    tap(UIFileOperationsDialog::ROW_COPY);
    EXPECT_EQ(dialog->clipboardPath, designs.file(name));
    EXPECT_FALSE(dialog->cutPending);
    EXPECT_EQ(dialog->flashRow, UIFileOperationsDialog::ROW_COPY);
    // Four frames of 0.125 s make the half second. The listener hears of the closing once, and
    // input goes back to the screen below.
    EXPECT_EQ(framesUntilClosed(), 4);
    EXPECT_EQ(listener.count(EVENT_CLOSED), 1);
    EXPECT_EQ(inputManager->inputRoot, &screen);

    folder = other.path() + "/";
    dialog->setFolderTarget(folder);
    dialog->show();
    dialog->draw();
    tap(UIFileOperationsDialog::ROW_PASTE);
    // A second paste would meet the copy just made, so a result that still says done shows that
    // this tap started nothing.
    tap(UIFileOperationsDialog::ROW_PASTE); // during the flash: nothing more
    EXPECT_EQ(dialog->resultCode, FILE_OPERATION_DONE);
    EXPECT_EQ(readFileBytes(other.file(name)), std::string(4097, 'q'));
    EXPECT_TRUE(fs::exists(designs.file(name)));
    // A paste that worked empties the held path, after a copy as well as after a cut, so the same
    // file is not pasted twice.
    EXPECT_EQ(dialog->clipboardPath, "");
    EXPECT_EQ(framesUntilClosed(), 4);
}

TEST_F(FileOperationsDialogTest, CutAndPasteMoves)
{
    writeFileBytes(designs.file("oval.gem"), "oval");
    showFor("oval.gem", false);
    tap(UIFileOperationsDialog::ROW_CUT);
    // This flag is the difference from the copy above: with it set, the source must be gone once
    // the paste is done.
    EXPECT_TRUE(dialog->cutPending);
    // The flash has to run out and close the dialog before it can be shown again for the second
    // folder.
    framesUntilClosed();
    folder = other.path() + "/";
    dialog->setFolderTarget(folder);
    dialog->show();
    tap(UIFileOperationsDialog::ROW_PASTE);
    EXPECT_EQ(dialog->resultCode, FILE_OPERATION_DONE);
    EXPECT_FALSE(fs::exists(designs.file("oval.gem")));
    EXPECT_EQ(readFileBytes(other.file("oval.gem")), "oval");
}

TEST_F(FileOperationsDialogTest, PasteFailuresGiveTheirCodesAndKeepThePath)
{
    writeFileBytes(designs.file("oval.gem"), "source");
    writeFileBytes(other.file("oval.gem"), "target");
    // Each case breaks a different step: the name in the destination is taken, the source cannot
    // be read, or the destination folder is not there to write into.
    const struct {
        const char* what;
        std::string source, into;
        FileOperationResult code;
    } cases[] = {{"onto a name", designs.file("oval.gem"), other.path() + "/", FILE_OPERATION_NAME_EXISTS},
                 {"vanished source", designs.file("gone.gem"), other.path() + "/", FILE_OPERATION_READ_FAILED},
                 {"vanished folder", designs.file("oval.gem"), other.path() + "/gone/", FILE_OPERATION_WRITE_FAILED}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialog->clipboardPath = c.source;
        // Cut is the stricter case: a paste that removed its source before the copy was complete
        // would lose the file.
        dialog->cutPending = true;
        folder = c.into;
        dialog->setFolderTarget(folder);
        dialog->show();
        tap(UIFileOperationsDialog::ROW_PASTE);
        EXPECT_EQ(dialog->resultCode, c.code);
        // The path stays held after a failure, so the paste can be tried again in another folder.
        EXPECT_EQ(dialog->clipboardPath, c.source);
        EXPECT_EQ(readFileBytes(designs.file("oval.gem")), "source");
        EXPECT_EQ(readFileBytes(other.file("oval.gem")), "target");
        // Closes the dialog, if it is still open, so that the next case starts with a showing of
        // its own.
        framesUntilClosed();
    }
}

TEST_F(FileOperationsDialogTest, RenameOffersTheStemAndKeepsTheExtension)
{
    const std::string longName = std::string(36, 'L') + ".gem"; // 40 characters
    writeFileBytes(designs.file("oval.gem"), "oval");
    writeFileBytes(designs.file(longName), "long");
    // Each file holds its own name up to the first '-' or '.', for example "example" in
    // example-v2.asc, so the contents show later which file ended up where.
    for (const char* name : {"example-v2.asc", "pear.ASC", "trill.lpz"})
        writeFileBytes(designs.file(name), std::string(name).substr(0, std::strcspn(name, "-.")));
    // The order matters: the third case renames the round.gem that the first one made. The old
    // extension is added unless the typed name already ends in it, in either case of letters:
    // pear.ASC with "pear-2.asc" typed becomes pear-2.asc, but trill.lpz with "trill.asc" typed
    // becomes trill.asc.lpz.
    const struct {
        std::string name;
        const char* offered;
        const char* typed;
        const char* result;
    } cases[] = {{"oval.gem", "oval", "round", "round.gem"},
                 {longName, nullptr, "kite", "kite.gem"},
                 {"round.gem", "round", "a.b", "a.b.gem"},
                 {"example-v2.asc", "example-v2", "example-v3.asc", "example-v3.asc"}, // typed whole
                 {"pear.ASC", "pear", "pear-2.asc", "pear-2.asc"},
                 {"trill.lpz", "trill", "trill.asc", "trill.asc.lpz"}}; // another extension is a name
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showFor(c.name, false);
        tap(UIFileOperationsDialog::ROW_RENAME);
        EXPECT_STREQ(softKeyboard->prompt, "Rename to");
        // For the long name the whole stem is offered: 40 characters less the 4 of ".gem" are the
        // 36 taken here.
        EXPECT_EQ(softKeyboard->getText(), c.offered ? std::string(c.offered) : c.name.substr(0, 36));
        typeName(c.typed);
        // A rename closes the dialog at once, without the flash that copy and paste show, so no
        // frames are run here.
        EXPECT_FALSE(dialog->open);
        EXPECT_EQ(dialog->resultCode, FILE_OPERATION_DONE);
        EXPECT_FALSE(fs::exists(designs.file(c.name)));
        EXPECT_TRUE(fs::exists(designs.file(c.result)));
    }
    // These bytes went through two renames, from oval.gem to round.gem to a.b.gem.
    EXPECT_EQ(readFileBytes(designs.file("a.b.gem")), "oval");
    EXPECT_EQ(readFileBytes(designs.file("kite.gem")), "long");
    EXPECT_EQ(readFileBytes(designs.file("example-v3.asc")), "example");
}

// A folder has no extension: the ".2" of "v1.2" is part of the offered text, and nothing is added
// to the name typed for it.
TEST_F(FileOperationsDialogTest, AFolderIsOfferedWholeAndOkAloneChangesNothing)
{
    fs::create_directory(designs.file("v1.2"));
    showFor("v1.2", true);
    tap(UIFileOperationsDialog::ROW_RENAME);
    EXPECT_STREQ(softKeyboard->getText(), "v1.2");
    // Presses Enter on the offered name. Renaming something to its own name counts as done and is
    // not refused as taken.
    typeName("", false);
    EXPECT_EQ(dialog->resultCode, FILE_OPERATION_DONE);
    EXPECT_TRUE(fs::is_directory(designs.file("v1.2")));
    showFor("v1.2", true);
    tap(UIFileOperationsDialog::ROW_RENAME);
    typeName("v2.0");
    EXPECT_TRUE(fs::is_directory(designs.file("v2.0")));
    EXPECT_FALSE(fs::exists(designs.file("v1.2")));
}

TEST_F(FileOperationsDialogTest, RenamingOntoATakenOrEscapingNameIsRefused)
{
    writeFileBytes(designs.file("oval.gem"), "oval");
    writeFileBytes(designs.file("round.gem"), "round");
    // The names are judged as typed, before the extension could make them harmless: ".." with
    // ".gem" would be the ordinary name "...gem", and a backslash is a plain character in a Linux
    // name, yet both are refused.
    for (const char* typed : {"round", "../evil", "a/b", "a\\b", ".."}) {
        SCOPED_TRACE(typed);
        showFor("oval.gem", false);
        tap(UIFileOperationsDialog::ROW_RENAME);
        typeName(typed);
        EXPECT_EQ(dialog->resultCode, FILE_OPERATION_RENAME_FAILED);
        EXPECT_EQ(readFileBytes(designs.file("oval.gem")), "oval");
        EXPECT_EQ(readFileBytes(designs.file("round.gem")), "round");
    }
    // Looked for with its extension, since that is what a rename would have added to the typed
    // "../evil".
    EXPECT_FALSE(fs::exists(designs.path() + "/../evil.gem"));
    EXPECT_FALSE(fs::exists(designs.file("a")));
    // The iterator leaves out "." and "..", so 2 means the two files written above and no stray
    // third one under any name.
    EXPECT_EQ(std::distance(fs::directory_iterator(designs.path()), fs::directory_iterator()), 2);
    const FileOperationMessage message = fileOperationMessage(FILE_OPERATION_RENAME_FAILED);
    EXPECT_EQ(message.first, "Could not rename");
    EXPECT_EQ(message.second, "The name is taken or not allowed");
}

TEST_F(FileOperationsDialogTest, CreateFolderMakesOnlyAllowedNewNames)
{
    fs::create_directory(designs.file("taken"));
    // The one good name comes first; the others are a name in use, two that lead through another
    // folder, and the folder itself.
    const struct {
        const char* typed;
        FileOperationResult code;
    } cases[] = {{"Ovals", FILE_OPERATION_DONE},
                 {"taken", FILE_OPERATION_CREATE_FOLDER_FAILED},
                 {"../evil", FILE_OPERATION_CREATE_FOLDER_FAILED},
                 {"a/b", FILE_OPERATION_CREATE_FOLDER_FAILED},
                 {".", FILE_OPERATION_CREATE_FOLDER_FAILED}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        dialog->setFolderTarget(folder);
        dialog->show();
        tap(UIFileOperationsDialog::ROW_CREATE_FOLDER);
        EXPECT_STREQ(softKeyboard->prompt, "New folder name:");
        // The entry takes at most 16 characters for a new folder.
        EXPECT_EQ(softKeyboard->limit, 16);
        typeName(c.typed);
        EXPECT_FALSE(dialog->open);
        EXPECT_EQ(dialog->resultCode, c.code);
    }
    EXPECT_TRUE(fs::is_directory(designs.file("Ovals")));
    // No extension here, unlike the rename above: a folder gets the name just as it was typed.
    EXPECT_FALSE(fs::exists(designs.path() + "/../evil"));
    EXPECT_FALSE(fs::exists(designs.file("a")));
    EXPECT_EQ(fileOperationMessage(FILE_OPERATION_CREATE_FOLDER_FAILED).first, "Could not create folder");

    // Nothing typed: the dialog stays open and nothing is made.
    dialog->show();
    tap(UIFileOperationsDialog::ROW_CREATE_FOLDER);
    softKeyboard->onKey(KEY_ESCAPE);
    EXPECT_TRUE(dialog->open);
    // The last case above ended in a failure, so this also shows that an old result does not
    // outlive a new showing.
    EXPECT_EQ(dialog->resultCode, FILE_OPERATION_DONE);
}

TEST_F(FileOperationsDialogTest, TypedNamesAreWrittenAsUtf8AndShownAsFontCodes)
{
    dialog->setFolderTarget(folder);
    dialog->show();
    tap(UIFileOperationsDialog::ROW_CREATE_FOLDER);
    // Code 233 is 3 * 64 + 41, which in UTF-8 gives the two bytes 0xC0 + 3 = C3 and 0x80 + 41 =
    // A9. The folder on disk carries those, and the text offered for renaming turns them back into
    // the one code.
    typeName("caf\xE9"); // the font's code 233
    EXPECT_TRUE(fs::is_directory(designs.file("caf\xC3\xA9")));
    showFor("caf\xC3\xA9", true);
    tap(UIFileOperationsDialog::ROW_RENAME);
    EXPECT_STREQ(softKeyboard->getText(), "caf\xE9");
}

TEST_F(FileOperationsDialogTest, DeleteAsksThenTrashesAFileWithItsInfo)
{
    const std::string name = "%s%n%d.gem"; // a name is never a format
    writeFileBytes(designs.file(name), "oval");
    showFor(name, false);
    tap(UIFileOperationsDialog::ROW_DELETE);
    ASSERT_TRUE(dialog->confirmDialog->open);
    EXPECT_EQ(dialog->confirmDialog->kind, MESSAGE_DIALOG_LATCH);
    EXPECT_STREQ(dialog->confirmDialog->title, "Confirmation required");
    EXPECT_STREQ(dialog->confirmDialog->message, "Really delete: %s%n%d.gem?");
    EXPECT_STREQ(dialog->confirmDialog->secondLine, "The file goes to the trash");
    // Until the question is answered the file stays where it is; the answer moves it and closes
    // both the question and the dialog.
    answerDelete(true);
    EXPECT_FALSE(dialog->open);
    EXPECT_EQ(listener.count(EVENT_CLOSED), 1);
    EXPECT_EQ(dialog->resultCode, FILE_OPERATION_DONE);
    EXPECT_FALSE(fs::exists(designs.file(name)));
    const std::string trash = home.path() + "/.local/share/Trash";
    EXPECT_EQ(readFileBytes(trash + "/files/" + name), "oval");
    const std::string info = readFileBytes(trash + "/info/" + name + ".trashinfo");
    // The newlines around it make the search match the whole line. The path is percent-encoded
    // there, so the '%' signs of the name are written in encoded form.
    EXPECT_NE(info.find("\nPath=" + percentEncodePath(designs.file(name)) + "\n"), std::string::npos) << info;
}

TEST_F(FileOperationsDialogTest, DeleteNeverRemovesMoreThanItMay)
{
    writeFileBytes(designs.file("oval.gem"), "oval");
    // The inner folder is itself empty, but it is enough to make its parent a folder that may not
    // be removed.
    fs::create_directories(designs.file("full/inner"));
    fs::create_directory(designs.file("empty"));

    showFor("full", true);
    tap(UIFileOperationsDialog::ROW_DELETE);
    EXPECT_STREQ(dialog->confirmDialog->secondLine, "Only an empty folder is removed");
    answerDelete(true);
    EXPECT_EQ(dialog->resultCode, FILE_OPERATION_DELETE_FOLDER_FAILED);
    EXPECT_TRUE(fs::is_directory(designs.file("full/inner")));

    showFor("empty", true);
    tap(UIFileOperationsDialog::ROW_DELETE);
    answerDelete(true);
    EXPECT_EQ(dialog->resultCode, FILE_OPERATION_DONE);
    EXPECT_FALSE(fs::exists(designs.file("empty")));

    showFor("oval.gem", false);
    tap(UIFileOperationsDialog::ROW_DELETE);
    // Closing the question also closes the dialog behind it, and the file is left alone.
    answerDelete(false);
    EXPECT_FALSE(dialog->open);
    EXPECT_EQ(readFileBytes(designs.file("oval.gem")), "oval");

    // A trash that cannot be made refuses the file, which stays.
    const std::string data = home.path() + "/data";
    fs::create_directory(data);
    writeFileBytes(data + "/Trash", "a file, not a folder");
    // The trash is now looked for at data/Trash, where a plain file of that name stands in the way
    // of making the folder. The delete must then fail and not remove the file outright.
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    showFor("oval.gem", false);
    tap(UIFileOperationsDialog::ROW_DELETE);
    answerDelete(true);
    EXPECT_EQ(dialog->resultCode, FILE_OPERATION_DELETE_FILE_FAILED);
    EXPECT_EQ(readFileBytes(designs.file("oval.gem")), "oval");
    const FileOperationMessage message = fileOperationMessage(FILE_OPERATION_DELETE_FILE_FAILED);
    EXPECT_EQ(message.first, "Could not move the file to the trash");
    EXPECT_EQ(message.second, "Its folder may be write-protected");
}

// Needs no dialog, for a message depends on the code alone. The codes for a failed rename, folder
// creation and file delete are checked in the tests above, beside the operations that give them.
TEST(FileOperationMessages, MessagesOfEveryResult)
{
    const struct {
        FileOperationResult code;
        const char* first;
        const char* second;
    } cases[] = {
        {FILE_OPERATION_DONE, "", ""},
        {FILE_OPERATION_DELETE_FOLDER_FAILED, "Error deleting folder", "Folders must be empty to delete"},
        {FILE_OPERATION_WRITE_FAILED, "Error writing to destination", "Is storage full?"},
        {FILE_OPERATION_READ_FAILED, "Error reading from source file", ""},
        {FILE_OPERATION_NAME_EXISTS, "Could not paste", "A file with that name already exists in destination folder"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(fileOperationMessage(c.code).first, c.first);
        EXPECT_EQ(fileOperationMessage(c.code).second, c.second);
    }
}

TEST_F(FileOperationsDialogTest, TestRectsNameTheEnabledRowsThenTheLatch)
{
    const std::string path = home.path() + "/rects";
    setenv(TEST_RECTS_ENV_NAME, path.c_str(), 1);
    writeFileBytes(designs.file("oval.gem"), "oval");
    showFor("oval.gem", false);
    // Ends the frame that showFor drew, so that the text read below comes from one draw.
    flushTestRects();
    dialog->draw();
    flushTestRects();
    std::string text = lastTestRectsText();
    EXPECT_NE(text.find("280.0 220.0 520.0 260.0 CreateFolder\n"), std::string::npos) << text;
    EXPECT_NE(text.find("280.0 260.0 520.0 300.0 Rename\n"), std::string::npos) << text;
    EXPECT_NE(text.find("280.0 300.0 520.0 340.0 Cut\n"), std::string::npos) << text;
    EXPECT_NE(text.find("280.0 340.0 520.0 380.0 Copy\n"), std::string::npos) << text;
    // Nothing is held, so the paste row is disabled and has no line, although its place from 380
    // to 420 stays empty between its neighbours.
    EXPECT_EQ(text.find(" Paste\n"), std::string::npos) << text;
    EXPECT_NE(text.find("280.0 420.0 520.0 460.0 Delete\n"), std::string::npos) << text;
    EXPECT_NE(text.find("482.0 144.0 516.0 178.0 Close\n"), std::string::npos) << text;
    tap(UIFileOperationsDialog::ROW_DELETE);
    // This frame holds the question alone. The rows behind it must not be named, or a script could
    // aim at a row that takes no input now.
    dialog->confirmDialog->draw();
    flushTestRects();
    text = lastTestRectsText();
    // The variable belongs to the whole process and would otherwise go on into later tests.
    unsetenv(TEST_RECTS_ENV_NAME);
    EXPECT_NE(text.find(" Latch\n"), std::string::npos) << text;
    EXPECT_EQ(text.find(" Rename\n"), std::string::npos) << text;
}

// ---- The picture, with the skin's atlas and font ----

class FileOperationsPictureTest : public FileOperationsDialogTest {
protected:
    // Puts the generated skin in place of the bare widget world, so that colours can be read back
    // from the drawn pixels.
    void SetUp() override
    {
        FileOperationsDialogTest::SetUp();
        // A failed assertion in the SetUp called above returns from there only, so both ways of
        // ending early are asked for.
        if (IsSkipped() || HasFatalFailure())
            return;
        savedFolder = resourceFolder();
        setResourceFolder(binaryDir() + "/res/drawable/");
        // The widget world's test font makes way for the skin's own; the pointer is cleared so
        // that nothing uses the deleted one.
        delete uiFont;
        uiFont = nullptr;
        uiSkin = new UISkin();
        uiSkin->reloadWhenFlagged();
        // Texture 0 is no texture in OpenGL: the atlas was not loaded, and comparing colours would
        // be pointless.
        ASSERT_NE(uiSkin->controlsTexture, 0u) << "the generated atlas";
    }
    void TearDown() override
    {
        if (IsSkipped())
            return;
        delete uiSkin;
        uiSkin = nullptr;
        delete uiFont; // the skin's; the widget world ends with its own
        uiFont = makeTestFont();
        // Put back before the base ends, as the folder was changed after the base had started.
        setResourceFolder(savedFolder);
        FileOperationsDialogTest::TearDown();
    }
    // Canvas units to client pixels: 1024 / 800 and 768 / 600 are both 1.28. The fraction is cut
    // off, so x = 460 gives 588.8 and reads column 588.
    Rgba8 canvasPixel(float x, float y) const { return gl->pixel(int(x * 1.28f), int(y * 1.28f)); }
    std::string savedFolder;
};

// Palette entries run from 0 to 1 and pixels from 0 to 255. A difference of 3 is allowed for
// rounding in drawing; alpha is not compared.
void expectColour(const Rgba8& p, const RgbaColor& c, const char* what)
{
    EXPECT_NEAR(p.r, c.r * 255, 3) << what;
    EXPECT_NEAR(p.g, c.g * 255, 3) << what;
    EXPECT_NEAR(p.b, c.b * 255, 3) << what;
}

TEST_F(FileOperationsPictureTest, BodyTitleBandAndCaptionsInTheirEntries)
{
    writeFileBytes(designs.file("oval.gem"), std::string(1025, 'x'));
    dialog->setTarget(folder, "oval.gem", false);
    dialog->show();
    gl->setUp2D();
    beginCanvasFrame();
    dialog->draw();
    // Saves the picture for a person to look at, when the variable names a folder; an ordinary run
    // writes nothing.
    if (const char* pictures = std::getenv("LAPIZOR_BROWSE_PICTURES"))
        gl->savePng(std::string(pictures) + "/file-operations.png");
    // The pixels are compared with the entries themselves, which holds only for opaque ones: a
    // translucent entry would be mixed with what lies behind.
    ASSERT_EQ(themePalette[THEME_DIALOG_TITLE_BAR].a, 1.0f);
    ASSERT_EQ(themePalette[THEME_DIALOG_BODY].a, 1.0f);
    expectColour(canvasPixel(460, 200), themePalette[THEME_DIALOG_TITLE_BAR], "title band");
    expectColour(canvasPixel(290, 240), themePalette[THEME_DIALOG_BODY], "row body");
    // One unit above the band's lower edge at 220.
    expectColour(canvasPixel(400, 219), {0, 0, 0, 1}, "the bar above the band's edge");
    // The second row starts at 260, which is 332.8 pixels; half a unit further on reads pixel 333,
    // the first that lies wholly in the row.
    expectColour(canvasPixel(400, 260.5f), {0, 0, 0, 1}, "the line atop a row");

    // The question over the dialog, for looking at.
    click(400, 440);
    // The click above is on the middle of the delete row, 420 to 460. No pixel of the question is
    // checked, only that it opens and draws.
    ASSERT_TRUE(dialog->confirmDialog->open);
    beginCanvasFrame();
    dialog->confirmDialog->draw();
    if (const char* pictures = std::getenv("LAPIZOR_BROWSE_PICTURES"))
        gl->savePng(std::string(pictures) + "/file-operations-delete.png");
}

} // namespace
