#pragma once
// The hidden falling-gem game: a full-canvas dialog that traces the current design as 64 sprites
// of a tumbling white stone, then lets waves of 25 tinted gems fall for the player to click away.
//
// Opening takes the ray-trace engine over (every job cancelled) and queues the sprite jobs (owner
// RENDER_OWNER_GAME_SPRITES, items 0..63); the frames collect them on the UI thread. Closing
// (Escape in every state, or the close button of the game-over screen) stores the best score as
// GAME_HS, cancels what is left of the sprite jobs and asks the render panel, whose job the
// take-over cancelled, for a new render. While open the game is the input root and covers the
// whole canvas, so nothing beneath it draws or hands in jobs. UI thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "games/FallingGemRules.h"
#include "games/FallingGemSpriteEngine.h"
#include "ui/UIDialog.h"

class RenderPanel;
struct RenderJob;

// Scripted runs: LAPIZOR_GAME_STEP gives the seconds of game time each frame advances (e.g. 0.01,
// the frame loop's pace) in place of the frame's own time, so that where a gem is depends on the
// frames drawn, not on how long a loaded machine took to draw them.
constexpr const char* GAME_STEP_ENV = "LAPIZOR_GAME_STEP";
// The game time a frame advances: the fixed step when set (and above 0), otherwise frameDelta.
float fallingGemFrameStep();

// Where the game's texts, bar, close button and score line go for the current metrics (canvas
// units; y is the top of a text line).
struct FallingGemLayout {
    float centreX = 0;
    float loadingY = 0, loadingBarY = 0, loadingBarHalfHeight = 0;
    float introY[3] = {0, 0, 0};
    float levelY = 0;
    float gameOverY = 0, retryY = 0;
    float hudY = 0, scoreX = 0, highRightX = 0;
    float closeCentreX = 0, closeCentreY = 0, closeSide = 0;
};
FallingGemLayout fallingGemLayout();

class FallingGemEasterEgg : public UIDialog {
public:
    // The sprites start from `panel`'s settings, and the panel renders again when the game
    // closes. engine: null for the program's ray-trace engine.
    FallingGemEasterEgg(UIControl* listener, RenderPanel& panel, FallingGemSpriteEngine* engine = nullptr);
    ~FallingGemEasterEgg() override;

    bool onEvent(UIControl* sender, UIEventCode code, int64_t value) override;
    // The close button (game over only), otherwise the game itself wherever the point lies.
    UIControl* hitTest(int pointer, float x, float y) override;
    bool onTouchDown(int pointer, float x, float y) override;
    // Escape closes; every key is taken, so none reaches the screen beneath.
    bool onKey(KeyCode key) override;
    void draw() override;

    void show() override;
    void close() override;
    void spawnWave() { rules.spawnWave(); }
    void drawHud();

    FallingGemRules rules;
    // The sprites received so far (the loading ends at 64, in whatever order they finish).
    int32_t loadingProgress = 0;
    bool spriteReceived[FALLING_GEM_SPRITE_COUNT] = {};
    // GL names of the sprite frames: made at the first draw after opening, deleted by close.
    unsigned spriteTextures[FALLING_GEM_SPRITE_COUNT] = {};
    bool texturesPending = false;

private:
    void queueSpriteJobs();
    void makeTextures();
    void deleteTextures();
    // Up to 8 finished sprites a frame go into their textures.
    void collectSprites();
    void uploadSprite(const RenderJob& job);

    void drawLoading(const FallingGemLayout& layout);
    void drawIntro(const FallingGemLayout& layout);
    void drawLevelText(const FallingGemLayout& layout, float alpha);
    void drawPlaying(const FallingGemLayout& layout);
    void drawGameOver(const FallingGemLayout& layout);
    void drawGem(const FallingGem& gem);
    void addTestRects(const FallingGemLayout& layout);

    RenderPanel& panel_;
    std::unique_ptr<FallingGemSpriteEngine> ownEngine_;
    FallingGemSpriteEngine* engine_;
    // One sprite as RGBA bytes on its way to its texture.
    std::vector<uint8_t> spriteBytes_;
};
