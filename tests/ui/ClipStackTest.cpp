/*
 * Checks that nested clip rectangles reach GL as one scissor box. Rectangles are pushed in canvas
 * units, the entries of the shared clipStack intersect, and the result is converted to window
 * pixels with a flipped y axis. The tests read back either the scissor box or the pixels of a
 * clear, which the scissor limits too. The fixture makes canvas and window the same size, 800 by
 * 480, and restores the global sizes afterwards.
 */
#include "ui/ClipStack.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include "tests/support/GlTestContext.h"
#include "ui/UIMetrics.h"

namespace {

// GL gives x, y, width and height with y counted from the bottom: a 300 high clip at the top of
// the 480 high window has y = 180.
std::array<GLint, 4> scissorBox()
{
    std::array<GLint, 4> box {};
    glGetIntegerv(GL_SCISSOR_BOX, box.data());
    return box;
}

class ClipStackTest : public testing_support::GlTest {
protected:
    int contextWidth() const override { return 800; }
    int contextHeight() const override { return 480; }
    void SetUp() override
    {
        GlTest::SetUp();
        saved = {clientWidth, clientHeight, virtualHeight};
        clientWidth = 800;
        clientHeight = 480;
        virtualHeight = 480;
        clipStack.clear();
    }
    void TearDown() override
    {
        // The stack is emptied and applied while the context still exists, so no scissor box
        // carries over into the next test.
        clipStack.clear();
        if (gl)
            applyClipStack();
        clientWidth = std::get<0>(saved);
        clientHeight = std::get<1>(saved);
        virtualHeight = std::get<2>(saved);
        GlTest::TearDown();
    }
    std::tuple<int, int, float> saved;
};

TEST_F(ClipStackTest, NestedRectanglesIntersectAndPopRestores)
{
    pushClipRect(UIRect(0, 0, 400, 300));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(scissorBox(), (std::array<GLint, 4> {0, 180, 400, 300}));
    pushClipRect(UIRect(200, 100, 600, 500));
    // The overlap is x 200..400 and y 100..300; measured from the bottom, y is 480 - 300 = 180.
    EXPECT_EQ(scissorBox(), (std::array<GLint, 4> {200, 180, 200, 200}));
    popClipRect();
    EXPECT_EQ(scissorBox(), (std::array<GLint, 4> {0, 180, 400, 300}));
    popClipRect();
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    popClipRect(); // popping an empty stack changes nothing
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(ClipStackTest, ScopesPopOnEveryWayOut)
{
    // Returning early leaves the pops to the destructors of the two scopes, which is the point of
    // this test.
    const auto drawClipped = [&](bool early) {
        ClipScope outer(UIRect(0, 0, 400, 300));
        ClipScope inner(UIRect(200, 100, 600, 500));
        EXPECT_EQ(scissorBox(), (std::array<GLint, 4> {200, 180, 200, 200}));
        if (early)
            return;
        EXPECT_EQ(clipStack.size(), 2u);
    };
    for (bool early : {false, true}) {
        SCOPED_TRACE(early ? "early return" : "to the end");
        drawClipped(early);
        EXPECT_TRUE(clipStack.empty());
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    }
}

TEST_F(ClipStackTest, WindowScaleAppliesToCanvasUnits)
{
    ClipRect c = canvasToWindowClip(UIRect(100, 60, 300, 120), 1600, 1200, 600);
    // Both axes scale by 2 (1600 / 800 and 1200 / 600), and top exceeds bottom because y is
    // flipped.
    EXPECT_FLOAT_EQ(c.left, 200);
    EXPECT_FLOAT_EQ(c.right, 600);
    EXPECT_FLOAT_EQ(c.top, 1200 - 120);
    EXPECT_FLOAT_EQ(c.bottom, 1200 - 240);
}

TEST_F(ClipStackTest, NegativeOrDisjointRectanglesClipEverything)
{
    struct Case {
        const char* name;
        std::vector<UIRect> rects;
    };
    const Case cases[] = {
        {"negative width", {UIRect(300, 10, 100, 200)}},
        {"negative height", {UIRect(10, 300, 200, 100)}},
        {"disjoint", {UIRect(0, 0, 100, 100), UIRect(200, 200, 300, 300)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gl->setUp2D();
        // A previous box that GL would keep if it were handed a negative size.
        pushClipRect(UIRect(0, 0, 800, 480));
        for (const UIRect& r : c.rects)
            pushClipRect(r);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        std::array<GLint, 4> box = scissorBox();
        EXPECT_TRUE(box[2] == 0 || box[3] == 0);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        for (auto p : gl->readPixels())
            ASSERT_EQ(p.r, 0);
        // Cases push different numbers of rectangles, so the stack is emptied at once instead of
        // popped.
        clipStack.clear();
        applyClipStack();
    }
}

TEST_F(ClipStackTest, DrawingStaysInsideTheIntersection)
{
    pushClipRect(UIRect(0, 0, 400, 300));
    pushClipRect(UIRect(200, 100, 600, 500));
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(gl->pixel(300, 200).r, 255);
    // The next four samples lie just outside the left, top, bottom and right edges; row 300 and
    // column 400 are already excluded.
    EXPECT_EQ(gl->pixel(199, 200).r, 0);
    EXPECT_EQ(gl->pixel(300, 99).r, 0);
    EXPECT_EQ(gl->pixel(300, 300).r, 0);
    EXPECT_EQ(gl->pixel(400, 200).r, 0);
}

} // namespace
