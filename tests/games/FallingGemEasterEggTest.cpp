// The falling-gem game as a dialog at u = 1 (1024 x 768 client, canvas 800 x 600) over a scripted
// engine: the sprite jobs it queues, the loading, the layout and its pixels, the font colour it
// leaves, Escape and the close button, the stored best score and what closing hands back.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>

#include "core/geometry/GeometrySeams.h"
#include "core/raytrace/RenderJob.h"
#include "core/settings/ConfigFile.h"
#include "games/FallingGemEasterEgg.h"
#include "tests/support/FakeRenderPanel.h"
#include "tests/support/SeamScope.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestStones.h"
#include "tests/ui/WidgetTestSupport.h"
#include "ui/FrameRequests.h"
#include "ui/ThemePalette.h"
#include "ui/UIImageSelector.h"
#include "ui/WidgetDrawing.h"

using namespace testing_support;
using namespace widget_test;

namespace {

// Holds the jobs as the engine's slots would: queued, then done when the test says so (in its
// order), collected, released; cancels free them.
class ScriptedSpriteEngine final : public FallingGemSpriteEngine {
public:
    // Drops the jobs of every owner, whatever their state, and counts the call so that a test can
    // see that opening the game took the engine over once.
    void cancelAll() override
    {
        ++cancelAllCalls;
        jobs.clear();
    }
    // Keeps its own copy and marks only that copy queued, so the caller may reuse one job for the
    // next item. It accepts every job: a full engine is not played here.
    bool queue(const RenderJob& job) override
    {
        auto slot = std::make_unique<RenderJob>(job);
        slot->state = RENDER_JOB_QUEUED;
        jobs.push_back(std::move(slot));
        return true;
    }
    // Searches in queue order, not in the order the jobs were finished. The job is marked as
    // collecting, so a second call passes over it, but it stays in the deque, and the pointer
    // stays good, until release or a cancel removes it.
    RenderJob* findFinished(int32_t owner) override
    {
        for (auto& job : jobs)
            if (job->state == RENDER_JOB_DONE && job->owner == owner) {
                job->state = RENDER_JOB_COLLECTING;
                return job.get();
            }
        return nullptr;
    }
    // Finds the job by address and frees it, so the pointer is dead afterwards. An address that is
    // not held changes nothing.
    void release(RenderJob* job) override
    {
        for (auto it = jobs.begin(); it != jobs.end(); ++it)
            if (it->get() == job) {
                jobs.erase(it);
                return;
            }
    }
    // Both ends of the item range are included, and a job goes in any state, finished or
    // collecting too. The iterator comes from erase, since erasing from a deque invalidates the
    // old one.
    void cancel(int32_t owner, int32_t firstItem, int32_t lastItem) override
    {
        for (auto it = jobs.begin(); it != jobs.end();)
            if ((*it)->owner == owner && (*it)->item >= firstItem && (*it)->item <= lastItem)
                it = jobs.erase(it);
            else
                ++it;
    }

    // Finishes the queued job of the item with every pixel in one colour.
    void finish(int item, float r = 0.5f, float g = 0.5f, float b = 0.5f)
    {
        // Only a queued job is finished: an item that was cancelled, collected or already done is
        // left alone.
        for (auto& job : jobs)
            if (job->item == item && job->state == RENDER_JOB_QUEUED) {
                // The pixels are filled before the state says done, as a collector expects; a job
                // of size 128 gets 128 * 128 = 16384 of them.
                job->pixels.assign(size_t(job->size) * size_t(job->size), RenderPixel {r, g, b, 1});
                job->state = RENDER_JOB_DONE;
            }
    }
    // Counts jobs in any state, so zero means that the owner has nothing queued, waiting or in
    // collection.
    int count(int32_t owner) const
    {
        int n = 0;
        for (const auto& job : jobs)
            n += job->owner == owner;
        return n;
    }

