/* Opens and closes connections to the display as fast as it can: each one a full connection set-up
   and a round trip. Usage: display-clients <count>. Exits 0 when every connection worked, 1 when
   one could not be opened, 2 when one was lost after it opened. Used by
   tests/window/private-display.sh, several at once. */
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

static int connection;

static int lost(Display* display)
{
    (void)display;
    fprintf(stderr, "display-clients: connection %d lost\n", connection);
    _exit(2);
    return 0;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: display-clients <count>\n");
        return 2;
    }
    int count = atoi(argv[1]);
    XSetIOErrorHandler(lost);
    for (connection = 0; connection < count; ++connection) {
        Display* display = XOpenDisplay(NULL);
        if (!display) {
            fprintf(stderr, "display-clients: connection %d could not be opened\n", connection);
            return 1;
        }
        XSync(display, False);
        XCloseDisplay(display);
    }
    return 0;
}
