#pragma once
// The fixed OpenGL state that the whole 2-D user interface is drawn in, set in this one place:
// by the shell once the context exists, by the test GL context, and again by any drawing that
// changes it for 3-D (`restoreFixed2DState` when it is done). UI thread only.
//
// The state: culling and depth test off; alpha blending (source alpha, one minus source alpha);
// line smoothing on or off and the line width as given; GL_TEXTURE_2D on; fog, lighting,
// normalisation and alpha test off; flat shading; vertex and texture-coordinate client arrays on;
// current colour opaque white. The matrices and the viewport are not touched.

// The line width of the settings' default (LINE_WIDTH).
constexpr float DEFAULT_LINE_WIDTH = 0.7f;

// Sets the state with the given line smoothing and line width and remembers both.
void setFixed2DState(bool lineSmoothing, float lineWidth);

// Sets the state again with the line smoothing and width last given (the defaults, no
// smoothing and DEFAULT_LINE_WIDTH, before any).
void restoreFixed2DState();
