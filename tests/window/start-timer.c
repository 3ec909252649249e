/* Times one start of a program on the current X display: from the moment it is spawned to the
   first top-level window mapped (a MapNotify on the root window; with no window manager the map
   is the window's own), and to the first frame, told by the file the program writes at the end
   of its first frame pass (LAPIZOR_TEST_RECTS, which the caller sets to FRAME_FILE), or with
   --frame-line TEXT by the first line of FRAME_FILE that begins with TEXT (the start trace's
   "first-frame", LAPIZOR_START_LOG, platform/StartTrace.h).
   Usage: start-timer [--frame-line TEXT] FRAME_FILE PROGRAM [ARG...]. Prints "mapped_s
   first_frame_s spawn_us" (seconds, to the millisecond; then the spawn on the monotonic clock in
   microseconds, the clock of the start trace's lines), then ends the program with SIGTERM.
   Status 1 when either did not come within 30 s. Used by scripts/start-loop.sh. */
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static double secondsSince(const struct timespec* start)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)(now.tv_sec - start->tv_sec) + (double)(now.tv_nsec - start->tv_nsec) * 1e-9;
}

/* Whether the file holds a line that begins with `text` (a missing file holds none). */
static int holdsLine(const char* path, const char* text)
{
    FILE* file = fopen(path, "r");
    if (!file)
        return 0;
    char line[256];
    int found = 0;
    const size_t length = strlen(text);
    while (!found && fgets(line, sizeof line, file))
        found = strncmp(line, text, length) == 0;
    fclose(file);
    return found;
}

int main(int argc, char** argv)
{
    const char* frameLine = NULL;
    if (argc >= 3 && strcmp(argv[1], "--frame-line") == 0) {
        frameLine = argv[2];
        argv += 2;
        argc -= 2;
    }
    if (argc < 3) {
        fprintf(stderr, "usage: start-timer [--frame-line TEXT] FRAME_FILE PROGRAM [ARG...]\n");
        return 2;
    }
    const char* frameFile = argv[1];
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "start-timer: no display\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    unlink(frameFile);

    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t child;
    if (posix_spawn(&child, argv[2], NULL, NULL, argv + 2, environ) != 0) {
        fprintf(stderr, "start-timer: cannot run %s\n", argv[2]);
        return 1;
    }

    double mapped = -1, framed = -1;
    struct pollfd connection = {ConnectionNumber(display), POLLIN, 0};
    while ((mapped < 0 || framed < 0) && secondsSince(&start) < 30) {
        poll(&connection, 1, 1); /* one millisecond at most: the frame file is looked for between */
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && mapped < 0)
                mapped = secondsSince(&start);
        }
        struct stat info;
        if (framed < 0 && (frameLine ? holdsLine(frameFile, frameLine) : stat(frameFile, &info) == 0))
            framed = secondsSince(&start);
        if (waitpid(child, NULL, WNOHANG) == child) {
            child = 0;
            break;
        }
    }
    printf("%.3f %.3f %lld\n", mapped, framed, (long long)start.tv_sec * 1000000 + start.tv_nsec / 1000);
    if (child > 0) {
        kill(child, SIGTERM);
        waitpid(child, NULL, 0);
    }
    XCloseDisplay(display);
    return mapped >= 0 && framed >= 0 ? 0 : 1;
}
