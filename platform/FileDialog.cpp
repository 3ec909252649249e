/*
 * Runs zenity as a child process whose standard output is a pipe, and turns its exit status and
 * first output line into a state and an answer. start spawns the child and a watcher thread; the
 * watcher sets childEnded_ and wakes the frame loop; poll then drains the pipe, reaps the child
 * and lets finish settle the result. cancel ends a running child from any point, and both start
 * and the destructor go through it. childEnded_ is the one member the two threads share, so the
 * pid, the pipe and the strings need no lock.
 */
#include "platform/FileDialog.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/FrameWake.h"

extern char** environ;

namespace {

// zenity's exit status for Cancel or a closed window; an answer comes with 0.
constexpr int ZENITY_CANCELLED = 1;

// Cuts at the first line break, so the newline after zenity's answer does not become part of the
// path.
std::string firstLine(const std::string& text)
{
    const std::size_t end = text.find_first_of("\r\n");
    return end == std::string::npos ? text : text.substr(0, end);
}

} // namespace

std::vector<std::string> zenityArguments(const FileDialogRequest& request)
{
    std::vector<std::string> args {"--file-selection"};
    if (!request.title.empty())
        args.push_back("--title=" + request.title);
    if (request.chooseFolder)
        args.push_back("--directory");
    if (request.save) {
        args.push_back("--save");
        args.push_back("--confirm-overwrite");
    }
    // Folder and name are joined without a separator, so a folder must already end in '/'.
    if (!request.folder.empty() || !request.defaultName.empty())
        args.push_back("--filename=" + request.folder + request.defaultName);
    for (const FileDialogFilter& filter : request.filters)
        args.push_back("--file-filter=" + filter.name + " | " + filter.pattern);
    return args;
}

std::string completeFileDialogAnswer(const std::string& answer, const FileDialogRequest& request)
{
    if (answer.empty())
        return answer;
    if (request.chooseFolder)
        return answer.back() == '/' ? answer : answer + '/';
    if (answer.back() == '/')
        return answer + request.defaultName;
    // The dot is looked for in the last component alone: "/a.b/c" counts as having no extension.
    const std::size_t slash = answer.find_last_of('/');
    const std::string fileName = slash == std::string::npos ? answer : answer.substr(slash + 1);
    if (request.defaultExtension.empty())
        return answer;
    const std::string ending = "." + request.defaultExtension;
    const bool hasEnding = fileName.size() >= ending.size() &&
                           strcasecmp(fileName.c_str() + fileName.size() - ending.size(), ending.c_str()) == 0;
    // With the default "lpz", "plan" becomes "plan.lpz". "plan.txt" stays as it is unless
    // forceExtension is set, which makes it "plan.txt.lpz"; "PLAN.LPZ" is kept either way because
    // case is ignored.
    if (fileName.find('.') == std::string::npos || (request.forceExtension && !hasEnding))
        return answer + ending;
    return answer;
}

// Destroying a std::thread that is still joinable terminates the program; cancel joins the watcher
// first.
FileDialog::~FileDialog() { cancel(); }

FileDialogState FileDialog::start(const FileDialogRequest& request)
{
    // Also joins the former watcher, which must be done before watcher_ is assigned again below.
    cancel();
    request_ = request;
    output_.clear();
    answer_.clear();
    typedAnswer_.clear();

    if (const char* answerFile = std::getenv(TEST_DIALOG_ANSWER_ENV); answerFile && answerFile[0]) {
        std::string line;
        std::ifstream in(answerFile);
        if (in)
            std::getline(in, line);
        answer_ = completeFileDialogAnswer(firstLine(line), request_);
        state_ = answer_.empty() ? FileDialogState::Cancelled : FileDialogState::Answered;
        return state_;
    }

    int pipeFds[2];
    // Close-on-exec keeps both pipe ends out of the child; the copy that dup2 makes as its
    // standard output lacks the flag and stays open.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        state_ = FileDialogState::Unavailable;
        return state_;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);

    std::vector<std::string> args = zenityArguments(request_);
    std::string program = "zenity";
    // These pointers lead into program and args, so neither string storage may change before the
    // spawn returns.
    std::vector<char*> argv {program.data()};
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    pid_t child = -1;
    const int error = posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (error != 0) {
        ::close(pipeFds[0]);
        state_ = FileDialogState::Unavailable;
        return state_;
    }
    ::fcntl(pipeFds[0], F_SETFL, ::fcntl(pipeFds[0], F_GETFL) | O_NONBLOCK);
    child_ = child;
    outputFd_ = pipeFds[0];
    state_ = FileDialogState::Running;
    // Cleared before the thread starts; cleared later, it could wipe out the report of a child
    // that ended at once.
    childEnded_.store(false);
    // zenity's answer, one path, fits the pipe's buffer: the child never waits for a read, so its
    // end is the one thing to wait for. WNOWAIT leaves the zombie to the UI thread's waitpid, so the
    // pid cannot be reused while the watcher holds it.
    watcher_ = std::thread([this, child] {
        siginfo_t info {};
        while (::waitid(P_PID, id_t(child), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) { }
        // Set before the wake, so the pass it causes already finds the flag.
        childEnded_.store(true);
        wakeFrameLoop();
    });
    return state_;
}

