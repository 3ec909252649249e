/* Presses and releases Ctrl through the XTest extension COUNT times, GAP_MS apart, and prints the
   wall clock in microseconds since 1970 just before each press is sent: one connection for all,
   so that no program start lies between the printed time and the key. The XTest call is declared
   here (the library is there without its development header).
   Usage: key-times COUNT GAP_MS. Used by scripts/idle-cpu.sh. */
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/time.h>
#include <time.h>

extern int XTestFakeKeyEvent(Display* display, unsigned int keycode, int isPress, unsigned long delayMs);

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: key-times COUNT GAP_MS\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "key-times: no display\n");
        return 1;
    }
    const int count = atoi(argv[1]);
    const long gapMs = atol(argv[2]);
    const unsigned int ctrl = XKeysymToKeycode(display, XK_Control_L);
    for (int i = 0; i < count; ++i) {
        struct timeval tv;
        gettimeofday(&tv, NULL);
        printf("%lld\n", (long long)tv.tv_sec * 1000000 + tv.tv_usec);
        fflush(stdout);
        XTestFakeKeyEvent(display, ctrl, 1, 0);
        XTestFakeKeyEvent(display, ctrl, 0, 0);
        XFlush(display);
        struct timespec pause = {gapMs / 1000, (gapMs % 1000) * 1000000};
        nanosleep(&pause, NULL);
    }
    XCloseDisplay(display);
    return 0;
}
