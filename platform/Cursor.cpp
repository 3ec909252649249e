/*
 * Sets the arrow cursor and ends mouse capture through SDL.
 */
#include "platform/Cursor.h"

#include <SDL.h>

void setArrowCursor()
{
    static SDL_Cursor* arrow = nullptr;
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    // Created at first use and kept for later calls; a failed creation is tried again.
    if (!arrow)
        arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    if (arrow)
        SDL_SetCursor(arrow);
}

void releaseMouseCapture()
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_CaptureMouse(SDL_FALSE);
}
