#include "games/FallingGemRules.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/model/StringUtil.h"
#include "core/raytrace/RenderJob.h"
#include "ui/UIMetrics.h"

XorShift32& fallingGemFrameSequence()
{
    static XorShift32 sequence;
    return sequence;
}

void FallingGem::placeHitSquare()
{
    hitX1 = x - halfSize;
    hitY1 = y - halfSize;
    hitX2 = x + halfSize;
    hitY2 = y + halfSize;
}

// ---- Waves ----

void FallingGemRules::reset(uint16_t storedHighScore)
{
    state = GAME_STATE_LOADING;
    stateTimer = 0;
    level = 0;
    score = 0;
    highScore = storedHighScore;
    spawnTimer = spawnDelay = 0;
    for (FallingGem& gem : gems)
        gem = FallingGem();
}

void FallingGemRules::spawnWave()
{
    spawnTimer = 0;
    spawnDelay = 0;
    for (FallingGem& gem : gems) {
        gem = FallingGem();
        gem.halfSize = 25 + random.rand01() * 25;
        gem.frame = int32_t(frames_.next() % 63);
        gem.state = FALLING_GEM_WAITING;
        gem.y = -gem.halfSize;
        gem.x = gem.halfSize + random.rand01() * (CANVAS_WIDTH - 2 * gem.halfSize);
        gem.framePeriod = 1.0f / 90 + random.rand01() * (1.0f / 50 - 1.0f / 90);
        gem.spinDeg = random.rand01() * 360;
        gem.spinRateDegPerSecond = -30 + random.rand01() * 60;
        gem.speed = float(level * 30 + 120) * (0.75f + random.rand01() * 0.5f);
        gem.frameTimer = 0;
        const float hue = random.rand01() * 360;
        const float saturation = random.rand01();
        hsvToRgb(gem.tint, hue, saturation, 1);
        // Set now, so that a press before the gem is first drawn tests where it is.
        gem.placeHitSquare();
    }
    state = GAME_STATE_LEVEL_INTRO;
    stateTimer = 0;
}

float FallingGemRules::nextSpawnDelay()
{
    const float longest = std::max(1.2f - float(level) * 0.075f, 0.5f);
    return 0.3f + random.rand01() * (longest - 0.3f);
}

void FallingGemRules::releaseNextGem()
{
    for (FallingGem& gem : gems)
        if (gem.state == FALLING_GEM_WAITING) {
            gem.state = FALLING_GEM_FALLING;
            return;
        }
}

void FallingGemRules::spritesLoaded()
{
    state = GAME_STATE_INTRO;
    stateTimer = 0;
}

bool FallingGemRules::stepGem(FallingGem& gem, float dt)
{
    gem.spinDeg += gem.spinRateDegPerSecond * dt;
    gem.y += gem.speed * dt;
    gem.frameTimer += dt;
    if (gem.frameTimer > gem.framePeriod) {
        gem.frameTimer = 0;
        gem.frame = (gem.frame + 1) % FALLING_GEM_SPRITE_COUNT;
    }
    return !(gem.state == FALLING_GEM_FALLING && gem.y >= floorY);
}

// ---- Presses ----

// A press in each state:
//   loading, level intro   nothing
//   intro                  the first wave
//   playing                the last falling gem whose square holds the point fades, +1;
//                          no such gem: -1, never below 0
//   game over              after more than 1 s a new game at level 0
void FallingGemRules::press(float x, float y)
{
    if (state == GAME_STATE_INTRO) {
        spawnWave();
        return;
    }
    if (state == GAME_STATE_GAME_OVER) {
        if (stateTimer > 1) {
            level = 0;
            score = 0;
            spawnWave();
        }
        return;
    }
    if (state != GAME_STATE_PLAYING)
        return;
    for (int i = FALLING_GEM_COUNT - 1; i >= 0; --i) {
        FallingGem& gem = gems[i];
        if (gem.state == FALLING_GEM_FALLING && x >= gem.hitX1 && x <= gem.hitX2 && y >= gem.hitY1 && y <= gem.hitY2) {
            gem.state = FALLING_GEM_FADING;
            gem.fadeTimer = 1;
            addPoint();
            return;
        }
    }
    if (score > 0)
        --score;
}

// The score stops at the largest 16-bit value rather than wrapping to 0.
void FallingGemRules::addPoint()
{
    if (score < UINT16_MAX)
        ++score;
    highScore = std::max(highScore, score);
}

// ---- Texts ----

std::string scoreText(uint16_t score)
{
    char text[32];
    std::snprintf(text, sizeof text, "Score: %04d", int(score));
    return text;
}

std::string highScoreText(uint16_t highScore)
{
    char text[32];
    std::snprintf(text, sizeof text, "High: %04d", int(highScore));
    return text;
}

// ---- The stored best score ----

namespace {

constexpr uint16_t SCORE_SCRAMBLE = 0x5A3C;

// CRC-16/CCITT (polynomial 0x1021) of the two bytes of value, high byte first. Over a 16-bit
// message this CRC is a one-to-one map, so no other upper half shares a check value.
uint16_t crc16(uint16_t value)
{
    uint16_t crc = 0xFFFF;
    for (int shift : {8, 0}) {
        crc ^= uint16_t((value >> shift) & 0xFF) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? uint16_t((crc << 1) ^ 0x1021) : uint16_t(crc << 1);
    }
    return crc;
}

// The score's bits turned about and scrambled, so that the stored digits do not read as the score.
uint16_t scrambleScore(uint16_t score) { return uint16_t(((score << 7) | (score >> 9)) ^ SCORE_SCRAMBLE); }
uint16_t unscrambleScore(uint16_t stored)
{
    const uint16_t turned = stored ^ SCORE_SCRAMBLE;
    return uint16_t((turned >> 7) | (turned << 9));
}

} // namespace

std::string encodeHighScore(uint16_t highScore)
{
    const uint16_t upper = scrambleScore(highScore);
    char text[16];
    std::snprintf(text, sizeof text, "%08X", unsigned((uint32_t(upper) << 16) | crc16(upper)));
    return text;
}

uint16_t decodeHighScore(const char* text)
{
    if (!text || std::strlen(text) != 8)
        return 0;
    uint32_t value = 0;
    for (int i = 0; i < 8; ++i) {
        const int digit = hexDigitValue(text[i]);
        if (digit < 0)
            return 0;
        value = (value << 4) | uint32_t(digit);
    }
    const uint16_t upper = uint16_t(value >> 16);
    if (crc16(upper) != uint16_t(value & 0xFFFF))
        return 0;
    return unscrambleScore(upper);
}

// ---- Sprites ----

void convertSpritePixels(const RenderPixel* pixels, int side, uint8_t* rgba)
{
    // A channel that is not a number counts as 0.
    const auto toByte = [](float channel) {
        if (!(channel > 0))
            return uint8_t(0);
        return uint8_t(std::min(channel * 255.0f, 255.0f));
    };
    const size_t count = size_t(side) * size_t(side);
    for (size_t i = 0; i < count; ++i) {
        const RenderPixel& p = pixels[i];
        uint8_t* out = rgba + 4 * i;
        if (p.R == 1.0f && p.G == 0.0f && p.B == 1.0f) {
            out[0] = out[1] = out[2] = out[3] = 0;
            continue;
        }
        out[0] = toByte(p.R);
        out[1] = toByte(p.G);
        out[2] = toByte(p.B);
        out[3] = toByte(p.A);
    }
}
