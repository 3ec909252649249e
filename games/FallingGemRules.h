#pragma once
// The falling-gem game without its drawing: the gems of a wave, the states and their timers, the
// presses and the score, the two random sequences, the sprite conversion and the stored high
// score. FallingGemEasterEgg draws this and feeds it frames and presses; tests drive it directly.
//
// Units: canvas units (800 wide, y down) and seconds; angles in degrees. UI thread only.
#include <cstdint>
#include <random>
#include <string>

#include "ui/HsvColor.h"

struct RenderPixel;

constexpr int FALLING_GEM_COUNT = 25;
constexpr int FALLING_GEM_SPRITE_COUNT = 64;
constexpr int FALLING_GEM_SPRITE_SIDE = 128;
// The stored best score (settings key).
constexpr const char* GAME_HS_KEY = "GAME_HS";

enum FallingGemState : int32_t {
    FALLING_GEM_WAITING = 0,
    FALLING_GEM_FALLING = 1,
    FALLING_GEM_FADING = 2,
    FALLING_GEM_GONE = 3,
};

enum FallingGemGameState : int32_t {
    GAME_STATE_LOADING = 0,
    GAME_STATE_INTRO = 1,
    GAME_STATE_LEVEL_INTRO = 2,
    GAME_STATE_PLAYING = 3,
    GAME_STATE_GAME_OVER = 4,
};

struct FallingGem {
    float x = 0, y = 0;                               // centre
    float speed = 0;                                  // units per second, downwards
    float halfSize = 0;                               // half the side of the drawn square
    float hitX1 = 0, hitY1 = 0, hitX2 = 0, hitY2 = 0; // the square a press must fall in (edges count)
    int32_t frame = 0;                                // sprite 0..63
    int32_t state = FALLING_GEM_WAITING;
    float framePeriod = 0, frameTimer = 0; // seconds
    float spinDeg = 0, spinRateDegPerSecond = 0;
    float fadeTimer = 0; // 1 when a press hits it; gone at 0.5 or less
    RgbaColor tint = {1, 1, 1, 1};

    // The hit square around the centre at the current half size.
    void placeHitSquare();
};

// The game's own generator: seeded from the clock at every opening (tests seed it themselves);
// rand01 covers [0, 1], both ends included.
class FallingGemRandom {
public:
    void seed(uint32_t value) { engine_.seed(value); }
    float rand01() { return float(double(engine_()) / 4294967295.0); }

private:
    std::mt19937 engine_ {1};
};

// The 32-bit xorshift that picks the first sprite frame of each gem.
struct XorShift32 {
    uint32_t state = 123456789;
    uint32_t next()
    {
        state ^= state << 17;
        state ^= state >> 13;
        state ^= state << 5;
        return state;
    }
};

// The program's frame sequence: starts at 123456789 with the program and is never reseeded.
XorShift32& fallingGemFrameSequence();

class FallingGemRules {
public:
    // frames: the xorshift the waves draw their frames from (the program's own by default).
    explicit FallingGemRules(XorShift32& frames = fallingGemFrameSequence()) : frames_(frames) { }

    // A new game at level 0 in the loading state, with the stored best score.
    void reset(uint16_t storedHighScore);
    // 25 waiting gems above the top edge at the current level; the level intro begins.
    void spawnWave();
    // 0.3 .. max(1.2 - 0.075 level, 0.5) seconds: how long until the next gem falls.
    float nextSpawnDelay();

    // The loading has received every sprite.
    void spritesLoaded();

    // One frame of dt seconds after the drawing of its state: the state timer, the level intro's
    // end and, while playing, the spawn, the fades, the moves and the ends of the wave or game.
    // drawGem is called for each gem on screen, after its fade and before its move.
    template <class DrawGem> void advance(float dt, DrawGem&& drawGem);
    void advance(float dt)
    {
        advance(dt, [](const FallingGem&) {});
    }

    // A pointer press at canvas (x, y).
    void press(float x, float y);

    FallingGem gems[FALLING_GEM_COUNT];
    int32_t state = GAME_STATE_LOADING;
    float stateTimer = 0;
    int32_t level = 0;
    uint16_t score = 0;
    uint16_t highScore = 0;
    float spawnTimer = 0, spawnDelay = 0;
    FallingGemRandom random;
    // The floor a falling gem must not reach: virtualHeight when the frame begins.
    float floorY = 480;

private:
    void releaseNextGem();
    // Fades, moves and turns one gem; false when it reached the floor while falling.
    bool stepGem(FallingGem& gem, float dt);
    void addPoint();

    XorShift32& frames_;
};

template <class DrawGem> void FallingGemRules::advance(float dt, DrawGem&& drawGem)
{
    stateTimer += dt;
    if (state == GAME_STATE_LEVEL_INTRO && stateTimer >= 1) {
        state = GAME_STATE_PLAYING;
        stateTimer = 0;
        return;
    }
    if (state != GAME_STATE_PLAYING)
        return;
    spawnTimer += dt;
    if (spawnTimer >= spawnDelay) {
        spawnTimer = 0;
        spawnDelay = nextSpawnDelay();
        releaseNextGem();
    }
    bool floorReached = false;
    bool allGone = true;
    for (FallingGem& gem : gems) {
        if (gem.state == FALLING_GEM_WAITING) {
            allGone = false;
            continue;
        }
        if (gem.state == FALLING_GEM_GONE)
            continue;
        if (gem.state == FALLING_GEM_FADING) {
            gem.fadeTimer -= dt;
            if (gem.fadeTimer <= 0.5f) {
                gem.state = FALLING_GEM_GONE;
                continue;
            }
        }
        allGone = false;
        if (gem.state == FALLING_GEM_FADING) {
            gem.halfSize *= gem.fadeTimer;
            gem.tint.r *= gem.fadeTimer;
            gem.tint.g *= gem.fadeTimer;
            gem.tint.b *= gem.fadeTimer;
        }
        gem.placeHitSquare();
        drawGem(gem);
        if (!stepGem(gem, dt))
            floorReached = true;
    }
    if (floorReached) {
        state = GAME_STATE_GAME_OVER;
        stateTimer = 0;
    } else if (allGone) {
        ++level;
        spawnWave();
    }
}

// The "Score: %04d" and "High: %04d" lines.
std::string scoreText(uint16_t score);
std::string highScoreText(uint16_t highScore);

// The stored form of a best score: 8 upper-case hex digits, the upper 16 bits a scrambled score,
// the lower 16 their CRC-16, so that any change of one digit fails the check.
std::string encodeHighScore(uint16_t highScore);
// The best score of a stored value; 0 for anything but 8 hex digits whose check holds.
uint16_t decodeHighScore(const char* text);

// One traced sprite (side x side pixels) as RGBA bytes: each channel x 255, clamped to 0..255 and
// truncated, except the background's exact magenta (1, 0, 1), which becomes transparent 0, 0, 0, 0.
void convertSpritePixels(const RenderPixel* pixels, int side, uint8_t* rgba);
