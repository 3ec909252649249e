#pragma once
// The system's file dialog for opening and saving a file: zenity, run as a child process with
// an argument vector. The frame loop needs no frames meanwhile: a watcher thread wakes it
// (wakeFrameLoop) when the child ends, and the pass that wakes polls the answer. When zenity is
// missing or cannot start, the caller shows its own dialog instead.
//
// Tests and scripted runs: when LAPIZOR_TEST_DIALOG_ANSWER names a file, its first line, read
// when a dialog starts, is the answer at once (an empty line or no file is Cancel); no overwrite
// question is asked.
#include <sys/types.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

struct FileDialogFilter {
    std::string name;    // "Lapizor files (*.lpz)"
    std::string pattern; // "*.lpz"
};

struct FileDialogRequest {
    bool save = false;         // save: the name may be new; overwriting asks first
    bool chooseFolder = false; // a folder is chosen, not a file (the answer ends in '/')
    std::string title;
    std::string folder;      // where it opens, ending in '/' (may be empty)
    std::string defaultName; // the file name offered (save), may be empty
    std::vector<FileDialogFilter> filters;
    std::string defaultExtension; // without the dot; added to an answer without one
    bool forceExtension = false;  // an answer not ending in it gains it (native saves)
};

enum class FileDialogState { Idle, Running, Answered, Cancelled, Unavailable };

constexpr const char* TEST_DIALOG_ANSWER_ENV = "LAPIZOR_TEST_DIALOG_ANSWER";

// The arguments after "zenity": --file-selection, --title, --directory for a folder,
// --save --confirm-overwrite for a save, --filename (folder and default name), one --file-filter
// per filter.
std::vector<std::string> zenityArguments(const FileDialogRequest& request);

// An answer as the caller uses it: a chosen folder ends in '/'; a folder (ending in '/') gets the
// default name; a file name
// without an extension (or, with forceExtension, without the default one) gets the default
// extension. "" stays "".
std::string completeFileDialogAnswer(const std::string& answer, const FileDialogRequest& request);

class FileDialog {
public:
    FileDialog() = default;
    ~FileDialog();
    FileDialog(const FileDialog&) = delete;
    FileDialog& operator=(const FileDialog&) = delete;

    // Starts a dialog (ending one still running). Answered or Cancelled at once for a test answer;
    // Unavailable when zenity cannot start; otherwise Running.
    FileDialogState start(const FileDialogRequest& request);
    // Reads what the child wrote and whether it has ended; never waits (the child is reaped once
    // the watcher has seen it end).
    FileDialogState poll();
    // Ends a running dialog as Cancel.
    void cancel();
    FileDialogState state() const { return state_; }
    // The completed answer once Answered.
    const std::string& answer() const { return answer_; }
    // Whether zenity's answer was completed to the name of a file that already exists: zenity
    // asked about the name as typed, so the caller must ask about this one.
    bool completedOntoExistingFile() const;

private:
    void finish(int exitStatus);
    void reap();

    FileDialogRequest request_;
    FileDialogState state_ = FileDialogState::Idle;
    std::string output_;
    std::string answer_;
    std::string typedAnswer_; // zenity's line before completion
    void joinWatcher();

    pid_t child_ = -1;
    int outputFd_ = -1;
    // Waits on the child without reaping it (the UI thread reaps), then wakes the frame loop.
    std::thread watcher_;
    std::atomic<bool> childEnded_ {false};
};
