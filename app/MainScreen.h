#pragma once
// The main screen as the shell sees it: made at start-up, laid out on every resize, asked to
// open the design of the command line, deleted at exit. The screen itself is uiRoot
// (screens/MainView.h).
#include <string>

#include "screens/MainView.h"

class MainScreenParts;

// The program's render panel in its place among the main screen's views: a `RenderView` on the
// ray-trace engine, an inset of `design` while that view is expanded.
RenderPanelParts makeRenderPanel(UIControl& listener, const DesignView& design);

// Makes the main screen with its render panel (which creates currentDesign and sets uiRoot), then
// the parts it asks for; the shell owns both.
void createMainScreen();
// What the main view asks of its views, tools, browsers, printers and the game (MainViewParts):
// made right after the main screen, for it alone, and freed before it. Null outside that span.
MainScreenParts* mainScreenParts();
// Frees the parts (their tools' threads stopped and waited for, their textures freed): at exit,
// after the seams are removed and before the render panel stops the ray-trace engine.
void deleteMainScreenParts();
// Lays the main screen out with the current metrics (nothing before it exists).
void layoutMainScreen();
// Opens a design file into currentDesign; false when it cannot be read.
bool openDesignFromCommandLine(const std::string& path);
// Deletes the render panel of the main screen (saving its settings and stopping the ray-trace
// engine): at exit, before the skin and the settings go, with the GL context current.
void deleteRenderPanel();
// Deletes the main screen (and with it currentDesign), its parts first when they are still there.
void deleteMainScreen();
