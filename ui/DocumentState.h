#pragma once
// The state of the document the user edits, shared by the shell (which asks before it quits)
// and the screens (which set it). UI thread only.

// Unsaved changes: every edit sets it; New, Open, Save and Save As clear it.
extern bool designModified;
// The current design's file, at most 259 characters ("" for a new design).
extern char currentDesignPath[260];
