#pragma once
// Where the program wires its libraries together: every seam (core/model/Seam.h) is installed
// here and nowhere else, so that one place lists who answers each upward call.
//
// installSeams runs at the end of createApplicationObjects (the skin holder and the main screen
// exist, the frame loop has not started); removeSeams runs first in destroyApplicationObjects,
// so that nothing deleted after it can be called through a seam. UI thread.

// The seams of the program, in the order installSeams installs them: where each is declared,
// and what it installs (each interface's own comment says who calls it).
//   TextureBindingSeam       core/draw/DrawSeams.h          ui's cached bind (`CachedTextureBinding`)
//   LapPlaneDrawingSeam      core/geometry/GeometrySeams.h  core/draw's GL rectangles (`GlLapPlaneDrawing`)
//   DocumentStateSeam        ui/DocumentState.h             the program's `DocumentStateRecord`: a new
//                                                           design without changes
//   CutEditSeam              core/geometry/GeometrySeams.h  the main view's tier re-cut (`MainScreenCutEdit`)
//   NewerVersionWarningSeam  core/files/DesignFileSeams.h   the main view's warning
//                                                           (`MainScreenVersionWarning`)
//   IndexWheelSeam           core/geometry/GeometrySeams.h  the index wheel's link, when the main screen
//                                                           has one
//   RenderRequestSeam        core/geometry/GeometrySeams.h  the render panel's link, when the main screen
//                                                           has one
//   DesignWriteSettingsSeam  core/files/DesignFileSeams.h   the index wheel's settings
//                                                           (`MainScreenWriteSettings`) and, with a render
//                                                           panel, its material values
//                                                           (`RenderView::WriteSettings`)
//   RenderPanelErrorSeam     render/RenderViewSeams.h       the main view's error dialog
//                                                           (`MainScreenRenderPanelError`)
//   MastPanelSeam            core/geometry/GeometrySeams.h  the mast panel's link, when the main screen has
//                                                           one
//   MainViewParts            screens/MainViewParts.h        the main screen's `MainScreenParts` (every part
//                                                           above the screens the main view calls,
//                                                           app/MainScreenParts.h); none without a main
//                                                           screen
// A seam left out keeps its default. The views reach each other, and the main view's dialogs the
// render panel, through the record their main view hands them (screens/ScreenViews.h), not
// through seams.
void installSeams();

// Removes every seam installSeams installed, in reverse order; each call then reaches its
// default.
void removeSeams();
