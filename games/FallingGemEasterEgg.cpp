/*
 * Runs the falling-gem game from its frames: opening resets the rules and queues 64 ray-trace
 * jobs, and each draw then both paints the current state and moves it on. While loading, draws
 * poll the engine and upload finished sprites until the set is complete, which turns the rules to
 * the intro. Presses go straight to the rules, whose state picks the next screen. Texture names
 * are made at the start of a draw, because the uploads later in that draw need them. Sprite and
 * atlas textures share one binding, so the atlas is bound again after sprite work and before text
 * or controls.
 */
#include "games/FallingGemEasterEgg.h"

#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "core/draw/Draw2D.h"
#include "core/model/Design.h"
#include "core/raytrace/RenderJob.h"
#include "core/settings/ConfigFile.h"
#include "ui/BitmapFont.h"
#include "ui/FrameRequests.h"
#include "ui/RenderPanel.h"
#include "ui/TestRects.h"
#include "ui/Texture.h"
#include "ui/ThemePalette.h"
#include "ui/TintedQuad.h"
#include "ui/UIImageSelector.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetClock.h"
#include "ui/WidgetDrawing.h"

namespace {

// The sprite views: a whole turn about the vertical axis in 64 steps (radians), seen 12 degrees
// from above.
constexpr float SPRITE_STEP_X_RAD = 0.0981748f;
constexpr float SPRITE_ANGLE_Y_RAD = 0.20944f;
// Bounds the upload work of one frame; a full set of 64 therefore takes at least 8 frames.
constexpr int SPRITES_PER_FRAME = 8;

} // namespace

// Computed afresh on each call, so a change of canvas height or text size takes effect at the next
// draw. The y values grow downwards, and the close button is placed by its centre, not its corner.
FallingGemLayout fallingGemLayout()
{
    FallingGemLayout l;
    const float large = uiLargeTextSize;
    l.centreX = CANVAS_WIDTH / 2;
    l.loadingY = 0.45f * virtualHeight;
    l.loadingBarY = l.loadingY + large + 2 * uiMargin;
    l.loadingBarHalfHeight = 1.5f;
    l.introY[0] = 0.33f * virtualHeight;
    l.introY[1] = l.introY[0] + large;
    l.introY[2] = l.introY[1] + 2 * large;
    l.levelY = virtualHeight / 2 - large / 2;
    l.gameOverY = 0.4f * virtualHeight;
    l.retryY = l.gameOverY + 2 * large;
    l.hudY = virtualHeight - uiTextSize;
    l.scoreX = uiMargin;
    l.highRightX = CANVAS_WIDTH - uiMargin;
    l.closeSide = uiButtonHeight;
    l.closeCentreX = CANVAS_WIDTH - uiMargin - uiButtonHeight / 2;
    l.closeCentreY = uiMargin + uiButtonHeight / 2;
    return l;
}

// A passed engine is borrowed and must outlive the dialog; otherwise ownEngine_ holds one.
// ownEngine_ is declared before engine_ in the class, so it is already built when engine_ takes
// its pointer.
FallingGemEasterEgg::FallingGemEasterEgg(UIControl* listener, RenderPanel& panel, FallingGemSpriteEngine* engine)
    : UIDialog(listener), panel_(panel), ownEngine_(engine ? nullptr : std::make_unique<RayTraceSpriteEngine>()),
      engine_(engine ? engine : ownEngine_.get()),
      spriteBytes_(size_t(FALLING_GEM_SPRITE_SIDE) * FALLING_GEM_SPRITE_SIDE * 4, 0)
{
    if (closeButton)
        closeButton->visible = 0;
}

FallingGemEasterEgg::~FallingGemEasterEgg() { deleteTextures(); }

// ---- Opening and closing ----

