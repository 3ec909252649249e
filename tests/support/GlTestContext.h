#pragma once
// A real OpenGL 1.1 context (Mesa) for tests that draw and read pixels back.
// It needs a display: the test script starts Xvfb when DISPLAY is unset.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace testing_support {

struct Rgba8 {
    uint8_t r, g, b, a;
};

// Owns a hidden window of the given size with a double-buffered RGBA context made current.
// Drawing goes to the back buffer; readPixels reads it back.
class GlTestContext {
public:
    GlTestContext(int width, int height);
    ~GlTestContext();
    GlTestContext(const GlTestContext&) = delete;
    GlTestContext& operator=(const GlTestContext&) = delete;

    bool ok() const { return window_ != nullptr; }
    const std::string& error() const { return error_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // The shell's fixed 2-D state (setFixed2DState, core/draw/Fixed2DState.h) with the default
    // line width and no smoothing; an orthographic projection of 0..width by height..0 (y down,
    // like the UI canvas); cleared to opaque black.
    void setUp2D() const;

    // A model-space view for drawing a stone: orthographic, centred, ±halfView on both axes,
    // depth −20..20, identity modelview, textures off (the atlas white patch looks like none),
    // cleared to opaque black.
    void setUpCentredOrtho(double halfView) const;

    // Pixel (x, y) counted from the top-left corner, like canvas coordinates.
    Rgba8 pixel(int x, int y) const;
    // The whole back buffer, rows top to bottom.
    std::vector<Rgba8> readPixels() const;
    // Writes the back buffer as a PNG (for looking at a test's picture).
    bool savePng(const std::string& path) const;

private:
    void* window_ = nullptr;
    void* context_ = nullptr;
    int width_, height_;
    std::string error_;
};

// Checks what a drawing with a 3-D inset leaves behind (the inset's scope, ui/Inset3DScope.h):
// the fixed 2-D state of setUp2D (core/draw/Fixed2DState.h, the default line width, no
// smoothing), no matrix left pushed, and the viewport the whole width x height context again.
void expectFixed2DStateRestored(int width, int height);

// A fixture base: skips the test with a reason when no context can be made. The context's size
// is given to the constructor (a screen test gives the client size of its main screen,
// SCREEN_TEST_WIDTH x SCREEN_TEST_HEIGHT of tests/support/MainScreenScope.h).
class GlTest : public ::testing::Test {
protected:
    explicit GlTest(int width = 256, int height = 256) : width_(width), height_(height) { }
    void SetUp() override;
    void TearDown() override;
    virtual int contextWidth() const { return width_; }
    virtual int contextHeight() const { return height_; }
    GlTestContext* gl = nullptr;

private:
    int width_, height_;
};

} // namespace testing_support
