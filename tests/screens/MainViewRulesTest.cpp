// The main screen's small rules: the hidden key sequence and the design title of the menu bar.
#include <gtest/gtest.h>

#include "screens/HiddenKeySequence.h"
#include "screens/TopBarText.h"

namespace {

int gamesOpened(const std::vector<KeyCode>& keys)
{
    // The position is a global that outlives a call, so each count starts from no progress,
    // whatever keys the previous run left half entered.
    hiddenKeyPosition = 0;
    int opened = 0;
    for (KeyCode key : keys)
        opened += advanceHiddenKeySequence(key) ? 1 : 0;
    return opened;
}

TEST(HiddenKeySequence, OpensOnceAndABreakingKeyStartsNothing)
{
    const std::vector<KeyCode> sequence(HIDDEN_KEY_SEQUENCE, HIDDEN_KEY_SEQUENCE + HIDDEN_KEY_COUNT);
    EXPECT_EQ(gamesOpened(sequence), 1);
    EXPECT_EQ(hiddenKeyPosition, 0);

    std::vector<KeyCode> twice = sequence;
    twice.insert(twice.end(), sequence.begin(), sequence.end());
    EXPECT_EQ(gamesOpened(twice), 2) << "the next key after the game starts a new attempt";

    // A third Home breaks the sequence and is not itself a first Home.
    std::vector<KeyCode> threeHomes {KEY_HOME};
    threeHomes.insert(threeHomes.end(), sequence.begin(), sequence.end());
    EXPECT_EQ(gamesOpened(threeHomes), 0);

    // Nine right keys, then 'x', then the sequence from its second key. Were 'x' taken as a new
    // first key, the rest would complete the sequence and the count would be 1.
    std::vector<KeyCode> broken(sequence.begin(), sequence.begin() + 9);
    broken.push_back('x');
    broken.insert(broken.end(), sequence.begin() + 1, sequence.end());
    EXPECT_EQ(gamesOpened(broken), 0);
}

TEST(TopBarText, NameTitleAndStar)
{
    // A title that differs from the name only in case is left out, and an empty name gives an
    // empty text even when modified.
    const struct {
        const char* name;
        const char* title;
        bool modified;
        float room;
        const char* expected;
    } cases[] = {
        {"oval", "", false, 500, "oval"},
        {"oval", "OVAL", true, 500, "oval*"},
        {"oval", "My Oval", true, 500, "oval - \"My Oval\"*"},
        {"oval", "My Oval", false, 500, "oval - \"My Oval\""},
        {"oval", "My Oval", true, 70, "oval*"}, // the pair does not fit
        {"", "My Oval", true, 500, ""},
    };
    for (const auto& c : cases) {
        // Ten units a character: "oval" is 40 wide and "My Oval" 70. In a room of 70 the name fits
        // but the pair, at least 110, does not.
        SCOPED_TRACE(c.expected);
        const float nameWidth = 10.0f * float(std::string(c.name).size());
        const float titleWidth = 10.0f * float(std::string(c.title).size());
        EXPECT_EQ(designTitleText(c.name, c.title, c.modified, nameWidth, titleWidth, c.room), c.expected);
    }
}

} // namespace
