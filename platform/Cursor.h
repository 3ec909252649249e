#pragma once
// The mouse cursor.

// Shows the arrow cursor (after a system dialog has changed it).
void setArrowCursor();

// Lets the pointer go before a dialog of another program takes it (SDL_CaptureMouse off).
void releaseMouseCapture();