void FallingGemEasterEgg::show()
{
    // A second call must not restart a game in progress.
    if (open)
        return;
    rules.random.seed(uint32_t(std::chrono::system_clock::now().time_since_epoch().count()));
    // The default "0" is not 8 characters long, so decodeHighScore turns it into a best score of
    // 0, as it does a damaged entry.
    const char* stored = appConfig ? appConfig->getString(GAME_HS_KEY, "0") : "0";
    rules.reset(decodeHighScore(stored));
    loadingProgress = 0;
    for (bool& received : spriteReceived)
        received = false;
    // Cancelling has to come before queueing, or it would take the new sprite jobs with it.
    engine_->cancelAll();
    queueSpriteJobs();
    texturesPending = true;
    rect = UIRect(0, 0, CANVAS_WIDTH, virtualHeight);
    UIDialog::show();
}

// The panel's settings, then a white stone on magenta (the sprites' transparent colour) with no
// window, head shadow or dispersion, seen from 64 angles around its axis.
void FallingGemEasterEgg::queueSpriteJobs()
{
    // Without a design nothing is queued, and the loading screen stays until Escape closes it.
    if (!currentDesign)
        return;
    RenderJob base;
    // The panel's settings go in first; the assignments below then override those the sprites need
    // different.
    panel_.fillRenderSettings(base);
    base.refractiveIndex = 2.15f;
    base.dispersion = 0;
    base.clarity = 0.975f;
    for (int c = 0; c < 3; ++c) {
        base.stoneColor[c] = 1;
        base.windowColor[c] = 0;
        base.headShadowColor[c] = 0;
    }
    // convertSpritePixels compares with exactly 1, 0, 1 to find the background, so a change of
    // this colour must be made there too.
    base.backgroundColor[0] = 1;
    base.backgroundColor[1] = 0;
    base.backgroundColor[2] = 1;
    base.headShadowCosine = 0;
    base.owner = RENDER_OWNER_GAME_SPRITES;
    base.size = FALLING_GEM_SPRITE_SIDE;
    for (int i = 0; i < FALLING_GEM_SPRITE_COUNT; ++i) {
        RenderJob job(base);
        // The item is also the texture slot, so jobs may finish in any order. Item 16, for
        // example, is turned by 16 * 0.0981748 = 1.5708 radians, a quarter turn.
        job.item = i;
        {
            // The design is locked only while the job takes its stone from it, and released before
            // the job is queued.
            MutexGuard guard(currentDesign->lock);
            setJobStoneTurned(job, *currentDesign, float(i) * SPRITE_STEP_X_RAD, SPRITE_ANGLE_Y_RAD);
        }
        engine_->queue(job);
    }
}

void FallingGemEasterEgg::close()
{
    // A close without an open game frees the textures but neither stores a score nor asks for a
    // render.
    if (!open) {
        deleteTextures();
        return;
    }
    // The best score rises with each point during play, so leaving in the middle of a game keeps
    // it too.
    if (appConfig)
        appConfig->setString(GAME_HS_KEY, encodeHighScore(rules.highScore).c_str());
    deleteTextures();
    // Sprites still queued or rendering are of no use now, and the panel's own job was cancelled
    // when the game took the engine over.
    engine_->cancel(RENDER_OWNER_GAME_SPRITES, 0, FALLING_GEM_SPRITE_COUNT - 1);
    panel_.requestRender();
    UIDialog::close();
}

// ---- Input ----

bool FallingGemEasterEgg::onEvent(UIControl* sender, UIEventCode code, int64_t value)
{
    // Both pointers may be null; testing sender first keeps an event without a sender from
    // matching a missing button.
    if (sender && sender == closeButton) {
        close();
        return true;
    }
    return UIDialog::onEvent(sender, code, value);
}

UIControl* FallingGemEasterEgg::hitTest(int pointer, float x, float y)
{
    if (!visible)
        return nullptr;
    // Set here as well as in draw, so a press that arrives between a change of state and the next
    // frame is tested against the current state.
    if (closeButton)
        closeButton->visible = rules.state == GAME_STATE_GAME_OVER ? 1 : 0;
    for (UIControl* child : children)
        if (UIControl* hit = child->hitTest(pointer, x, y))
            return hit;
    return this;
}

