#pragma once
// The mouse cursor.

// Shows the arrow cursor (after a system dialog has changed it).
void setArrowCursor();