    // Held by pointer, so that a job handed out by findFinished keeps its address while others are
    // added or erased.
    std::deque<std::unique_ptr<RenderJob>> jobs;
    int cancelAllCalls = 0;
};

// The panel's settings as the owner fills them: a few values the game keeps, others it overrides;
// and the renders asked of the panel.
class SpritePanel final : public testing_support::FakeRenderPanel {
public:
    // The bounce limit of 9 and the eye at z = 12 must come through to the sprite jobs. The other
    // values differ from the game's on purpose: 1.54 must become 2.15, the green of 0.7 must
    // become 0 and the size of 96 must become 128, so a missed override shows.
    void fillRenderSettings(RenderJob& job) override
    {
        job.bounceLimit = 9;
        job.refractiveIndex = 1.54f;
        job.dispersion = 0.02f;
        job.backgroundColor[1] = 0.7f;
        job.size = 96;
        job.eye = {0, 0, 12};
    }
    void requestRender() override { ++requests; }
    int requests = 0;
};

// Runs a real dialog with the scripted engine and panel in place of the render slots. The config
// file and the current design are globals which the game reads when shown, so both are set before
// a test can call show.
class FallingGemDialogTest : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be asked for here
        // before anything is built on it.
        if (IsSkipped())
            return;
        appConfig = new ConfigFile();
        appConfig->load(home.file("config"));
        design = cube();
        currentDesign = design.get();
        game = std::make_unique<FallingGemEasterEgg>(&listener, renders, &engine);
    }
    void TearDown() override
    {
        // The game goes first, while the config, the design and the seams it works with are still
        // in place; the base class is taken down last.
        game.reset();
        seams.restore();
        currentDesign = nullptr;
        delete appConfig;
        appConfig = nullptr;
        WidgetTest::TearDown();
    }

    // Runs one frame with the given time step, set before the draw that reads it. A step of 0
    // draws the present state without moving the clock.
    void frame(float seconds = 0.02f)
    {
        frameDelta = seconds;
        beginCanvasFrame();
        game->draw();
    }
    // Opened, every sprite delivered in one colour and collected: the intro.
    void loadEverything(float grey = 0.5f)
    {
        game->show();
        for (int i = 0; i < FALLING_GEM_SPRITE_COUNT; ++i)
            engine.finish(i, grey, grey, grey);
        // Sixty-four sprites at eight a frame take exactly eight frames.
        for (int f = 0; f < 8; ++f)
            frame();
        // A failed ASSERT returns only from this helper; the calling test goes on.
        ASSERT_EQ(game->rules.state, GAME_STATE_INTRO);
    }
    // "r,g,b,a" of the pixel under canvas (x, y) (1.28 pixels a unit).
    std::string canvasPixel(float x, float y) const
    {
        // The client is 1024 wide for 800 canvas units, so canvas (400, 300) is read at pixel
        // (512, 384).
        const Rgba8 p = gl->pixel(int(x * 1.28f), int(y * 1.28f));
        return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "," + std::to_string(p.a);
    }

    // Members are destroyed in reverse order, so the folder outlives all that may use it, and the
    // panel and engine outlive the game that refers to them.
    TempDir home;
    std::unique_ptr<Design> design;
    SeamScope seams;
    SpritePanel renders;
    ScriptedSpriteEngine engine;
    std::unique_ptr<FallingGemEasterEgg> game;
};

} // namespace

// ---- Opening ----

