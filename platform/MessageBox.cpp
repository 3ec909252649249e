/*
 * Prints the message to standard error, then shows a blocking SDL box unless the run is
 * unattended.
 */
#include "platform/MessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

void showMessageBox(const char* text, const char* caption, MessageBoxIcon icon)
{
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
    const char* unattended = std::getenv(UNATTENDED_ENV);
    // A variable that is set but empty still shows the box.
    if (unattended && unattended[0])
        return;
    const Uint32 flags = icon == MESSAGE_BOX_ERROR ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_WARNING;
    SDL_ShowSimpleMessageBox(flags, caption, text, nullptr);
}
