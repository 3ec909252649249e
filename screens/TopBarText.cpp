/*
 * Chooses the bare name or the name with its quoted title, then appends the star.
 */
#include "screens/TopBarText.h"

#include <strings.h>

std::string designTitleText(const std::string& name, const std::string& title, bool modified, float nameWidth,
                            float titleWidth, float room)
{
    if (name.empty())
        return "";
    // Widths that exactly fill room drop the title too: 300 + 400 against 700.
    const bool nameOnly = titleWidth == 0 || title.empty() || strcasecmp(name.c_str(), title.c_str()) == 0 ||
                          nameWidth + titleWidth >= room;
    std::string text = nameOnly ? name : name + " - \"" + title + "\"";
    if (modified)
        text += "*";
    return text;
}
