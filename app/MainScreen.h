#pragma once
// The main screen as the shell sees it: made at start-up, laid out on every resize, asked to
// open the design of the command line, deleted at exit.
#include <string>

class UIControl;

// The main screen, the input root under every dialog. Created by createApplicationObjects.
extern UIControl* mainScreen;

// Makes the main screen (which creates currentDesign) and stores it in mainScreen.
UIControl* createMainScreen();
// Lays the main screen out with the current metrics (nothing before it exists).
void layoutMainScreen();
// Opens a design file into currentDesign; false when it cannot be read.
bool openDesignFromCommandLine(const std::string& path);
// Deletes the main screen (and with it currentDesign).
void deleteMainScreen();

// Asks whether to quit with unsaved changes; quits on "Yes".
void confirmQuit();
