#pragma once
// The main screen as the shell sees it: made at start-up, laid out on every resize, asked to
// open the design of the command line, deleted at exit. The screen itself is uiRoot
// (screens/MainView.h).
#include <string>

#include "screens/MainView.h"

// The program's render panel in its place among the main screen's views: a `RenderView` on the
// ray-trace engine, an inset of `design` while that view is expanded.
RenderPanelParts makeRenderPanel(UIControl& listener, const DesignView& design);

// Makes the main screen with its render panel (which creates currentDesign and sets uiRoot); the
// shell owns it.
void createMainScreen();
// Lays the main screen out with the current metrics (nothing before it exists).
void layoutMainScreen();
// Opens a design file into currentDesign; false when it cannot be read.
bool openDesignFromCommandLine(const std::string& path);
// Deletes the render panel of the main screen (saving its settings and stopping the ray-trace
// engine): at exit, before the skin and the settings go, with the GL context current.
void deleteRenderPanel();
// Deletes the main screen (and with it currentDesign).
void deleteMainScreen();
