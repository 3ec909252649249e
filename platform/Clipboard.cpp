/*
 * Moves text to and from SDL's clipboard, and does nothing while the video subsystem is down.
 */
#include "platform/Clipboard.h"

#include <SDL.h>

#include <string>

namespace {

std::string clipboardCopy;

} // namespace

void setClipboardText(const char* text)
{
    if (text && SDL_WasInit(SDL_INIT_VIDEO))
        SDL_SetClipboardText(text);
}

const char* getClipboardText()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_HasClipboardText())
        return nullptr;
    char* text = SDL_GetClipboardText();
    if (!text)
        return nullptr;
    // Copied before SDL's buffer is freed, so the caller has nothing to release.
    clipboardCopy = text;
    SDL_free(text);
    return clipboardCopy.c_str();
}