bool FallingGemEasterEgg::onTouchDown(int pointer, float x, float y)
{
    rules.press(x, y);
    return true;
}

bool FallingGemEasterEgg::onKey(KeyCode key)
{
    if (key == KEY_ESCAPE)
        close();
    return true;
}

// ---- Sprites ----

void FallingGemEasterEgg::makeTextures()
{
    if (!texturesPending)
        return;
    // Cleared at once so that the names are made once per opening. They have no image until
    // uploadSprite gives them one.
    texturesPending = false;
    deleteTextures();
    GLuint names[FALLING_GEM_SPRITE_COUNT] = {};
    glGenTextures(FALLING_GEM_SPRITE_COUNT, names);
    for (int i = 0; i < FALLING_GEM_SPRITE_COUNT; ++i)
        spriteTextures[i] = names[i];
}

void FallingGemEasterEgg::deleteTextures()
{
    for (unsigned& texture : spriteTextures)
        deleteTexture(texture);
}

void FallingGemEasterEgg::collectSprites()
{
    // The limit counts jobs taken, including those ignored below, so a frame's work stays bounded
    // whatever the engine hands back.
    for (int taken = 0; taken < SPRITES_PER_FRAME && loadingProgress < FALLING_GEM_SPRITE_COUNT; ++taken) {
        RenderJob* job = engine_->findFinished(RENDER_OWNER_GAME_SPRITES);
        if (!job)
            break;
        const int k = job->item;
        // The range test guards both arrays, and the received flag keeps a repeated item from
        // counting twice: a progress of 64 means 64 different sprites.
        if (k >= 0 && k < FALLING_GEM_SPRITE_COUNT && !spriteReceived[k]) {
            uploadSprite(*job);
            spriteReceived[k] = true;
            ++loadingProgress;
        }
        // Ignored jobs are released as well.
        engine_->release(job);
    }
    // Reached only from the loading screen; the change of state ends the calls, so the intro
    // starts once.
    if (loadingProgress == FALLING_GEM_SPRITE_COUNT)
        rules.spritesLoaded();
}

// A job that is not the size asked for gives a transparent sprite rather than a read past its
// pixels.
void FallingGemEasterEgg::uploadSprite(const RenderJob& job)
{
    const int side = FALLING_GEM_SPRITE_SIDE;
    if (job.size == side && job.pixels.size() >= size_t(side) * size_t(side))
        convertSpritePixels(job.pixels.data(), side, spriteBytes_.data());
    else
        std::fill(spriteBytes_.begin(), spriteBytes_.end(), uint8_t(0));
    // collectSprites has already checked that the item is a valid index. The binding must come
    // first, as the parameters and the image go to the bound texture.
    bindTexture(spriteTextures[job.item]);
    setImageTextureParameters();
    // OpenGL copies the bytes during the call, so the one buffer serves the next sprite.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, spriteBytes_.data());
}

// ---- Drawing ----

float fallingGemFrameStep()
{
    // The environment is read once, at the first call. Text that is no number gives 0, which falls
    // back to frameDelta.
    static const float fixedStep = [] {
        const char* text = std::getenv(GAME_STEP_ENV);
        return text ? std::strtof(text, nullptr) : 0.0f;
    }();
    return fixedStep > 0 ? fixedStep : frameDelta;
}