FileDialogState FileDialog::poll()
{
    if (state_ != FileDialogState::Running)
        return state_;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(outputFd_, buffer, sizeof buffer);
        // Stops when nothing is waiting as well as at the end of the output; a later poll appends
        // the rest.
        if (n <= 0)
            break;
        output_.append(buffer, std::size_t(n));
    }
    if (!childEnded_.load())
        return state_;
    // The watcher has nothing left but the wake, so this join is short, and waitpid then finds a
    // child that has already ended.
    joinWatcher();
    int status = 0;
    const pid_t ended = ::waitpid(child_, &status, 0);
    child_ = -1;
    // What the child wrote just before it ended.
    for (;;) {
        const ssize_t n = ::read(outputFd_, buffer, sizeof buffer);
        if (n <= 0)
            break;
        output_.append(buffer, std::size_t(n));
    }
    // A child reaped elsewhere leaves no status: what it wrote is the answer.
    if (ended > 0)
        finish(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    else
        finish(output_.empty() ? ZENITY_CANCELLED : 0);
    return state_;
}

// Closes the pipe and settles the state. Exit status 0 with an empty first line gives no answer
// and ends as Unavailable, as does the -1 that stands for a child ended by a signal.
void FileDialog::finish(int exitStatus)
{
    ::close(outputFd_);
    outputFd_ = -1;
    const std::string line = firstLine(output_);
    if (exitStatus == 0 && !line.empty()) {
        typedAnswer_ = line;
        answer_ = completeFileDialogAnswer(line, request_);
        state_ = FileDialogState::Answered;
    } else if (exitStatus == ZENITY_CANCELLED) {
        state_ = FileDialogState::Cancelled;
    } else {
        // zenity started but could not show a dialog (no display, exec failed: 127, ...).
        state_ = FileDialogState::Unavailable;
    }
}

// If "plan" was typed and became "plan.lpz", this is true when "plan.lpz" exists; an answer that
// completion left alone gives false.
bool FileDialog::completedOntoExistingFile() const
{
    struct stat info { };
    return state_ == FileDialogState::Answered && request_.save && !typedAnswer_.empty() && typedAnswer_ != answer_ &&
           ::stat(answer_.c_str(), &info) == 0;
}

void FileDialog::joinWatcher()
{
    if (watcher_.joinable())
        watcher_.join();
}

// Joins before waitpid, since reaping frees the pid the watcher may still be waiting on. After a
// finished poll both child_ and outputFd_ are -1 and their steps are skipped.
void FileDialog::reap()
{
    joinWatcher();
    if (child_ > 0) {
        int status = 0;
        ::waitpid(child_, &status, 0);
        child_ = -1;
    }
    if (outputFd_ >= 0) {
        ::close(outputFd_);
        outputFd_ = -1;
    }
}

void FileDialog::cancel()
{
    // The signal goes first because reap waits for the child to end, which could otherwise take as
    // long as the user keeps the dialog open.
    if (child_ > 0)
        ::kill(child_, SIGTERM);
    reap();
    // A result already reached is kept: cancelling after Answered changes neither state nor
    // answer.
    if (state_ == FileDialogState::Running)
        state_ = FileDialogState::Cancelled;
}
