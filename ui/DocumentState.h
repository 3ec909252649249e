#pragma once
// The state of the document the user edits, shared by the shell (which asks before it quits)
// and the screens (which set it). UI thread only.
#include <string>

// Unsaved changes: every edit sets it; New, Open, Save and Save As clear it.
extern bool designModified;
// The file of the design shown ("" for a new design or one with no file), held whole.
extern std::string currentDesignPath;
