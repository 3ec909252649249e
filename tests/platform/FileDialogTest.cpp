// The file dialog: zenity's argument vector, answers completed as the callers use them, the test
// answer file, and a zenity that is missing or cancels.
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/FileDialog.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WaitFor.h"

namespace {

using testing_support::ScopedEnv;

// The shared request for saving. It has both a default name and a default extension, the two
// things that complete an answer in the tests below.
FileDialogRequest saveRequest()
{
    FileDialogRequest r;
    r.save = true;
    r.title = "Save As";
    r.folder = "/docs/Lapizor/Designs/";
    r.defaultName = "oval.lpz";
    r.filters = {{"Lapizor LPZ (.lpz)", "*.lpz"}};
    r.defaultExtension = "lpz";
    return r;
}

// Polls until the dialog has left the Running state, however it ended. A dialog that failed at the
// start passes at once, and a timeout is reported here before the state is returned.
FileDialogState waitForAnswer(FileDialog& dialog)
{
    EXPECT_TRUE(testing_support::waitFor([&] { return dialog.poll() != FileDialogState::Running; },
                                         "the dialog's program to answer"));
    return dialog.state();
}

// The arguments are compared as a list, with no shell quoting: the blanks, the apostrophe and the
// double quotes in the folder go through unchanged inside one argument. An empty title adds no
// option.
TEST(FileDialog, ZenityGetsOneArgumentPerOptionAndFilter)
{
    FileDialogRequest open;
    open.folder = "/docs/it's \"here\"/";
    open.filters = {{"Lapizor files (*.lpz)", "*.lpz"}, {"GEM files (*.gem)", "*.gem"}};
    EXPECT_EQ(zenityArguments(open), (std::vector<std::string> {"--file-selection", "--filename=/docs/it's \"here\"/",
                                                                "--file-filter=Lapizor files (*.lpz) | *.lpz",
                                                                "--file-filter=GEM files (*.gem) | *.gem"}));
    // When saving, the default name is joined to the folder in --filename, and zenity is told to
    // ask before overwriting.
    EXPECT_EQ(zenityArguments(saveRequest()),
              (std::vector<std::string> {"--file-selection", "--title=Save As", "--save", "--confirm-overwrite",
                                         "--filename=/docs/Lapizor/Designs/oval.lpz",
                                         "--file-filter=Lapizor LPZ (.lpz) | *.lpz"}));
}

// An answer ending in a slash is a folder and gets the default name. A name without an extension
// gets the default one, and another extension is kept. Only the last part of the path counts: the
// point in "dotted.dir" is not an extension. An empty answer means cancelled and stays empty.
TEST(FileDialog, AnswersAreCompletedWithTheDefaultNameAndExtension)
{
    const struct {
        const char* answer;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"/tmp/out/", "/tmp/out/oval.lpz"},
        {"/tmp/one", "/tmp/one.lpz"},
        {"/tmp/one.gem", "/tmp/one.gem"},
        {"/tmp/dotted.dir/one", "/tmp/dotted.dir/one.lpz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(completeFileDialogAnswer(c.answer, saveRequest()), c.expected);
    }
    FileDialogRequest native = saveRequest();
    // When the extension is forced, a different one is no longer accepted: one.gem becomes
    // one.gem.lpz. The comparison ignores case, so .LPZ is left as it is.
    native.forceExtension = true;
    EXPECT_EQ(completeFileDialogAnswer("/tmp/one.gem", native), "/tmp/one.gem.lpz");
    EXPECT_EQ(completeFileDialogAnswer("/tmp/one.LPZ", native), "/tmp/one.LPZ");
}

TEST(FileDialog, AFolderRequestAsksForADirectoryAndAnswersAFolder)
{
    FileDialogRequest request;
    request.chooseFolder = true;
    request.title = "Pick";
    request.folder = "/home/u/";
    // Set to show that a folder request ignores it: the answer gets a closing slash and no ".lpz".
    request.defaultExtension = "lpz";
    EXPECT_EQ(zenityArguments(request),
              (std::vector<std::string> {"--file-selection", "--title=Pick", "--directory", "--filename=/home/u/"}));
    // The slash is added if missing and not doubled if present, so callers can append a file name
    // directly.
    EXPECT_EQ(completeFileDialogAnswer("/home/u/designs", request), "/home/u/designs/");
    EXPECT_EQ(completeFileDialogAnswer("/home/u/designs/", request), "/home/u/designs/");
    EXPECT_EQ(completeFileDialogAnswer("", request), "");
}

// While the variable names a file, start itself returns the final state and no polling is needed.
// The first line of the file is the answer and is completed like any other. An empty line or a
// missing file counts as cancelled.
TEST(FileDialog, TheTestAnswerFileAnswersAtOnce)
{
    testing_support::TempDir dir;
    const std::string answerFile = dir.file("answer");
    ScopedEnv env(TEST_DIALOG_ANSWER_ENV, answerFile.c_str());
    const struct {
        const char* content; // null: no file
        FileDialogState state;
        const char* answer;
    } cases[] = {
        {"/tmp/a/b\nignored\n", FileDialogState::Answered, "/tmp/a/b.lpz"},
        {"/tmp/folder/\n", FileDialogState::Answered, "/tmp/folder/oval.lpz"},
        {"\n", FileDialogState::Cancelled, ""},
        {nullptr, FileDialogState::Cancelled, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content ? c.content : "no file");
        // Removes the file of the case before, or the case without a file would read an old
        // answer.
        std::remove(answerFile.c_str());
        if (c.content)
            std::ofstream(answerFile) << c.content;
        FileDialog dialog;
        EXPECT_EQ(dialog.start(saveRequest()), c.state);
        EXPECT_EQ(dialog.answer(), c.answer);
    }
}

// A zenity stub on PATH that prints its answer (or cancels), and no zenity at all.
TEST(FileDialog, RunsZenityFromPathAndReportsWhenItIsMissing)
{
    // With this variable set the dialog would answer from a file and never run zenity.
    unsetenv(TEST_DIALOG_ANSWER_ENV);
    testing_support::TempDir dir;
    // The exit status decides the outcome: 1 is the user's cancel, while 255 counts as zenity not
    // being usable, just like having none on PATH.
    const struct {
        const char* script; // null: no zenity on PATH
        FileDialogState state;
        const char* answer;
    } cases[] = {
        {"#!/bin/sh\necho /tmp/picked\n", FileDialogState::Answered, "/tmp/picked.lpz"},
        {"#!/bin/sh\nexit 1\n", FileDialogState::Cancelled, ""},
        {"#!/bin/sh\nexit 255\n", FileDialogState::Unavailable, ""},
        {nullptr, FileDialogState::Unavailable, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script ? c.script : "missing");
        const std::string stub = dir.file("zenity");
        std::remove(stub.c_str());
        if (c.script) {
            // The unnamed stream closes the script at the end of this statement. A file still open
            // for writing cannot be executed on Linux.
            std::ofstream(stub) << c.script;
            ::chmod(stub.c_str(), 0755);
        }
        // PATH holds nothing but the temporary folder, so an installed zenity cannot be found. The
        // stubs still run, because they name /bin/sh in full and use only commands built into the
        // shell.
        ScopedEnv path("PATH", dir.path().c_str());
        FileDialog dialog;
        // The result of start is not checked here: the outcome of the program is known only after
        // polling.
        dialog.start(saveRequest());
        EXPECT_EQ(waitForAnswer(dialog), c.state);
        EXPECT_EQ(dialog.answer(), c.answer);
    }
}

} // namespace
