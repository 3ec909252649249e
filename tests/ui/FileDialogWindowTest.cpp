// The main screen's own file dialog when zenity is missing: the path field, OK and Cancel by key,
// and the question before a save replaces a file.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/FileDialog.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WaitFor.h"
#include "ui/FileDialogWindow.h"

namespace {

// Drives a file dialog window with no screen: the fixture points PATH at an empty folder so that
// no zenity is found, and gives the window a listener that counts EVENT_CLOSED. A test calls begin
// with a request, feeds keys straight to onKey or polls a helper program, then reads the count
// together with answered and answer. The count runs on when one window is begun more than once, so
// later expectations in a test build on the earlier rounds.
struct ClosedListener : UIControl {
    int closes = 0;
    bool onEvent(UIControl* sender, UIEventCode code, int64_t value) override
    {
        closes += code == EVENT_CLOSED ? 1 : 0;
        return true;
    }
    UIControl* hitTest(int, float, float) override { return nullptr; }
    void draw() override { }
};

class BuiltInFileDialog : public testing::Test {
protected:
    void SetUp() override
    {
        savedPath = std::getenv("PATH");
        // The folder replaces the whole search path, so a script named zenity written into it
        // later is the only one that can be found.
        setenv("PATH", empty.path().c_str(), 1); // no zenity
        unsetenv(TEST_DIALOG_ANSWER_ENV);
        request.save = true;
        request.folder = dir.path() + "/";
        request.defaultName = "oval.lpz";
        request.defaultExtension = "lpz";
    }
    void TearDown() override { setenv("PATH", savedPath.c_str(), 1); }
    void type(const std::string& text)
    {
        for (char c : text)
            window.onKey(KeyCode(c));
    }

    testing_support::TempDir dir, empty;
    std::string savedPath;
    FileDialogRequest request;
    ClosedListener listener;
    FileDialog dialog;
    // Declared after listener and dialog because it is built from both; members are destroyed in
    // reverse order, so the two outlive the window.
    FileDialogWindow window {&listener, dialog};
};

TEST_F(BuiltInFileDialog, TypedPathIsCompletedAndEnterAnswers)
{
    window.begin(request);
    ASSERT_TRUE(window.builtIn());
    EXPECT_EQ(window.pathText, dir.path() + "/oval.lpz");
    // Eight backspaces take away oval.lpz and leave the folder with its slash. Typing then gives a
    // path ending in /one, and Enter adds the default extension to make one.lpz.
    for (int i = 0; i < 8; ++i)
        window.onKey(KEY_BACKSPACE);
    type("one");
    window.onKey(KEY_ENTER);
    EXPECT_EQ(listener.closes, 1);
    EXPECT_TRUE(window.answered);
    EXPECT_EQ(window.answer, dir.path() + "/one.lpz");
}

TEST_F(BuiltInFileDialog, ReplacingAFileAsksAndEscapeCancels)
{
    // The temporary stream closes at the end of this statement, so the file is on disk before
    // begin names it as the default.
    std::ofstream(dir.file("oval.lpz")) << "kept";
    window.begin(request);
    window.onKey(KEY_ENTER);
    EXPECT_EQ(listener.closes, 0) << "the replace question";
    window.onKey(KEY_ESCAPE);
    EXPECT_EQ(listener.closes, 0) << "No goes back to the field";
    // Escape answered only the question, so the first Enter asks again and the second one accepts
    // the replacement.
    window.onKey(KEY_ENTER);
    window.onKey(KEY_ENTER);
    EXPECT_EQ(listener.closes, 1);
    EXPECT_EQ(window.answer, dir.file("oval.lpz"));

    // A second round on the same window must not keep the first answer: after Escape both answered
    // and answer are back to nothing.
    window.begin(request);
    window.onKey(KEY_ESCAPE);
    EXPECT_EQ(listener.closes, 2);
    EXPECT_FALSE(window.answered);
    EXPECT_EQ(window.answer, "");
}

// zenity asked about the name as typed; the ending added to it names a file that exists.
TEST_F(BuiltInFileDialog, AnEndingAddedOntoAnExistingFileIsAskedAbout)
{
    std::ofstream(dir.file("oval.lpz")) << "kept";
    const std::string stub = empty.file("zenity");
    // Typed oval becomes oval.lpz, which exists, so the window asks; fresh becomes fresh.lpz,
    // which does not, so it closes at once.
    const struct {
        const char* typed;
        bool asked;
        const char* answer;
    } cases[] = {{"oval", true, "oval.lpz"}, {"fresh", false, "fresh.lpz"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        std::ofstream(stub) << "#!/bin/sh\necho " << dir.file(c.typed) << "\n";
        ::chmod(stub.c_str(), 0755);
        const int closes = listener.closes;
        window.begin(request);
        // The answer comes from another process, so it is polled for. The wait ends when the
        // window has closed (fresh) or has turned to its built-in face to ask (oval).
        ASSERT_TRUE(testing_support::waitFor(
            [&] {
                window.pollDialog();
                return !window.open || window.builtIn();
            },
            "the stand-in's answer"));
        EXPECT_EQ(window.askingToReplace(), c.asked);
        if (c.asked) {
            EXPECT_EQ(listener.closes, closes);
            window.onKey(KEY_ENTER);
        }
        EXPECT_EQ(listener.closes, closes + 1);
        EXPECT_TRUE(window.answered);
        EXPECT_EQ(window.answer, dir.file(c.answer));
    }
}

// Without zenity a folder request is answered in the path field: only an existing folder.
TEST_F(BuiltInFileDialog, AFolderIsChosenInThePathFieldOnlyWhenItExists)
{
    ::mkdir(dir.file("sub").c_str(), 0755);
    std::ofstream(dir.file("oval.lpz")) << "a file";
    FileDialogRequest folderRequest;
    folderRequest.chooseFolder = true;
    folderRequest.title = "Locate the DataVue files folder...";
    folderRequest.folder = dir.path() + "/";
    window.begin(folderRequest);
    ASSERT_TRUE(window.builtIn());
    EXPECT_EQ(window.pathText, dir.path() + "/");
    // One path does not exist and the other is a plain file; Enter leaves the window open for
    // both, so the same round goes on below.
    for (const char* refused : {"missing", "oval.lpz"}) {
        SCOPED_TRACE(refused);
        window.pathText = dir.file(refused);
        window.onKey(KEY_ENTER);
        EXPECT_EQ(listener.closes, 0);
    }
    // Typing goes on at the end of a path set from outside, and the folder is answered with a
    // slash added.
    window.pathText = dir.file("s");
    type("ub");
    window.onKey(KEY_ENTER);
    EXPECT_EQ(listener.closes, 1);
    EXPECT_TRUE(window.answered);
    EXPECT_EQ(window.answer, dir.file("sub/"));
}

} // namespace