TEST_F(FallingGemDialogTest, ShowTakesTheEngineAndQueuesSixtyFourWhiteStonesOnMagenta)
{
    game->show();
    EXPECT_EQ(engine.cancelAllCalls, 1);
    ASSERT_EQ(engine.jobs.size(), 64u);
    for (int i = 0; i < 64; ++i) {
        SCOPED_TRACE(i);
        const RenderJob& job = *engine.jobs[size_t(i)];
        EXPECT_EQ(job.owner, RENDER_OWNER_GAME_SPRITES);
        EXPECT_EQ(job.item, i);
        EXPECT_EQ(job.size, 128);
        EXPECT_FLOAT_EQ(job.refractiveIndex, 2.15f);
        EXPECT_FLOAT_EQ(job.dispersion, 0);
        EXPECT_FLOAT_EQ(job.clarity, 0.975f);
        EXPECT_FLOAT_EQ(job.headShadowCosine, 0);
        EXPECT_EQ(job.bounceLimit, 9); // the panel's
        EXPECT_FLOAT_EQ(job.eye.z, 12);
        for (int c = 0; c < 3; ++c) {
            EXPECT_FLOAT_EQ(job.stoneColor[c], 1);
            EXPECT_FLOAT_EQ(job.windowColor[c], 0);
            EXPECT_FLOAT_EQ(job.headShadowColor[c], 0);
            // Red and blue 1 with green 0 is the magenta that the sprite conversion later turns
            // transparent.
            EXPECT_FLOAT_EQ(job.backgroundColor[c], c == 1 ? 0 : 1);
        }
        EXPECT_FLOAT_EQ(job.squaredRadius, design->maxSquaredRadius);
        std::vector<MeshTriangle> expected;
        // Sixty-four steps of 0.0981748 add up to 2 pi, so the sprites make one full turn and the
        // last leads back to the first; item 16 is a quarter turn. The second angle, the tilt, is
        // the same for all.
        design->rotatedTriangles(float(i) * 0.0981748f, 0.20944f, expected);
        ASSERT_EQ(job.triangles.size(), expected.size());
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(job.triangles.front().vertex0.x, expected.front().vertex0.x);
        EXPECT_EQ(job.triangles.back().vertex2.y, expected.back().vertex2.y);
    }
    EXPECT_EQ(inputManager->inputRoot, game.get());
    EXPECT_EQ(game->rules.state, GAME_STATE_LOADING);
    EXPECT_EQ(game->rules.level, 0);
    EXPECT_EQ(game->rules.score, 0);
}

// ---- Loading ----

TEST_F(FallingGemDialogTest, LoadingCountsSixtyFourSpritesEightAFrameInWhateverOrder)
{
    game->show();
    // The last item is delivered first, to show that progress counts sprites and does not follow
    // the item number.
    engine.finish(63);
    frame();
    EXPECT_EQ(game->loadingProgress, 1);
    EXPECT_EQ(game->rules.state, GAME_STATE_LOADING); // item 63 first is not the end
    for (int i = 0; i < 63; ++i)
        engine.finish(i);
    // One sprite is in already, so eight a frame gives 1 + 8 = 9, then 17 and so on to 57; the
    // eighth frame finds only seven left.
    const int expected[] = {9, 17, 25, 33, 41, 49, 57, 64};
    for (int progress : expected) {
        frame();
        EXPECT_EQ(game->loadingProgress, progress);
        EXPECT_EQ(game->rules.state, progress == 64 ? GAME_STATE_INTRO : GAME_STATE_LOADING);
    }
    EXPECT_EQ(engine.count(RENDER_OWNER_GAME_SPRITES), 0); // every job collected and released
    for (unsigned texture : game->spriteTextures)
        EXPECT_NE(texture, 0u);
}

// Item 0 is left out, so the count stops at 63 however many frames pass, and a press does not get
// past the loading either.
TEST_F(FallingGemDialogTest, AMissingSpriteKeepsTheGameLoading)
{
    game->show();
    for (int i = 1; i < 64; ++i)
        engine.finish(i);
    for (int f = 0; f < 20; ++f)
        frame();
    EXPECT_EQ(game->loadingProgress, 63);
    EXPECT_EQ(game->rules.state, GAME_STATE_LOADING);
    click(400, 300);
    EXPECT_EQ(game->rules.state, GAME_STATE_LOADING);
}

// ---- Layout and pixels ----

