#pragma once
// The main screen as the shell sees it: made at start-up, laid out on every resize, asked to
// open the design of the command line, deleted at exit. The screen itself is uiRoot
// (screens/MainView.h).
#include <string>

// Makes the main screen (which creates currentDesign and sets uiRoot); the shell owns it.
void createMainScreen();
// Lays the main screen out with the current metrics (nothing before it exists).
void layoutMainScreen();
// Opens a design file into currentDesign; false when it cannot be read.
bool openDesignFromCommandLine(const std::string& path);
// Deletes the main screen (and with it currentDesign).
void deleteMainScreen();
