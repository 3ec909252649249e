#pragma once
// The OpenGL 2-D primitives the whole user interface is drawn with: line, rectangle frame,
// textured quad and nine-patch frame, in virtual canvas units (800 wide, y down), colour
// components 0..1; and the saved-matrix record with its restoring scope guard.
//
// Expected state, set once by the shell and kept by every caller: GL_TEXTURE_2D on, vertex and
// texture-coordinate client arrays on, blending on. Each primitive leaves that state as it found
// it; only the current colour and the two array pointers change.
//
// The primitives draw from static arrays: UI thread only (the thread that owns the GL context).
#include <cstdint>

// One line from (x1, y1) to (x2, y2), untextured.
void drawLine2D(float x1, float y1, float x2, float y2, float r, float g, float b, float a);

// The outline of the rectangle (x1, y1)-(x2, y2) as four lines, clockwise from the top-left corner.
void drawRectFrame2D(float x1, float y1, float x2, float y2, float r, float g, float b, float a);

// An axis-aligned quad of the currently bound texture, tinted with (r, g, b, a): the corner
// (x1, y1) shows texture point (s1, t1), (x2, y2) shows (s2, t2). Binds nothing.
void drawTexturedQuad(float x1, float y1, float x2, float y2, float s1, float t1, float s2, float t2, float r, float g,
                      float b, float a);

// A frame stretched over (x1, y1)-(x2, y2) from the atlas rectangle (s1, t1)-(s2, t2) without
// stretching its corners. cornerW and cornerH are atlas pixels; a corner takes cornerW / 512 of the
// texture across and cornerH / 256 down (atlas frames are stored at twice their height), and
// 0.75 * cornerW by 0.75 * cornerH canvas units on screen.
void drawNinePatch(float x1, float y1, float x2, float y2, float s1, float t1, float s2, float t2, float r, float g,
                   float b, float a, float cornerW, float cornerH);

// An OpenGL matrix as saved before a drawing scope changed it.
struct SavedMatrix {
    uint32_t matrix; // GL_MODELVIEW_MATRIX or GL_PROJECTION_MATRIX, as given to glGetFloatv
    float values[16];
};

// Reads the matrix named by `which` (GL_MODELVIEW_MATRIX or GL_PROJECTION_MATRIX).
SavedMatrix saveMatrix(uint32_t which);

// Loads the saved values into the current matrix mode (the saving code keeps the mode unchanged
// between saving and restoring).
void restoreModelviewMatrix(const SavedMatrix& saved);

// Restores a saved matrix when the scope ends, on every path out of it:
//   MatrixRestoreGuard guard(saveMatrix(GL_MODELVIEW_MATRIX));
//   glTranslatef(...);   // ... drawing; any return restores the matrix
class MatrixRestoreGuard {
public:
    explicit MatrixRestoreGuard(const SavedMatrix& saved) : saved_(saved) { }
    ~MatrixRestoreGuard() { restoreModelviewMatrix(saved_); }
    MatrixRestoreGuard(const MatrixRestoreGuard&) = delete;
    MatrixRestoreGuard& operator=(const MatrixRestoreGuard&) = delete;

private:
    SavedMatrix saved_;
};
