// The render panel's frames in a real GL context at 1024 x 768: the texture, progressive
// rendering against a scripted engine (and once against the real one), the option rows' places,
// the layout change and the inset, "Save Image", and pictures of both layouts in both themes.
#include <GL/gl.h>
#include <lodepng.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "core/model/Mutex.h"
#include "core/raytrace/RayTraceEngine.h"
#include "render/RenderImage.h"
#include "render/RenderViewSeams.h"
#include "screens/DesignView.h"
#include "screens/ScreenViews.h"
#include "tests/render/RenderViewTestSupport.h"
#include "tests/support/BuiltSkin.h"
#include "tests/support/FixedWidgetTime.h"
#include "tests/support/SeamScope.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitFor.h"
#include "ui/EditSession.h"
#include "ui/FrameRequests.h"
#include "ui/ResourceFile.h"
#include "ui/TestRects.h"
#include "ui/Texture.h"
#include "ui/UIImageSelector.h"
#include "ui/UINumericEdit.h"
#include "ui/UIPropertyList.h"
#include "ui/UIPropertySlider.h"
#include "ui/UISkin.h"
#include "ui/UIVerticalScrollbar.h"

namespace {

using render_test::PanelFixture;

using render_test::CountingErrors;
using render_test::DialogAnswer;

// The common base of the frame tests here and of the picture tests further down, which extend its
// SetUp and TearDown.
class RenderViewDrawTest : public render_test::PanelGlTest { };

int textureWidth(unsigned texture)
{
    // The query reads whichever texture is bound, so this one has to be bound first.
    bindTexture(texture);
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    return width;
}

TEST_F(RenderViewDrawTest, TheTextureIsMadeOnceAtTheSideTheSettingAsks)
{
    for (const auto& [setting, width] : {std::pair {720, 1024}, std::pair {1024, 1024}, std::pair {1025, 2048},
                                         std::pair {200, 512}, std::pair {-3, 512}}) {
        SCOPED_TRACE(setting);
        appConfig->setInt(RENDER_HIGH_RES_MAX, setting);
        // The old panel must go after the setting is changed, so that the next one is built with
        // the new value and makes its own texture.
        scene->panel.reset();
        RenderView& p = panel();
        scene->frame();
        ASSERT_NE(p.texture, 0u);
        EXPECT_EQ(textureWidth(p.texture), width);
        const unsigned first = p.texture;
        scene->frame();
        EXPECT_EQ(p.texture, first) << "made once";
    }
}

TEST_F(RenderViewDrawTest, AChangeShowsLowThenHighThenNothingMore)
{
    RenderView& p = panel();
    render_test::ScriptedEngine& engine = scene->engine;
    // The first frame submits the low job, the second shows it and submits the high one, the third
    // shows that, and the fourth must add nothing.
    for (int i = 0; i < 4; ++i)
        scene->frame();
    EXPECT_EQ(engine.submitted, (std::vector<int> {200, 400}));
    EXPECT_EQ(p.imageSize, 400);
    // Both finished jobs go back to the engine once their pixels are taken.
    EXPECT_EQ(engine.releases, 2);
    ASSERT_EQ(engine.submittedJobs.size(), 2u);
    const RenderJob& refined = *engine.submittedJobs[1];
    EXPECT_FLOAT_EQ(refined.refractiveIndex, 1.54f) << "the refinement keeps the low job's optics";
    EXPECT_EQ(refined.triangles.size(), engine.submittedJobs[0]->triangles.size());
    EXPECT_GT(refined.triangles.size(), 0u);
    EXPECT_FLOAT_EQ(refined.squaredRadius, currentDesign->maxSquaredRadius);

    engine.submitted.clear();
    // With low equal to high the first image is already the final one, so a single job of 300 is
    // expected.
    p.lowResolutionSlider->setValue(300);
    p.highResolutionSlider->setValue(300);
    for (int i = 0; i < 4; ++i)
        scene->frame();
    EXPECT_EQ(engine.submitted, (std::vector<int> {300})) << "equal resolutions: no refinement";

    engine.submitted.clear();
    // The engine turns down one submit. Its list holds the refused attempt too, hence two entries
    // of 300 below for one render.
    engine.refuseNext = 1;
    p.requestRender();
    scene->frame();
    EXPECT_TRUE(p.renderRequested) << "refused: tried again next frame";
    scene->frame();
    EXPECT_FALSE(p.renderRequested);
    EXPECT_EQ(engine.submitted, (std::vector<int> {300, 300}));
}

// Scripted runs wait on the "Render:refined" rectangle instead of on the picture: it is there only
// while the image shown is the last one of the last request and no press holds the panel.
TEST_F(RenderViewDrawTest, ScriptedRunsAreToldWhenTheImageShownIsFinal)
{
    const std::string rects = scene->home.file("rects");
    // Set before the first frame, so that the rectangles are written from the start.
    setenv(TEST_RECTS_ENV_NAME, rects.c_str(), 1);
    RenderView& p = panel();
    // Draws one frame and returns the label from its name to the end of its line, without the
    // coordinates in front, or an empty string if the frame did not write it.
    auto refinedLabel = [&] {
        scene->frame();
        flushTestRects();
        const std::string& text = lastTestRectsText();
        const size_t at = text.find("Render:refined");
        return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
    };
    EXPECT_EQ(refinedLabel(), "") << "the low render submitted";
    EXPECT_EQ(refinedLabel(), "") << "the low image shown, its refinement submitted";
    EXPECT_EQ(refinedLabel(), "Render:refined 1 0.0 0.0");
    EXPECT_EQ(refinedLabel(), "Render:refined 1 0.0 0.0") << "at rest";

    const float x = p.imageSquare.cx, y = p.imageSquare.cy;
    p.onTouchDown(0, x, y);
    EXPECT_EQ(refinedLabel(), "") << "a press holds the panel";
    // Ten units to the right turn the stone by half a degree per unit, which is the 5.0 in the
    // last label; the number after the name has gone from 1 to 2.
    p.onTouchMove(0, x + 10, y);
    p.onTouchUp(0, x + 10, y);
    EXPECT_EQ(refinedLabel(), "") << "the turned stone's low render submitted";
    EXPECT_EQ(refinedLabel(), "");
    EXPECT_EQ(refinedLabel(), "Render:refined 2 0.0 5.0");
    // The environment belongs to the whole process, so it would otherwise reach the tests that
    // follow.
    unsetenv(TEST_RECTS_ENV_NAME);
}

TEST_F(RenderViewDrawTest, TheRefinementTakesTheHighResolutionAsItIsWhenTheLowImageArrives)
{
    RenderView& p = panel();
    render_test::ScriptedEngine& engine = scene->engine;
    // The 200 job is out after this frame. Moving the slider now shows that the refinement size is
    // read when the low image arrives, not when the request was made.
    scene->frame();
    p.highResolutionSlider->setValue(500);
    scene->frame();
    // The slider's own render request follows the refinement (the engine lets the smaller job
    // cancel it).
    EXPECT_EQ(engine.submitted, (std::vector<int> {200, 500, 200}));
}

TEST_F(RenderViewDrawTest, AFinishedJobOfAnotherOwnerIsLeftForIt)
{
    auto design = testing_support::cube();
    startRayTraceEngine(2);
    RenderJob other;
    other.owner = RENDER_OWNER_TILT_SWEEP;
    // Small, so that the real engine finishes it at once.
    other.size = 8;
    other.refractiveIndex = 1.5f;
    other.bounceLimit = 6;
    other.eye = Vec3f {0, 0, 65};
    design->rotatedTriangles(0, 0, other.triangles);
    other.squaredRadius = design->maxSquaredRadius;
    RenderTicket ticket = 0;
    ASSERT_TRUE(queueRenderJob(other, &ticket));
    // The job must be finished before the panel draws: a finished job is what the panel's search
    // for results could wrongly take.
    ASSERT_EQ(waitForRenderJob(ticket), RENDER_STATUS_DONE);
    {
        RenderView real(nullptr);
        beginCanvasFrame();
        real.draw();
        // Still done, so the panel neither took nor released it and its owner can collect it
        // later.
        EXPECT_EQ(renderJobStatus(ticket), RENDER_STATUS_DONE);
    }
    // The panel was destroyed at the end of the block, and the shared engine ended with it.
    EXPECT_EQ(rayTraceEngine, nullptr);
}

TEST_F(RenderViewDrawTest, TheFullLayoutStacksTheRowsFromTheTopOfTheOptionPanel)
{
    RenderView& p = panel();
    // Setting the flag and calling layout puts the panel in its final place at once, where
    // setFullLayout would move it over several frames.
    p.fullLayout = true;
    p.layout();
    scene->frame();
    EXPECT_FLOAT_EQ(p.materialList->rowRect.y1, 145.5f);
    EXPECT_FLOAT_EQ(p.materialList->rowRect.y2, 185.5f);
    EXPECT_FLOAT_EQ(p.lightingModelList->rowRect.y1, 603);
    EXPECT_FLOAT_EQ(p.lightingModelList->rowRect.y2, 643);
    EXPECT_FLOAT_EQ(p.materialList->rowRect.x1, 342.5f);
    EXPECT_FLOAT_EQ(p.scrollRange, 303);
    EXPECT_STREQ(p.refractiveIndexSlider->field->shownText, "1.54");
    EXPECT_FLOAT_EQ(p.xRotationSlider->rowRect.y1, 508);
    const UIRect box = p.materialList->boxRect;
    EXPECT_EQ(p.hitTest(0, box.cx, box.cy), p.materialList) << "a row is pressed where it is drawn";

    // The scrollbar runs from 0 to 1 over the scroll range, so 1 moves the rows up by all 303
    // units: 145.5 becomes -157.5.
    p.scrollbar->setValue(1);
    scene->frame();
    EXPECT_FLOAT_EQ(p.materialList->rowRect.y1, 145.5f - 303);
    EXPECT_NE(p.hitTest(0, p.materialList->boxRect.cx, p.materialList->boxRect.cy), p.materialList)
        << "nor where it is scrolled out of the panel";
}

// Scripted runs aim at the rows once the panel has arrived ("Render:still").
TEST_F(RenderViewDrawTest, TheLayoutChangeTakesAFiftiethOfASecondPerStep)
{
    testing_support::ScopedEnv rects(TEST_RECTS_ENV_NAME, scene->home.file("rects").c_str());
    const auto drawnStill = [&] {
        scene->frame();
        flushTestRects();
        // The space in front and the line end behind keep the search to this exact name.
        return lastTestRectsText().find(" Render:still\n") != std::string::npos;
    };
    RenderView& p = panel();
    EXPECT_TRUE(drawnStill()) << "at rest in its place";
    EXPECT_FALSE(p.fullLayout);
    p.setFullLayout(true);
    // Half of the 0.05 seconds the whole change takes, so one frame brings the progress to 0.5 and
    // a second one to the end.
    frameDelta = 0.025f;
    EXPECT_FALSE(drawnStill()) << "half way";
    EXPECT_FLOAT_EQ(p.layoutChange.progress, 0.5f);
    // Half way from the place beside the design view to the full place: x from 380 to 4 is 192, y
    // from 403.6 to 76 is 239.8.
    EXPECT_FLOAT_EQ(p.rect.x1, (380 + 4) / 2.0f);
    EXPECT_FLOAT_EQ(p.rect.y1, (403.6f + 76) / 2);
    EXPECT_TRUE(drawnStill()) << "arrived";
    // A global that later tests share, so it goes back to zero.
    frameDelta = 0;
    EXPECT_FLOAT_EQ(p.rect.x1, 4);
    EXPECT_FLOAT_EQ(p.rect.y1, 76);
    EXPECT_TRUE(p.saveImageButton->visible);
}

// The panel keeps the frames coming while it moves or waits for work, and not once all is in.
// Frames while the panel moves; while work is out only one look now and then (the job's end wakes
// the loop); nothing at rest.
TEST_F(RenderViewDrawTest, ThePanelAsksForFramesWhileItMovesOnlyALookWhileWorkIsOutAndNothingAtRest)
{
    // With the clock held still, a due time can be compared with now without the running time of
    // the test shifting it.
    const testing_support::FixedWidgetTime now(50);
    RenderView& p = panel();
    render_test::ScriptedEngine& engine = scene->engine;
    frameDelta = 0.01f;
    // Brings the first render to its end, so that each case starts from rest.
    for (int i = 0; i < 4; ++i)
        scene->frame();
    RenderJob toolJob;
    toolJob.owner = RENDER_OWNER_MANUAL_OPTIMIZER;
    // From least to most: no pass wanted, one pass due within the look interval, or frames one
    // after another.
    enum Asks { NOTHING, A_LOOK, FRAMES };
    const auto asked = [] {
        const double now = widgetTime();
        if (framesRequestedAt(now))
            return FRAMES;
        // A negative due time means that no pass is planned.
        const double due = frameDueAt();
        return due >= 0 && due <= now + WORK_OUT_LOOK_SECONDS ? A_LOOK : NOTHING;
    };
    // A case starts the work with moving and ends it with resting; whileMoving is what one frame
    // must ask for in between.
    struct Case {
        const char* what;
        std::function<void()> moving, resting;
        Asks whileMoving;
    } cases[] = {
        {"the panel's job out", [&] { p.requestRender(); },
         [&] {
             for (int i = 0; i < 4; ++i)
                 scene->frame();
         },
         A_LOOK},
        {"a render the engine refused", [&] { engine.refuseNext = 1, p.requestRender(); },
         [&] {
             // The checked frame used up the refusal. These four submit the low job, show it and
             // submit the high one, show that, and rest.
             for (int i = 0; i < 4; ++i)
                 scene->frame();
         },
         A_LOOK},
        {"a tool's job out on the shared engine", [&] { engine.queue(toolJob); }, [&] { engine.queuedJobs.clear(); },
         A_LOOK},
        {"the layout change", [&] { p.setFullLayout(!p.fullLayout); },
         [&] {
             // Twenty frames of 0.01 seconds are well beyond the 0.05 the move needs, and leave
             // room for any render after it.
             for (int i = 0; i < 20; ++i)
                 scene->frame();
         },
         FRAMES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.moving();
        // Starting the work may itself ask for a pass, as requestRender does. Clearing here leaves
        // just what the frame asks for.
        clearFrameRequests();
        scene->frame();
        EXPECT_EQ(asked(), c.whileMoving);
        c.resting();
        clearFrameRequests();
        scene->frame();
        EXPECT_EQ(asked(), NOTHING);
    }
    // Frame time and requests are global, so both are cleared for the next test.
    frameDelta = 0;
    clearFrameRequests();
}

// A render asked for outside a draw (a seam's call, another thread) draws the next pass, and only
// that pass: no frames while its job is out.
TEST_F(RenderViewDrawTest, ARequestedRenderAsksForTheNextPassOnly)
{
    RenderView& p = panel();
    scene->frame();
    clearFrameRequests();
    p.requestRender();
    EXPECT_FALSE(framesRequestedAt(widgetTime()));
    // Due at or before now, but not negative: the next pass is wanted right away, without a run of
    // frames after it.
    EXPECT_GE(frameDueAt(), 0.0);
    EXPECT_LE(frameDueAt(), widgetTime());
    clearFrameRequests();
}

TEST_F(RenderViewDrawTest, AnExpandedDesignViewTakesThePanelAsAnInsetInItsCorner)
{
    RenderView& p = panel();
    Mutex screenLock;
    EditSession session(screenLock, [] {});
    const ScreenViews none; // a design view alone
    DesignView view(nullptr, session, none);
    // The panel asks this callback for the expanded view's rectangle and gets nothing while the
    // view is not expanded. It refers to the local view, so it has to be cleared before that goes
    // out of scope.
    p.expandedDesignViewRect = [&view]() -> std::optional<UIRect> {
        return view.expanded ? std::optional<UIRect>(view.rect) : std::nullopt;
    };
    view.expanded = true;
    view.layout();
    scene->frame();
    EXPECT_TRUE(p.inset);
    EXPECT_FLOAT_EQ(p.rect.x1, 4);
    EXPECT_FLOAT_EQ(p.rect.y1, 440);
    // The inset is a square of 156 units, from 4 to 160 and from 440 to 596, and the image fills
    // it.
    EXPECT_FLOAT_EQ(p.rect.x2, 160);
    EXPECT_FLOAT_EQ(p.rect.y2, 596);
    EXPECT_FLOAT_EQ(p.imageSquare.x1, 4);
    EXPECT_FLOAT_EQ(p.imageSquare.y2, 596);
    // Placed over the tested point by hand; the press must still reach the panel itself.
    p.expandButton->setGeometry(150, 450, 20, 20);
    EXPECT_EQ(p.hitTest(0, 150, 450), &p) << "the inset has no buttons";
    view.expanded = false;
    // The panel leaves the inset when it next draws, so a frame is needed before the checks.
    scene->frame();
    p.expandedDesignViewRect = nullptr;
    screenLock.destroy();
    EXPECT_FALSE(p.inset);
    EXPECT_FLOAT_EQ(p.rect.x1, 380);
}

TEST_F(RenderViewDrawTest, SaveImageWritesTheHighImageWithTheBackgroundWhereRaysMissed)
{
    CountingErrors errors;
    testing_support::SeamScope seams;
    // errors is declared before seams, so it outlives the scope that was given its address.
    seams.install<RenderPanelErrorSeam>(&errors);
    RenderView& p = panel();
    p.fullLayout = true;
    p.layout();
    // After two frames the low image shows and its refinement is out, the state in which saving
    // must be off.
    scene->frame();
    scene->frame();
    ASSERT_EQ(p.imageSize, 200);
    EXPECT_FALSE(p.saveImageButton->enabled) << "off while the low image shows";
    scene->frame();
    ASSERT_EQ(p.imageSize, 400);
    EXPECT_TRUE(p.saveImageButton->enabled);

    const std::string path = scene->home.file("stone.png");
    {
        // The block ends this answer before the next one is set up.
        DialogAnswer answer(scene->home, path);
        p.onEvent(p.saveImageButton, EVENT_CHANGED);
    }
    unsigned char* rgb = nullptr;
    unsigned w = 0, h = 0;
    // Decodes to three bytes per pixel and returns 0 on success. The buffer is malloc'ed by
    // lodepng and freed below.
    ASSERT_EQ(lodepng_decode24_file(&rgb, &w, &h, path.c_str()), 0u);
    EXPECT_EQ(w, 400u);
    EXPECT_EQ(h, 400u);
    const RgbaColor& bg = themePalette[THEME_PANEL];
    // The first pixel was missed by the rays and takes the theme's panel colour, truncated like
    // the saved bytes. The second, from byte 3 on, was hit and keeps its own colour.
    EXPECT_EQ(rgb[0], uint8_t(bg.r * 255));
    EXPECT_EQ(rgb[1], uint8_t(bg.g * 255));
    EXPECT_EQ(rgb[2], uint8_t(bg.b * 255));
    EXPECT_EQ(rgb[3], 127);
    EXPECT_EQ(rgb[4], 63);
    EXPECT_EQ(rgb[5], 255);
    std::free(rgb);
    EXPECT_TRUE(errors.shown.empty());

    {
        DialogAnswer cancel(scene->home, "");
        p.onEvent(p.saveImageButton, EVENT_CHANGED);
    }
    EXPECT_TRUE(errors.shown.empty()) << "a cancel says nothing";
    {
        // The folder does not exist, so the write fails and an error must be shown. The list was
        // empty after the save and the cancel, so its one entry belongs to this attempt.
        DialogAnswer nowhere(scene->home, scene->home.file("missing/folder/stone.png"));
        p.onEvent(p.saveImageButton, EVENT_CHANGED);
    }
    EXPECT_EQ(errors.shown, (std::vector<std::string> {"Error/Could not save file"}));
}

TEST_F(RenderViewDrawTest, SaveImageWritesAnRgbFileEvenForAGreyStone)
{
    // With three equal channels lodepng's automatic choice would be a grey file, so the saving
    // code has to ask for RGB. The colour is set before the first frame renders with it.
    scene->engine.colour = RenderPixel {0.5f, 0.5f, 0.5f, 1.0f};
    RenderView& p = panel();
    p.fullLayout = true;
    p.layout();
    for (int i = 0; i < 3; ++i)
        scene->frame();
    ASSERT_EQ(p.imageSize, 400);
    const std::string path = scene->home.file("grey.png");
    {
        DialogAnswer answer(scene->home, path);
        p.onEvent(p.saveImageButton, EVENT_CHANGED);
    }
    // Read as raw bytes, since decoding to RGB would hide the colour type stored in the file.
    std::ifstream in(path, std::ios::binary);
    // 8 bytes of signature, 8 of chunk length and name, and 8 of width and height come before the
    // depth; 26 bytes just reach the colour type.
    std::string head(26, '\0');
    ASSERT_TRUE(in.read(&head[0], 26));
    // IHDR: bit depth at byte 24, colour type at byte 25 (2: RGB).
    EXPECT_EQ(int(head[24]), 8);
    EXPECT_EQ(int(head[25]), 2);
}

TEST_F(RenderViewDrawTest, ASkinReloadMakesANewTextureAndRendersAgain)
{
    RenderView& p = panel();
    for (int i = 0; i < 3; ++i)
        scene->frame();
    EXPECT_FALSE(p.renderRequested);
    // This call marks the work and takes the new theme's background; the texture itself is made in
    // the next frame.
    p.onSkinReloaded();
    EXPECT_TRUE(p.renderRequested);
    EXPECT_TRUE(p.recreateTexture);
    EXPECT_FLOAT_EQ(p.imageBackground[0], themePalette[THEME_PANEL].r);
    scene->frame();
    EXPECT_FALSE(p.recreateTexture);
    // GL may hand out a freed texture name again, so the width is checked instead of a changed
    // name.
    EXPECT_EQ(textureWidth(p.texture), 1024);
}

} // namespace

// ---- Pictures: the brilliant on the real engine, with the skin's atlas and font ----

class RenderViewPictureTest : public RenderViewDrawTest {
protected:
    void SetUp() override
    {
        RenderViewDrawTest::SetUp();
        // A skip or fatal failure in the base returns from the base's function alone, so it has to
        // be asked for here before going on without a scene.
        if (IsSkipped() || HasFatalFailure())
            return;
        skin_.emplace();
        ASSERT_NE(uiSkin->controlsTexture, 0u) << "the generated atlas";
        brilliant_ = testing_support::calculatedRoundBrilliant();
        brilliant_->loaded = 1;
        // The scratch design gets the same stone, so both copies agree when the panel draws.
        brilliant_->getScratch().copyFrom(*brilliant_);
        currentDesign = brilliant_.get();
    }
    void TearDown() override
    {
        // The panel goes first, while the skin and the GL context it draws with still exist. After
        // a skipped SetUp there may be no scene.
        if (scene)
            scene->panel.reset();
        skin_.reset();
        applyTheme(false, THEME_DEFAULT_HUE);
        // Last, as the skin's textures are to be freed before the base takes its scene down.
        RenderViewDrawTest::TearDown();
    }
    // Frames until the refined image is in, on the real engine.
    ::testing::AssertionResult renderToHighResolution(RenderView& p)
    {
        return testing_support::waitFor(
            [&] {
                // Drawing is part of the wait: the panel looks for finished jobs and submits the
                // refinement while it draws.
                beginCanvasFrame();
                p.draw();
                // The size alone is not enough, since a 400 image may still be there from before a
                // request that has not been submitted.
                return p.imageSize == 400 && !p.renderRequested;
            },
            "the refined image");
    }
    // Where a picture goes for looking at it: LAPIZOR_RENDER_PICTURES names a folder.
    void keep(const std::string& name)
    {
        // Without the variable nothing is written, and the checks run the same.
        if (const char* folder = std::getenv("LAPIZOR_RENDER_PICTURES"))
            gl->savePng(std::string(folder) + "/" + name + ".png");
    }
    std::unique_ptr<Design> brilliant_;
    std::optional<testing_support::BuiltSkinScope> skin_;
};

TEST_F(RenderViewPictureTest, TheBrilliantIsLitInTheMiddleOfItsSquareInBothLayoutsAndThemes)
{
    for (bool light : {false, true}) {
        SCOPED_TRACE(light ? "Light" : "Dark");
        // The theme comes before the new panel, which takes its background from it. The stored
        // colour is removed below for the same reason.
        applyTheme(light, THEME_DEFAULT_HUE);
        scene->panel.reset();
        appConfig->remove(RENDER_BG_COLOR);
        std::unique_ptr<RenderView> p = std::make_unique<RenderView>(nullptr);
        for (bool full : {false, true}) {
            SCOPED_TRACE(full ? "full" : "beside");
            p->fullLayout = full;
            p->layout();
            p->requestRender();
            ASSERT_TRUE(renderToHighResolution(*p));
            keep(std::string(light ? "light-" : "dark-") + (full ? "full" : "beside"));
            const UIRect& sq = p->imageSquare;
            // From canvas units to pixels: the canvas is 800 x 600 on a 1024 x 768 picture, a
            // factor of 1.28, so 60 becomes 76.
            const auto px = [](float canvas) { return int(canvas * 1.28f); };
            // Three pixels in from the corner, clear of the square's edge and outside the round
            // stone.
            const testing_support::Rgba8 corner = gl->pixel(px(sq.x1) + 3, px(sq.y1) + 3);
            const RgbaColor& bg = themePalette[THEME_PANEL];
            EXPECT_NEAR(corner.r, bg.r * 255, 2) << "the background around the stone";
            EXPECT_NEAR(corner.g, bg.g * 255, 2);
            const testing_support::Rgba8 centre = gl->pixel(px(sq.cx), px(sq.cy));
            // The differences of the three channels are added up, so the stone may be lighter,
            // darker or of another hue than the background.
            EXPECT_GT(std::abs(centre.r - corner.r) + std::abs(centre.g - corner.g) + std::abs(centre.b - corner.b), 30)
                << "the stone in the middle";
        }
        p.reset();
    }
}

// Armed: a red frame from the panel's corner to the rotation panel's right edge and the image's
// bottom, and the invitation in red under it, clear of the image's square; recording: the frame,
// blinking each second.
TEST_F(RenderViewPictureTest, RecordingIsMarkedByARedFrameAndItsInvitation)
{
    // The recording asks for a file when it ends. The empty answer cancels it, so no file is
    // written.
    DialogAnswer cancel(scene->home, "");
    RenderView& p = panel();
    p.fullLayout = true;
    p.layout();
    p.requestRender();
    ASSERT_TRUE(renderToHighResolution(p)) << "the marks are drawn over the stone's image";
    const auto px = [](float canvas) { return int(canvas * 1.28f); };
    // A wide margin, so that blended edge pixels of the frame and of the letters count as red too.
    const auto red = [](const testing_support::Rgba8& c) { return c.r > 150 && c.g < 70 && c.b < 70; };
    // Red pixels of the frame's left edge (a band around it, half way down) and of the text under
    // the image's square (inside it the stone would cover the words).
    const auto marks = [&] {
        // Each call draws one frame, so the calls below also move the blinking on by one
        // frameDelta.
        scene->frame();
        int edge = 0, text = 0;
        for (int x = px(p.rect.x1); x <= px(p.rect.x1 + 4); ++x)
            edge += red(gl->pixel(x, px(p.imageSquare.cy))) ? 1 : 0;
        const float top = p.imageSquare.y2;
        for (int y = px(top) + 2; y <= px(top + uiMargin + uiSmallTextSize) + 2; ++y)
            for (int x = px(p.rect.x1 + 8); x < px(p.rotationPanel.x2); ++x)
                text += red(gl->pixel(x, y)) ? 1 : 0;
        // One pixel proves the thin frame, while the words need more than 20, so that a few stray
        // ones are not taken for text.
        return std::pair {edge > 0, text > 20};
    };
    EXPECT_EQ(marks(), (std::pair {false, false}));
    p.onEvent(p.recordButton, EVENT_CHANGED);
    EXPECT_EQ(marks(), (std::pair {true, true}));
    keep("recording-armed");
    setWidgetTimeForTests(50);
    p.onTouchDown(0, p.imageSquare.cx, p.imageSquare.cy);
    ASSERT_TRUE(p.dragRecording->recording());
    // widgetTime stands still at 50, so the blinking follows frameDelta. Steps of 0.3 fit frames
    // at 0, 0.3 and 0.6 seconds: on, on, and off past the half.
    frameDelta = 0.3f;
    EXPECT_EQ(marks(), (std::pair {true, false}));
    EXPECT_EQ(marks(), (std::pair {true, false}));
    EXPECT_EQ(marks(), (std::pair {false, false})) << "off for the second half of each second";
    // Ends the recording; the dialog's cancel then leaves the panel unarmed, so neither mark
    // remains.
    p.onTouchUp(0, p.imageSquare.cx, p.imageSquare.cy);
    frameDelta = 0;
    useRealWidgetTime();
    EXPECT_EQ(marks(), (std::pair {false, false}));
}

TEST_F(RenderViewPictureTest, ScriptedRunsFindEveryRowAndButton)
{
    const std::string rects = scene->home.file("rects");
    setenv(TEST_RECTS_ENV_NAME, rects.c_str(), 1);
    RenderView& p = panel();
    p.fullLayout = true;
    p.layout();
    scene->frame();
    flushTestRects();
    const std::string& text = lastTestRectsText();
    // Unset before the checks, so a failure cannot leave it set. The text was already gathered by
    // the flush.
    unsetenv(TEST_RECTS_ENV_NAME);
    // The entries with numbers pin the place as well as the name; the others check only that the
    // row is reported.
    for (const char* line :
         {"4.0 76.0 681.0 596.0 Render:view", "60.0 100.0 286.5 326.5 Render:image",
          "651.0 78.0 679.0 106.0 Render:expand", "8.0 472.8 116.8 500.0 Render:Save Image",
          "120.8 472.8 229.6 500.0 Render:Record Animation", "342.5 145.5 654.6 185.5 Render:Material",
          "342.5 603.0 654.6 643.0 Render:Lighting Model", "Render:Gem Properties", "Render:Use Separate Window Color",
          "Render:X Rotation", "Render:Y Rotation"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    // The name right after the colon keeps the search from matching the tick row, whose name ends
    // in the same words.
    EXPECT_EQ(text.find("Render:Window Color"), std::string::npos) << "hidden until ticked";
}
