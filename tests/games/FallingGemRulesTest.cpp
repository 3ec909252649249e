// The falling-gem game's rules without drawing: waves over many seeds, the spawn delays, presses
// and the score, the ends of a wave and of a game, the sprite bytes and the stored best score.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "core/raytrace/RenderJob.h"
#include "games/FallingGemRules.h"

namespace {

// A game in play at the given level whose wave was just spawned from a fixed seed.
struct SeededGame {
    // The order counts: reset comes before the seed and the level so that it cannot undo them, and
    // the level is set before the wave because the speeds depend on it. spawnWave leaves the state
    // at the level intro, so play is forced afterwards.
    explicit SeededGame(uint32_t seed = 7, int level = 0) : rules(frames)
    {
        rules.reset(0);
        rules.random.seed(seed);
        rules.level = level;
        rules.spawnWave();
        rules.state = GAME_STATE_PLAYING;
        rules.floorY = 600;
    }
    // Declared before the rules, which are built with it and go on drawing from it.
    XorShift32 frames;
    FallingGemRules rules;
};

// A falling gem of half size 10 at (x, y).
void placeFallingGem(FallingGem& gem, float x, float y)
{
    // Sets only what a press needs; the speed, spin and frame stay as the wave drew them. The hit
    // square is worked out last because it comes from the position and the half size.
    gem.state = FALLING_GEM_FALLING;
    gem.x = x;
    gem.y = y;
    gem.halfSize = 10;
    gem.placeHitSquare();
}

// Starts inside out, so the first value added becomes both the low and the high end.
struct Range {
    float low = 1e30f, high = -1e30f;
    void add(float v)
    {
        low = std::min(low, v);
        high = std::max(high, v);
    }
};

} // namespace