TEST_F(FallingGemDialogTest, LayoutAtUiScaleOne)
{
    const FallingGemLayout l = fallingGemLayout();
    EXPECT_FLOAT_EQ(l.loadingY, 270);
    EXPECT_FLOAT_EQ(l.loadingBarY, 304);
    EXPECT_FLOAT_EQ(l.loadingBarHalfHeight, 1.5f);
    EXPECT_FLOAT_EQ(l.introY[0], 198);
    EXPECT_FLOAT_EQ(l.introY[1], 224);
    EXPECT_FLOAT_EQ(l.introY[2], 276);
    EXPECT_FLOAT_EQ(l.levelY, 287);
    EXPECT_FLOAT_EQ(l.gameOverY, 240);
    EXPECT_FLOAT_EQ(l.retryY, 292);
    EXPECT_FLOAT_EQ(l.hudY, 580);
    EXPECT_FLOAT_EQ(l.scoreX, 4);
    EXPECT_FLOAT_EQ(l.highRightX, 796);
    // With a side of 34 the button reaches from 762 to 796 across and from 4 to 38 down, which
    // leaves the same margin of 4 units that the score and the high score keep.
    EXPECT_FLOAT_EQ(l.closeCentreX, 779);
    EXPECT_FLOAT_EQ(l.closeCentreY, 21);
    EXPECT_FLOAT_EQ(l.closeSide, 34);
}

// The bar is centred at y = 304 with a half height of 1.5, so it covers 302.5 to 305.5 and a probe
// at 307 must be black. The probes along x keep 2 units away from the ends, clear of edge
// rounding.
TEST_F(FallingGemDialogTest, LoadingDrawsABlackCanvasAndABarOfTheSpritesReceived)
{
    game->show();
    for (int i = 0; i < 32; ++i)
        engine.finish(i);
    for (int f = 0; f < 4; ++f)
        frame();
    ASSERT_EQ(game->loadingProgress, 32);
    frame(); // the bar of 32 sprites: half the text's width
    // The bar is as wide as this text, so the string and size here must match what the game draws.
    const float width = uiFont->measureText("Loading, please wait...", 26);
    const float x0 = 400 - width / 2;
    EXPECT_EQ(canvasPixel(x0 + 2, 304), "255,255,255,255");
    EXPECT_EQ(canvasPixel(x0 + width / 2 - 2, 304), "255,255,255,255");
    EXPECT_EQ(canvasPixel(x0 + width / 2 + 2, 304), "0,0,0,255");
    EXPECT_EQ(canvasPixel(x0 + 2, 307), "0,0,0,255");
    EXPECT_EQ(canvasPixel(20, 20), "0,0,0,255");
    EXPECT_EQ(canvasPixel(790, 590), "0,0,0,255");
}

TEST_F(FallingGemDialogTest, GemsAreDrawnFromTheirSpriteTinted)
{
    // White sprites let the tint alone decide the colour that is read back.
    loadEverything(1);
    game->rules.random.seed(1);
    click(400, 300);
    ASSERT_EQ(game->rules.state, GAME_STATE_LEVEL_INTRO);
    // A full second ends the level intro.
    frame(1.0f);
    ASSERT_EQ(game->rules.state, GAME_STATE_PLAYING);
    frame(0); // releases gem 0
    FallingGem& g = game->rules.gems[0];
    ASSERT_EQ(g.state, FALLING_GEM_FALLING);
    g.tint = {1, 0, 0, 1};
    // Spin and fall are stopped so that the gem stays where the probes look for it.
    g.spinRateDegPerSecond = 0;
    g.spinDeg = 0;
    g.speed = 0;
    g.y = 300;
    g.x = 400;
    g.halfSize = 40;
    // Keeps the next gem from being released into the picture.
    game->rules.spawnDelay = 100;
    frame(0);
    EXPECT_EQ(canvasPixel(400, 300), "255,0,0,255");
    // 37 units from the centre on both axes is just inside the half size of 40.
    EXPECT_EQ(canvasPixel(437, 337), "255,0,0,255");
    // Turned by 45 degrees: the corner goes dark and the diamond's tip reaches further along x.
    g.spinDeg = 45;
    // The turned square's tips lie 40 * 1.414 = 56.6 from the centre. The probe 50 along x is now
    // inside, while the old corner, at 37 + 37 = 74 by the diamond's measure, is outside.
    frame(0);
    EXPECT_EQ(canvasPixel(437, 337), "0,0,0,255");
    EXPECT_EQ(canvasPixel(450, 300), "255,0,0,255");
    EXPECT_EQ(canvasPixel(400, 380), "0,0,0,255");
}

