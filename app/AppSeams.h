#pragma once
// Where the program wires its libraries together: every seam (core/model/Seam.h) is installed
// here and nowhere else, so that one place lists who answers each upward call.
//
// installSeams runs at the end of createApplicationObjects (the skin holder and the main screen
// exist, the frame loop has not started); removeSeams runs first in destroyApplicationObjects,
// so that nothing deleted after it can be called through a seam. UI thread.

// Installs, in this order:
//   TextureBindingSeam   ui's cached bind (`CachedTextureBinding`)
//   LapPlaneDrawingSeam  core/draw's GL rectangles (`GlLapPlaneDrawing`)
//   DocumentStateSeam    the program's `DocumentStateRecord`: a new design without changes
// and then the seams that the screens implement, as each screen comes to exist: MastPanelSeam
// (mast panel), IndexWheelSeam (index wheel), CutEditSeam (main view's tier re-cut),
// NewerVersionWarningSeam (main view), RenderRequestSeam (render panel), DesignWriteSettingsSeam
// (the design writers take the index wheel's settings and, with a render panel, its material
// values), RenderPanelErrorSeam (the main view's error dialog), and last the screen's own wiring:
// MainViewParts (the main screen's `MainScreenParts`: every part above the screens the main view
// calls, app/MainScreenParts.h; none without a main screen). Until then their do-nothing defaults
// answer. The views reach each other, and the main view's dialogs the render panel, through the
// record their main view hands them (screens/ScreenViews.h), not through seams.
void installSeams();

// Removes every seam installSeams installed, in reverse order; each call then reaches its
// default.
void removeSeams();
