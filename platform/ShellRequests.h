#pragma once
// Requests for the shell that any screen may leave for the frame loop: open the user manual, the
// tutorials page or the update page. The loop takes one per pass, after the buffer swap.
#include <cstdint>
#include <string>

enum ShellRequest : uint32_t {
    SHELL_OPEN_TUTORIALS = 0x10,
    SHELL_OPEN_MANUAL = 0x80,
    SHELL_OPEN_UPDATE_PAGE = 0x20000000,
};

// Set by the close path and by a "Yes" to the quit question; ends the frame loop. UI thread.
extern uint8_t quitRequested;

// Pending ShellRequest bits. UI thread only.
extern uint32_t shellRequests;

// Takes and clears one pending bit, in the order tutorials, manual, update page; 0 when none.
uint32_t pollShellRequest();

// What a request opens: the manual "%sLapizor/User Manual.pdf" under the documents root, or the
// web page; "" for any other bit.
std::string shellRequestTarget(uint32_t request);

// Opens the request's target with the default program; any other bit is ignored.
void handleShellRequest(uint32_t request);

extern const char* const TUTORIALS_PAGE_URL;
extern const char* const UPDATE_PAGE_URL;
// Where the version check asks for the number of the current release (a plain HTTP server on
// port 80 that answers GET "/current_version" with the number as decimal text).
extern const char* const UPDATE_CHECK_URL;
