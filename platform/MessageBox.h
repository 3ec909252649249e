#pragma once
// The system message box, used only during start-up (later messages go to the program's own
// dialogs). The text also goes to standard error; with LAPIZOR_UNATTENDED set in the environment
// (tests, scripted runs) only there, and the call returns without waiting for a click.

enum MessageBoxIcon { MESSAGE_BOX_ERROR, MESSAGE_BOX_WARNING };

void showMessageBox(const char* text, const char* caption, MessageBoxIcon icon);

// The environment variable that makes message boxes print without waiting.
constexpr const char* UNATTENDED_ENV = "LAPIZOR_UNATTENDED";