void FallingGemEasterEgg::draw()
{
    if (!visible)
        return;
    makeTextures();
    const FallingGemLayout layout = fallingGemLayout();
    rect = UIRect(0, 0, CANVAS_WIDTH, virtualHeight);
    // Set before the rules advance, since they compare each gem with the floor; a resized canvas
    // moves it in the same frame.
    rules.floorY = virtualHeight;
    bindAtlas();
    drawTintedQuad(0, 0, CANVAS_WIDTH, virtualHeight, atlasWhitePatch.u1, atlasWhitePatch.v1, atlasWhitePatch.u2,
                   atlasWhitePatch.v2, RgbaColor {0, 0, 0, 1});
    if (uiFont)
        uiFont->setTextColor(1, 1, 1, 1);
    // The game moves by the clock in every state but its intro, which waits for a click (the
    // sprites load, the level text shows for its time, the gems fall, the retry line comes).
    if (rules.state != GAME_STATE_INTRO)
        requestNextFrame();
    // A case may change the state, and the new screen then appears in the next frame. The request
    // above comes before the switch, so the frame that ends the loading already has a successor to
    // show the intro, which asks for none itself.
    switch (rules.state) {
    case GAME_STATE_LOADING: drawLoading(layout); break;
    case GAME_STATE_INTRO: drawIntro(layout); break;
    case GAME_STATE_LEVEL_INTRO:
        drawLevelText(layout, 1);
        rules.advance(fallingGemFrameStep());
        break;
    case GAME_STATE_PLAYING: drawPlaying(layout); break;
    case GAME_STATE_GAME_OVER: drawGameOver(layout); break;
    default: break;
    }
    // After the switch, so the labels and squares tell the state as the rules left it.
    addTestRects(layout);
    if (closeButton) {
        closeButton->setGeometry(layout.closeCentreX, layout.closeCentreY, layout.closeSide, layout.closeSide);
        closeButton->visible = rules.state == GAME_STATE_GAME_OVER ? 1 : 0;
    }
    bindAtlas();
    // The children as UIDialog::draw draws them, but the close mark tinted for a dark panel: the
    // game's canvas is black in either theme.
    if (closeButton) {
        // A copy is dimmed, leaving the shared palette as it was.
        RgbaColor tint = themePalette[THEME_CLOSE_TINT_DARK_PANEL];
        tint.a *= 0.66f;
        closeButton->tint = tint;
    }
    UIControlCollection::draw();
    if (uiFont)
        uiFont->resetTextColor();
}

void FallingGemEasterEgg::drawLoading(const FallingGemLayout& layout)
{
    const char* text = "Loading, please wait...";
    drawText(layout.centreX, layout.loadingY, uiLargeTextSize, text, 1);
    const float width = uiFont ? uiFont->measureText(text, uiLargeTextSize) : 0;
    const float x = layout.centreX - width / 2;
    // With 16 of the 64 sprites received the bar covers a quarter of the text's width.
    const float share = float(loadingProgress) / FALLING_GEM_SPRITE_COUNT;
    drawSolidRect(x, x + width * share, layout.loadingBarY, layout.loadingBarHalfHeight, 1, 1, 1, 1);
    // Collected after the bar is drawn, so it shows the count of the frame before. The uploads
    // leave a sprite texture bound, hence the atlas binding that follows.
    collectSprites();
    bindAtlas();
}

void FallingGemEasterEgg::drawIntro(const FallingGemLayout& layout)
{
    drawText(layout.centreX, layout.introY[0], uiLargeTextSize, "Click the falling gems to push them away", 1);
    drawText(layout.centreX, layout.introY[1], uiLargeTextSize, "and stop them from breaking on the floor", 1);
    drawText(layout.centreX, layout.introY[2], uiTextSize, "Click anywhere to start...", 1);
}

void FallingGemEasterEgg::drawLevelText(const FallingGemLayout& layout, float alpha)
{
    char text[32];
    // Levels count from 0, so the first reads "Level 1".
    std::snprintf(text, sizeof text, "Level %d", int(rules.level + 1));
    if (uiFont)
        uiFont->setTextColor(1, 1, 1, alpha);
    drawText(layout.centreX, layout.levelY, uiLargeTextSize, text, 1);
    if (uiFont)
        uiFont->setTextColor(1, 1, 1, 1);
}

