/*
 * Whoever wants something opened sets a bit in one shared word; the poll takes a single bit out,
 * and the handler turns it into a path or web address for the default program.
 */
#include "platform/ShellRequests.h"

#include "platform/DocumentsRoot.h"
#include "platform/ShellOpen.h"

uint8_t quitRequested = 0;
uint32_t shellRequests = 0;

const char* const TUTORIALS_PAGE_URL = "https://www.morvantic.com/lapizor/tutorials";
const char* const UPDATE_PAGE_URL = "https://www.morvantic.com/lapizor/download";
const char* const UPDATE_CHECK_URL = "http://www.morvantic.com/current_version";

uint32_t pollShellRequest()
{
    // The list order decides which request goes first: with 0x90 pending, one call returns 0x10
    // and leaves 0x80 for the next.
    for (uint32_t bit :
         {uint32_t(SHELL_OPEN_TUTORIALS), uint32_t(SHELL_OPEN_MANUAL), uint32_t(SHELL_OPEN_UPDATE_PAGE)}) {
        if (shellRequests & bit) {
            shellRequests &= ~bit;
            return bit;
        }
    }
    return 0;
}

std::string shellRequestTarget(uint32_t request)
{
    switch (request) {
    case SHELL_OPEN_MANUAL: return documentsPath("User Manual.pdf");
    case SHELL_OPEN_TUTORIALS: return TUTORIALS_PAGE_URL;
    case SHELL_OPEN_UPDATE_PAGE: return UPDATE_PAGE_URL;
    default: return "";
    }
}

void handleShellRequest(uint32_t request)
{
    const std::string target = shellRequestTarget(request);
    if (!target.empty())
        openWithDefaultHandler(target);
}
