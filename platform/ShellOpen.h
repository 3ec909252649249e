#pragma once
// Opening a document or a web page with the user's default program.
#include <string>

// Starts "xdg-open <target>" (an argument vector, never a shell, so the target needs no quoting)
// and does not wait for it; the child is reaped in the background. False when it could not start.
bool openWithDefaultHandler(const std::string& target);