void FallingGemEasterEgg::drawPlaying(const FallingGemLayout& layout)
{
    // The level text fades out over the start of play: a timer of 0.25 gives alpha 0.75, and from
    // 1 on it is not drawn.
    if (rules.stateTimer < 1)
        drawLevelText(layout, 1 - rules.stateTimer);
    // One pass moves the gems and draws them through the callback, over the level text drawn
    // before it.
    rules.advance(fallingGemFrameStep(), [this](const FallingGem& gem) { drawGem(gem); });
    bindAtlas();
    drawHud();
}

// The sprite of the gem's frame, its half size around the centre, turned about the screen normal.
void FallingGemEasterEgg::drawGem(const FallingGem& gem)
{
    // The frame stays within 0..63: a new gem starts at a remainder of 63 and each step wraps at
    // 64.
    bindTexture(spriteTextures[gem.frame]);
    MatrixRestoreGuard restore(saveMatrix(GL_MODELVIEW_MATRIX));
    // Translating before rotating spins the gem about its own centre; the other order would swing
    // it around the canvas origin. The guard puts the matrix back for the next gem.
    glTranslatef(gem.x, gem.y, 0);
    glRotatef(gem.spinDeg, 0, 0, 1);
    const float h = gem.halfSize;
    drawTexturedQuad(-h, -h, h, h, 0, 0, 1, 1, gem.tint.r, gem.tint.g, gem.tint.b, gem.tint.a);
}

void FallingGemEasterEgg::drawGameOver(const FallingGemLayout& layout)
{
    drawText(layout.centreX, layout.gameOverY, uiLargeTextSize, "GAME OVER", 1);
    if (rules.stateTimer >= 1)
        drawText(layout.centreX, layout.retryY, uiTextSize, "Click anywhere to retry...", 1);
    // The timer must keep running here, as both the retry line and the retry press wait for it.
    rules.advance(fallingGemFrameStep());
    drawHud();
}

void FallingGemEasterEgg::drawHud()
{
    const FallingGemLayout layout = fallingGemLayout();
    // The text colour is state of the shared font, so white is restored after the half-transparent
    // lines.
    if (uiFont)
        uiFont->setTextColor(1, 1, 1, 0.5f);
    drawText(layout.scoreX, layout.hudY, uiTextSize, scoreText(rules.score).c_str(), 0);
    drawText(layout.highRightX, layout.hudY, uiTextSize, highScoreText(rules.highScore).c_str(), 2);
    if (uiFont)
        uiFont->setTextColor(1, 1, 1, 1);
}

// For the scripted runs: the state and score on the canvas rectangle, every falling gem's square
// and the close button when it shows.
void FallingGemEasterEgg::addTestRects(const FallingGemLayout& layout)
{
    if (!testRectsEnabled())
        return;
    char label[64];
    std::snprintf(label, sizeof label, "Game:state%d:level%d:score%d:high%d", int(rules.state), int(rules.level),
                  int(rules.score), int(rules.highScore));
    addTestRect(0, 0, CANVAS_WIDTH, virtualHeight, label);
    for (int i = 0; i < FALLING_GEM_COUNT; ++i) {
        const FallingGem& g = rules.gems[i];
        // Waiting and fading gems are left out because a press cannot hit them.
        if (g.state == FALLING_GEM_FALLING)
            addTestRect(g.hitX1, g.hitY1, g.hitX2, g.hitY2, "Game:gem" + std::to_string(i));
    }
    if (rules.state == GAME_STATE_GAME_OVER) {
        const float h = layout.closeSide / 2;
        addTestRect(layout.closeCentreX - h, layout.closeCentreY - h, layout.closeCentreX + h, layout.closeCentreY + h,
                    "Game:close");
        // A press retries from now on (FallingGemRules::press); the retry line shows by then.
        if (rules.stateTimer > 1)
            addTestRect(0, layout.retryY, CANVAS_WIDTH, layout.retryY + uiTextSize, "Game:retry");
    }
}