// Every state but the intro, which waits for a click, moves by the clock and asks for frames.
TEST_F(FallingGemDialogTest, TheFontColourIsOpaqueBlackAfterEveryStateAndAllButTheIntroAskForFrames)
{
    for (int state = GAME_STATE_LOADING; state <= GAME_STATE_GAME_OVER; ++state) {
        SCOPED_TRACE(state);
        if (!game->open)
            game->show();
        game->rules.state = state;
        // Half a second is short of the full second that ends a level intro, so the forced state
        // lasts through the frame.
        game->rules.stateTimer = 0.5f;
        // Requests left by show or by the state before would otherwise count as this state's.
        clearFrameRequests();
        frame();
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(uiFont->textColor[k], 0);
        EXPECT_FLOAT_EQ(uiFont->textColor[3], 1);
        EXPECT_EQ(framesRequestedAt(widgetTime()), state != GAME_STATE_INTRO);
    }
    clearFrameRequests();
}

// ---- Input and closing ----

TEST_F(FallingGemDialogTest, EscapeClosesInEveryStateAndHandsTheScreenBack)
{
    for (int state = GAME_STATE_LOADING; state <= GAME_STATE_GAME_OVER; ++state) {
        SCOPED_TRACE(state);
        // This reads back as 0, so the score stored in the round before cannot pass for this
        // one's.
        appConfig->setString(GAME_HS_KEY, "0");
        game->show();
        frame();
        game->rules.state = state;
        // Set after show, which loads the stored score over it, and different for each state.
        game->rules.highScore = uint16_t(100 + state);
        focusManager->keyPress(KEY_ESCAPE);
        EXPECT_FALSE(game->open);
        EXPECT_EQ(inputManager->inputRoot, &screen);
        EXPECT_EQ(decodeHighScore(appConfig->getString(GAME_HS_KEY, "")), 100 + state);
        for (unsigned texture : game->spriteTextures)
            EXPECT_EQ(texture, 0u);
    }
    // One close event for each of the five states.
    EXPECT_EQ(listener.count(EVENT_CLOSED), 5);
}

TEST_F(FallingGemDialogTest, EveryKeyIsTaken)
{
    game->show();
    // The keys go straight to the dialog, so its answer is what is tested. Escape is left out
    // because it closes the game.
    for (KeyCode key : {KeyCode('Q'), KeyCode(KEY_TAB), KeyCode(KEY_DELETE)})
        EXPECT_TRUE(game->onKey(key));
    EXPECT_TRUE(game->open);
}

TEST_F(FallingGemDialogTest, ACloseWhileLoadingLeavesNoSpriteJobAndAsksOneRender)
{
    game->show();
    // Ten are done but a frame collects eight, so items 8 and 9 are still waiting when the close
    // comes.
    for (int i = 0; i < 10; ++i)
        engine.finish(i);
    frame();
    // One collected, two done and waiting, the rest queued: all go.
    engine.finish(40);
    engine.finish(41);
    RenderJob other;
    // A job of another owner must survive: closing cancels by owner, unlike show, which clears the
    // whole engine.
    other.owner = RENDER_OWNER_RENDER_PANEL;
    engine.queue(other);
    ASSERT_EQ(renders.requests, 0);
    focusManager->keyPress(KEY_ESCAPE);
    EXPECT_EQ(engine.count(RENDER_OWNER_GAME_SPRITES), 0);
    EXPECT_EQ(engine.count(RENDER_OWNER_RENDER_PANEL), 1);
    // The panel's own jobs went when the game opened, so closing asks it once to render again.
    EXPECT_EQ(renders.requests, 1);
}

