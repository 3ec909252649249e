/* Times one start of a program on the current X display: from the moment it is spawned to the
   first top-level window mapped (a MapNotify on the root window; with no window manager the map
   is the window's own), and to the first frame, told by the file the program writes at the end
   of its first frame pass (LAPIZOR_TEST_RECTS, which the caller sets to FRAME_FILE).
   Usage: start-timer FRAME_FILE PROGRAM [ARG...]. Prints "mapped_s first_frame_s" (seconds, to
   the millisecond), then ends the program with SIGTERM. Status 1 when either did not come
   within 30 s. Used by scripts/start-loop.sh. */
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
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

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: start-timer FRAME_FILE PROGRAM [ARG...]\n");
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
        if (framed < 0 && stat(frameFile, &info) == 0)
            framed = secondsSince(&start);
        if (waitpid(child, NULL, WNOHANG) == child) {
            child = 0;
            break;
        }
    }
    printf("%.3f %.3f\n", mapped, framed);
    if (child > 0) {
        kill(child, SIGTERM);
        waitpid(child, NULL, 0);
    }
    XCloseDisplay(display);
    return mapped >= 0 && framed >= 0 ? 0 : 1;
}