TEST(FallingGemWaves, ThousandWavesAtLevelZeroStayInTheirRangesAndFillThem)
{
    SeededGame game(12345);
    Range halfSize, frame, period, spinRate, speed, spin;
    for (int wave = 0; wave < 1000; ++wave) {
        game.rules.spawnWave();
        for (const FallingGem& g : game.rules.gems) {
            // A gem lies wholly within the 800 units of width and starts just above the top edge,
            // out of sight.
            ASSERT_GE(g.x, g.halfSize);
            ASSERT_LE(g.x, 800 - g.halfSize);
            ASSERT_FLOAT_EQ(g.y, -g.halfSize);
            ASSERT_EQ(g.state, FALLING_GEM_WAITING);
            ASSERT_FLOAT_EQ(g.hitX1, g.x - g.halfSize); // set at spawn, before any draw
            ASSERT_FLOAT_EQ(g.hitY2, g.y + g.halfSize);
            halfSize.add(g.halfSize);
            frame.add(float(g.frame));
            period.add(g.framePeriod);
            spinRate.add(g.spinRateDegPerSecond);
            speed.add(g.speed);
            spin.add(g.spinDeg);
        }
    }
    EXPECT_EQ(game.rules.state, GAME_STATE_LEVEL_INTRO);
    // Inside the ranges, and near both ends of each: a scale error shows at one end or the other.
    const struct {
        // The slack says how near to each end the samples must come. The frame has none: both 0
        // and 62 must turn up. The speed range is a base of 120 taken from 0.75 to 1.25 times,
        // which gives 90 to 150.
        const char* name;
        Range got;
        float low, high, slack;
    } cases[] = {
        {"half size", halfSize, 25, 50, 0.05f},
        {"frame", frame, 0, 62, 0},
        {"period", period, 1 / 90.0f, 1 / 50.0f, 1e-5f},
        {"spin rate", spinRate, -30, 30, 0.1f},
        {"speed", speed, 90, 150, 0.2f},
        {"spin", spin, 0, 360, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_GE(c.got.low, c.low - 1e-4f);
        EXPECT_LE(c.got.high, c.high + 1e-4f);
        EXPECT_LE(c.got.low, c.low + c.slack);
        EXPECT_GE(c.got.high, c.high - c.slack);
    }
}

TEST(FallingGemWaves, SpeedsGrowWithTheLevel)
{
    for (int level : {1, 4, 10, 25}) {
        SCOPED_TRACE(level);
        SeededGame game(99, level);
        // Level 4 gives 30 * 4 + 120 = 240, so its speeds run from 180 to 300.
        const float base = float(30 * level + 120);
        Range speed;
        for (int wave = 0; wave < 200; ++wave) {
            game.rules.spawnWave();
            for (const FallingGem& g : game.rules.gems)
                speed.add(g.speed);
        }
        EXPECT_GE(speed.low, base * 0.75f - 1e-3f);
        EXPECT_LE(speed.high, base * 1.25f + 1e-3f);
        // The extremes must also come within a hundredth of the base of both ends, so a range that
        // is too narrow fails as well.
        EXPECT_LE(speed.low, base * 0.76f);
        EXPECT_GE(speed.high, base * 1.24f);
    }
}

TEST(FallingGemWaves, SpawnDelaysNarrowFromLevelTen)
{
    const struct {
        int level;
        float high;
    } cases[] = {{0, 1.2f}, {4, 0.9f}, {9, 0.525f}, {10, 0.5f}, {30, 0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        SeededGame game(5, c.level);
        Range delay;
        for (int i = 0; i < 2000; ++i)
            delay.add(game.rules.nextSpawnDelay());
        EXPECT_GE(delay.low, 0.3f - 1e-6f);
        EXPECT_LE(delay.high, c.high + 1e-6f);
        EXPECT_LE(delay.low, 0.31f);
        EXPECT_GE(delay.high, c.high - 0.01f);
    }
}

TEST(FallingGemWaves, OneSeedGivesOneWaveTwice)
{
    // Values from equal seeds are compared exactly, without tolerance. The third game has the
    // neighbouring seed and shows that the seed is used at all.
    SeededGame a(4242), b(4242), c(4243);
    bool anyDifferent = false;
    for (int i = 0; i < FALLING_GEM_COUNT; ++i) {
        const FallingGem &x = a.rules.gems[i], &y = b.rules.gems[i], &z = c.rules.gems[i];
        EXPECT_EQ(x.x, y.x);
        EXPECT_EQ(x.halfSize, y.halfSize);
        EXPECT_EQ(x.speed, y.speed);
        // Frames come from the separate generator, which the seed does not touch; they agree
        // because each game starts a fresh one.
        EXPECT_EQ(x.frame, y.frame);
        EXPECT_EQ(x.framePeriod, y.framePeriod);
        EXPECT_EQ(x.spinDeg, y.spinDeg);
        EXPECT_EQ(x.spinRateDegPerSecond, y.spinRateDegPerSecond);
        EXPECT_EQ(x.tint.r, y.tint.r);
        EXPECT_EQ(x.tint.g, y.tint.g);
        EXPECT_EQ(x.tint.b, y.tint.b);
        // One differing position is enough, since two seeds may agree on a single gem by chance.
        anyDifferent |= x.x != z.x;
    }
    EXPECT_TRUE(anyDifferent);
}

TEST(FallingGemWaves, FramesComeFromTheXorshiftAndItsStateGoesOn)
{
    XorShift32 frames;
    XorShift32 expected;
    FallingGemRules rules(frames);
    rules.reset(0);
    rules.spawnWave();
    rules.spawnWave();
    for (const FallingGem& g : rules.gems) {
        (void)g;
        // Skips the draws of the first wave, one for each gem, so that the second wave is compared
        // with the values that follow.
        expected.next();
    }
    for (const FallingGem& g : rules.gems)
        EXPECT_EQ(uint32_t(g.frame), expected.next() % 63);
    // The first value from 123456789, worked outside the program (x ^= x << 17, x >> 13, x << 5).
    XorShift32 first;
    EXPECT_EQ(first.next(), 869398011u);
}

// ---- Playing ----

TEST(FallingGemPlay, TheFirstGemFallsAtOnceAndOthersAfterTheirDelay)
{
    SeededGame game;
    // Any step releases the first gem, and the wait for the second is drawn at the same moment.
    game.rules.advance(0.001f);
    EXPECT_EQ(game.rules.gems[0].state, FALLING_GEM_FALLING);
    EXPECT_EQ(game.rules.gems[1].state, FALLING_GEM_WAITING);
    EXPECT_GE(game.rules.spawnDelay, 0.3f);
    EXPECT_LE(game.rules.spawnDelay, 1.2f);
    // Copied first, because advance changes the field.
    const float delay = game.rules.spawnDelay;
    game.rules.advance(delay + 0.001f);
    EXPECT_EQ(game.rules.gems[1].state, FALLING_GEM_FALLING);
}

TEST(FallingGemPlay, AFallingGemAtTheFloorEndsTheGame)
{
    SeededGame game;
    placeFallingGem(game.rules.gems[0], 400, 599);
    game.rules.gems[0].speed = 100;
    // Holds back the second gem, so only the placed one can end the game.
    game.rules.spawnDelay = 10;
    game.rules.advance(0.005f); // y 599.5
    EXPECT_EQ(game.rules.state, GAME_STATE_PLAYING);
    // Reaching the floor is enough: 599.5 + 100 * 0.005 is exactly 600.
    game.rules.advance(0.005f); // y 600: the floor
    EXPECT_EQ(game.rules.state, GAME_STATE_GAME_OVER);
    EXPECT_FLOAT_EQ(game.rules.stateTimer, 0);
}

TEST(FallingGemPlay, AFadingGemAtTheFloorDoesNotEndTheGame)
{
    SeededGame game;
    placeFallingGem(game.rules.gems[0], 400, 599);
    game.rules.gems[0].state = FALLING_GEM_FADING;
    game.rules.gems[0].fadeTimer = 1;
    // One step of 0.01 carries the gem 10 units to 609, past the floor, while its fade has hardly
    // begun.
    game.rules.gems[0].speed = 1000;
    game.rules.spawnDelay = 10;
    game.rules.advance(0.01f);
    EXPECT_EQ(game.rules.state, GAME_STATE_PLAYING);
}

TEST(FallingGemPlay, AWaveWithEveryGemGoneStartsTheNextLevel)
{
    SeededGame game;
    for (FallingGem& g : game.rules.gems)
        g.state = FALLING_GEM_GONE;
    // One gem is still fading, so the wave is not over until its timer has run down.
    game.rules.gems[24].state = FALLING_GEM_FADING;
    game.rules.gems[24].fadeTimer = 0.55f;
    game.rules.spawnDelay = 10;
    game.rules.advance(0.1f); // its fade reaches 0.45: gone, and the wave with it
    EXPECT_EQ(game.rules.level, 1);
    EXPECT_EQ(game.rules.state, GAME_STATE_LEVEL_INTRO);
    for (const FallingGem& g : game.rules.gems)
        EXPECT_EQ(g.state, FALLING_GEM_WAITING);
    // The level intro lasts a second: 0.6 is too early, and the further 0.4 completes it and sets
    // the timer back to 0.
    game.rules.advance(0.6f);
    EXPECT_EQ(game.rules.state, GAME_STATE_LEVEL_INTRO);
    game.rules.advance(0.4f);
    EXPECT_EQ(game.rules.state, GAME_STATE_PLAYING);
    EXPECT_FLOAT_EQ(game.rules.stateTimer, 0);
}

TEST(FallingGemPlay, AFadeShrinksAndDarkensTheGemEveryFrame)
{
    SeededGame game;
    FallingGem& g = game.rules.gems[3];
    placeFallingGem(g, 200, 100);
    g.state = FALLING_GEM_FADING;
    g.fadeTimer = 1;
    g.tint = {1, 0.5f, 0.25f, 1};
    game.rules.spawnDelay = 10;
    // A step of 0.1 takes a tenth off the size and the colour: 10 becomes 9 and a green of 0.5
    // becomes 0.45. Alpha stays at 1.
    game.rules.advance(0.1f);
    EXPECT_FLOAT_EQ(g.fadeTimer, 0.9f);
    EXPECT_FLOAT_EQ(g.halfSize, 9);
    EXPECT_FLOAT_EQ(g.tint.g, 0.45f);
    EXPECT_FLOAT_EQ(g.tint.a, 1);
    EXPECT_FLOAT_EQ(g.hitX2, 209); // the square follows what is drawn
}

TEST(FallingGemPlay, FramesAdvancePastTheirPeriodAndWrap)
{
    SeededGame game;
    FallingGem& g = game.rules.gems[0];
    placeFallingGem(g, 200, 100);
    g.frame = 63;
    g.framePeriod = 0.015f;
    g.speed = 0;
    game.rules.spawnDelay = 10;
    game.rules.advance(0.01f);
    EXPECT_EQ(g.frame, 63);
    // The timer now holds 0.02, past the period of 0.015, so frame 63 wraps to 0. The timer starts
    // again from 0 and the extra 0.005 is dropped.
    game.rules.advance(0.01f);
    EXPECT_EQ(g.frame, 0);
    EXPECT_FLOAT_EQ(g.frameTimer, 0);
}

// ---- Presses ----

TEST(FallingGemPresses, ScoreFollowsHitsAndMisses)
{
    // The gem at (100, 100) has a hit square from 90 to 110 on both axes, edges included. A miss
    // costs a point, but the score stops at 0 instead of wrapping round the unsigned type.
    const struct {
        const char* name;
        uint16_t scoreBefore;
        float x, y;
        uint16_t scoreAfter;
    } cases[] = {
        {"miss at 0 stays 0", 0, 700, 500, 0},          {"miss at 3 gives 2", 3, 700, 500, 2},
        {"hit at 0 gives 1", 0, 100, 100, 1},           {"left top corner counts", 0, 90, 90, 1},
        {"right bottom corner counts", 0, 110, 110, 1}, {"just outside misses", 2, 110.01f, 100, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SeededGame game;
        placeFallingGem(game.rules.gems[5], 100, 100);
        game.rules.score = c.scoreBefore;
        game.rules.press(c.x, c.y);
        EXPECT_EQ(game.rules.score, c.scoreAfter);
    }
}

TEST(FallingGemPresses, AHitFadesTheGemAndTheHighScoreFollows)
{
    SeededGame game;
    game.rules.highScore = 1;
    placeFallingGem(game.rules.gems[5], 100, 100);
    placeFallingGem(game.rules.gems[6], 300, 100);
    game.rules.press(100, 100);
    EXPECT_EQ(game.rules.gems[5].state, FALLING_GEM_FADING);
    EXPECT_FLOAT_EQ(game.rules.gems[5].fadeTimer, 1);
    // The score has only drawn level with the best, so the best does not move until the second
    // hit.
    EXPECT_EQ(game.rules.highScore, 1);
    game.rules.press(300, 100);
    EXPECT_EQ(game.rules.score, 2);
    EXPECT_EQ(game.rules.highScore, 2);
    // The fading gem is not scored again: the press misses.
    game.rules.press(100, 100);
    EXPECT_EQ(game.rules.score, 1);
    // A later miss lowers the score but not the best.
    EXPECT_EQ(game.rules.highScore, 2);
}

TEST(FallingGemPresses, TheLastRecordIsSearchedFirst)
{
    SeededGame game;
    placeFallingGem(game.rules.gems[2], 100, 100);
    placeFallingGem(game.rules.gems[9], 105, 100);
    // The squares span 95 to 115 and 90 to 110, so x = 103 lies in both. The gem with the higher
    // index takes the press, and one press takes only one gem.
    game.rules.press(103, 100);
    EXPECT_EQ(game.rules.gems[9].state, FALLING_GEM_FADING);
    EXPECT_EQ(game.rules.gems[2].state, FALLING_GEM_FALLING);
}

TEST(FallingGemPresses, WaitingGemsAreNotHit)
{
    SeededGame game;
    FallingGem& g = game.rules.gems[0];
    game.rules.press(g.x, g.y); // a waiting gem's square, just above the top
    EXPECT_EQ(g.state, FALLING_GEM_WAITING);
    EXPECT_EQ(game.rules.score, 0);
}

TEST(FallingGemPresses, TheIntroStartsTheFirstWave)
{
    // Built without the seeded game, which starts in play and would pass over the loading and the
    // intro.
    XorShift32 frames;
    FallingGemRules rules(frames);
    rules.reset(0);
    rules.press(1, 1);
    // Presses do nothing until spritesLoaded has moved the game on to the intro.
    EXPECT_EQ(rules.state, GAME_STATE_LOADING);
    rules.spritesLoaded();
    rules.press(1, 1);
    EXPECT_EQ(rules.state, GAME_STATE_LEVEL_INTRO);
    EXPECT_EQ(rules.level, 0);
}

TEST(FallingGemPresses, GameOverWaitsASecondBeforeANewGame)
{
    // Level 4 is chosen because its slowest gem falls at 180, so a speed of at most 150 below
    // proves that the wave was drawn again for level 0.
    SeededGame game(3, 4);
    game.rules.score = 12;
    game.rules.state = GAME_STATE_GAME_OVER;
    game.rules.stateTimer = 0;
    game.rules.advance(0.5f);
    game.rules.press(400, 300);
    EXPECT_EQ(game.rules.state, GAME_STATE_GAME_OVER);
    EXPECT_EQ(game.rules.score, 12);
    // The timer reaches 1.1, past the second in which a press is ignored.
    game.rules.advance(0.6f);
    game.rules.press(400, 300);
    EXPECT_EQ(game.rules.state, GAME_STATE_LEVEL_INTRO);
    EXPECT_EQ(game.rules.level, 0);
    EXPECT_EQ(game.rules.score, 0);
    for (const FallingGem& g : game.rules.gems) {
        EXPECT_EQ(g.state, FALLING_GEM_WAITING);
        EXPECT_LE(g.speed, 150.0f); // the speeds of level 0 again
    }
}

TEST(FallingGemPresses, TheScoreStopsAtItsLargestValue)
{
    SeededGame game;
    // The largest 16-bit value: one more point would wrap to 0.
    game.rules.score = 65535;
    placeFallingGem(game.rules.gems[0], 100, 100);
    game.rules.press(100, 100);
    EXPECT_EQ(game.rules.score, 65535);
    EXPECT_EQ(game.rules.highScore, 65535);
}

TEST(FallingGemTexts, ScoresShowFourDigits)
{
    EXPECT_EQ(scoreText(7), "Score: 0007");
    EXPECT_EQ(highScoreText(1234), "High: 1234");
    // Four digits are the least, not the most: a longer score is shown whole.
    EXPECT_EQ(highScoreText(65535), "High: 65535");
}

// ---- Sprites ----

TEST(FallingGemSprites, PixelsBecomeBytesAndTheBackgroundTransparent)
{
    // Magenta becomes transparent black, and a blue of 0.999 is already enough to keep the pixel
    // opaque. Fractions are cut, not rounded: 0.5 * 255 = 127.5 gives 127. Values outside 0 to 1
    // are clamped, and a NaN gives 0.
    const struct {
        RenderPixel pixel;
        uint8_t rgba[4];
    } cases[] = {
        {{1, 0, 1, 1}, {0, 0, 0, 0}},
        {{0.5f, 0.25f, 1.2f, 1}, {127, 63, 255, 255}},
        {{1, 0, 0.999f, 1}, {255, 0, 254, 255}},
        {{-0.5f, 2, 0, 1}, {0, 255, 0, 255}},
        {{std::numeric_limits<float>::quiet_NaN(), 0, 0, 1}, {0, 0, 0, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.rgba));
        // Filled with a value that no case expects, so a byte left unwritten shows.
        uint8_t out[4] = {9, 9, 9, 9};
        convertSpritePixels(&c.pixel, 1, out);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(out[k], c.rgba[k]) << k;
    }
}

// ---- The stored best score ----

TEST(FallingGemHighScore, WrittenScoresReadBack)
{
    for (int score : {0, 1, 7, 1234, 9999, 40000, 65535}) {
        SCOPED_TRACE(score);
        const std::string text = encodeHighScore(uint16_t(score));
        // Eight upper-case hex digits whatever the score, with no sign or prefix.
        ASSERT_EQ(text.size(), 8u);
        EXPECT_EQ(text.find_first_not_of("0123456789ABCDEF"), std::string::npos);
        EXPECT_EQ(decodeHighScore(text.c_str()), score);
    }
}

TEST(FallingGemHighScore, EveryOneDigitChangeReadsZero)
{
    for (int score : {0, 1234, 65535}) {
        const std::string written = encodeHighScore(uint16_t(score));
        const char* digits = "0123456789ABCDEF";
        // Tries the fifteen other digits at each of the eight places, 120 texts for each score;
        // the digit already there is skipped because that text is the valid one.
        for (size_t i = 0; i < 8; ++i)
            for (int d = 0; d < 16; ++d) {
                std::string changed = written;
                if (changed[i] == digits[d])
                    continue;
                changed[i] = digits[d];
                SCOPED_TRACE(changed);
                EXPECT_EQ(decodeHighScore(changed.c_str()), 0);
            }
    }
}

TEST(FallingGemHighScore, AnythingButEightHexDigitsReadsZero)
{
    const std::string good = encodeHighScore(1234);
    // The good text is also tried one digit too long, one too short, with a space for its first
    // digit, which a lenient number parser would skip, and with a letter just past F.
    for (const std::string& bad : {std::string(""), std::string("0"), std::string("12345"), std::string("XYZ"),
                                   good + "0", good.substr(1), " " + good.substr(1), good.substr(0, 7) + "G"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(decodeHighScore(bad.c_str()), 0);
    }
    // A missing text counts as no score instead of being read.
    EXPECT_EQ(decodeHighScore(nullptr), 0);
}