TEST_F(FallingGemDialogTest, TheCloseButtonShowsOnlyAtGameOver)
{
    loadEverything();
    game->rules.random.seed(2);
    click(400, 300);
    frame(1.0f);
    ASSERT_EQ(game->rules.state, GAME_STATE_PLAYING);
    game->rules.score = 3;
    click(779, 21); // no button while playing: a press that misses
    EXPECT_TRUE(game->open);
    EXPECT_EQ(game->rules.score, 2);
    game->rules.state = GAME_STATE_GAME_OVER;
    // The close button works at once at game over; only the press for a new game has to wait a
    // second.
    game->rules.stateTimer = 0;
    frame();
    EXPECT_TRUE(game->closeButton->visible);
    EXPECT_FLOAT_EQ(game->closeButton->cx, 779);
    EXPECT_FLOAT_EQ(game->closeButton->cy, 21);
    EXPECT_FLOAT_EQ(2 * game->closeButton->halfWidth, 34);
    click(779, 21);
    EXPECT_FALSE(game->open);
    EXPECT_EQ(inputManager->inputRoot, &screen);
}

// The game's canvas is black in either theme: its close mark is light in both (the Light
// theme's mark for its bright panels would be dark grey on black).
TEST_F(FallingGemDialogTest, TheCloseMarkIsLightOnTheBlackCanvasInBothThemes)
{
    loadEverything();
    for (bool light : {false, true}) {
        SCOPED_TRACE(light ? "Light" : "Dark");
        applyTheme(light, THEME_DEFAULT_HUE);
        game->rules.state = GAME_STATE_GAME_OVER;
        game->rules.stateTimer = 0;
        frame();
        const RgbaColor& tint = game->closeButton->tint;
        // The weakest channel times alpha is the least brightness the mark has over black: 0.9 at
        // an alpha of 0.5 gives 0.45 and passes.
        EXPECT_GT(std::min({tint.r, tint.g, tint.b}) * tint.a, 0.4f);
    }
    // The theme is shared by the whole program, so later tests get the default back.
    applyTheme(false, THEME_DEFAULT_HUE);
}

TEST_F(FallingGemDialogTest, APlayedGameEndsAtTheFloor)
{
    loadEverything();
    game->rules.random.seed(3);
    click(10, 10);
    frame(1.0f);
    ASSERT_EQ(game->rules.state, GAME_STATE_PLAYING);
    // At most 400 * 0.05 = 20 seconds. The slowest gem of level 0 falls 90 units a second and
    // crosses the canvas in about 7, so the limit only stops an endless loop.
    for (int f = 0; f < 400 && game->rules.state == GAME_STATE_PLAYING; ++f)
        frame(0.05f);
    EXPECT_EQ(game->rules.state, GAME_STATE_GAME_OVER);
    // Passes the second during which game over ignores presses.
    frame(1.1f);
    click(400, 300);
    EXPECT_EQ(game->rules.state, GAME_STATE_LEVEL_INTRO);
}

// ---- The stored best score ----

TEST_F(FallingGemDialogTest, TheBestScoreSurvivesCloseAndShow)
{
    game->show();
    game->rules.highScore = 1234;
    // Closing writes the score to the config and the next show reads it back.
    game->close();
    game->show();
    EXPECT_EQ(game->rules.highScore, 1234);
}

TEST_F(FallingGemDialogTest, AnEditedBestScoreReadsZeroAndIsOverwrittenAtClose)
{
    const std::string written = encodeHighScore(1234);
    std::vector<std::string> edited = {"", "12345", "XYZ"};
    for (size_t i = 0; i < 8; ++i) {
        std::string changed = written;
        // Each of the eight digits is changed in turn, to 7 or, where it is 7 already, to 8, so
        // the text differs from the written one every time.
        changed[i] = changed[i] == '7' ? '8' : '7';
        edited.push_back(changed);
    }
    for (const std::string& value : edited) {
        SCOPED_TRACE(value);
        appConfig->setString(GAME_HS_KEY, value.c_str());
        game->show();
        EXPECT_EQ(game->rules.highScore, 0);
        game->close();
        // The close stores a proper 0, so the damaged text does not stay in the config.
        EXPECT_STREQ(appConfig->getString(GAME_HS_KEY, ""), encodeHighScore(0).c_str());
    }
}
