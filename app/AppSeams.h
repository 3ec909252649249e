#pragma once
// Where the program wires its libraries together: every seam (core/model/Seam.h) is installed
// here and nowhere else, so that one place lists who answers each upward call.
//
// installSeams runs at the end of createApplicationObjects (the skin holder and the main screen
// exist, the frame loop has not started); removeSeams runs first in destroyApplicationObjects,
// so that nothing deleted after it can be called through a seam. UI thread.

// Installs, in this order:
//   TextureBindingSeam       ui's cached bind (`CachedTextureBinding`)
//   LapPlaneDrawingSeam      core/draw's GL rectangles (`GlLapPlaneDrawing`)
//   DocumentStateSeam        the program's `DocumentStateRecord`: a new design without changes
//   CutEditSeam              the main view's tier re-cut (`MainScreenCutEdit`)
//   NewerVersionWarningSeam  the main view's warning (`MainScreenVersionWarning`)
//   IndexWheelSeam           the index wheel's link, when the main screen has one
//   RenderRequestSeam        the render panel's link, when the main screen has one
//   DesignWriteSettingsSeam  the index wheel's settings (`MainScreenWriteSettings`) and, with a
//                            render panel, its material values (`RenderView::WriteSettings`)
//   RenderPanelErrorSeam     the main view's error dialog (`MainScreenRenderPanelError`)
//   MastPanelSeam            the mast panel's link, when the main screen has one
//   MainViewParts            the main screen's `MainScreenParts` (every part above the screens the
//                            main view calls, app/MainScreenParts.h); none without a main screen
// A seam left out keeps its default. The views reach each other, and the main view's dialogs the
// render panel, through the record their main view hands them (screens/ScreenViews.h), not
// through seams.
void installSeams();

// Removes every seam installSeams installed, in reverse order; each call then reaches its
// default.
void removeSeams();
