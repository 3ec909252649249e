/*
 * Opens a hidden window with an OpenGL context, readies a projection for a test to draw under, and
 * copies the back buffer out as pixels or a PNG, top row first. The GlTest fixture makes one
 * context for each test, leaves early when that fails, and otherwise calls setUp2D before the test
 * body runs. The state check compares against what setUp2D leaves, so the two must change
 * together. The GL calls act on whichever context is current, not on one named by the object.
 */
#include "tests/support/GlTestContext.h"

#include <GL/gl.h>
#include <SDL.h>
#include <lodepng.h>

#include <vector>

#include "core/draw/Fixed2DState.h"
#include "platform/GlWindow.h"
#include "tests/support/TestEnvironment.h"

namespace testing_support {

GlTestContext::GlTestContext(int width, int height) : width_(width), height_(height)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error_ = std::string("SDL video: ") + SDL_GetError();
        return;
    }
    // SDL picks the pixel format as the window is made, so the attributes have to be set first.
    requestWindowGlAttributes(); // the program's window: no alpha bits, a 16-bit depth buffer
    SDL_Window* window = SDL_CreateWindow("gl-test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        error_ = std::string("window: ") + SDL_GetError();
        return;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        error_ = std::string("context: ") + SDL_GetError();
        // The members are still unset here, so the destructor would not free this window.
        SDL_DestroyWindow(window);
        return;
    }
    SDL_GL_MakeCurrent(window, context);
    keepGlDriverLoaded(); // the driver's blocks stay reachable for the leak check at exit
    // Set only once both exist, so ok(), which looks at the window alone, vouches for the context
    // too.
    window_ = window;
    context_ = context;
    glViewport(0, 0, width, height);
    glReadBuffer(GL_BACK);
    // Rows are read back unpadded: 5 pixels of a 3-byte format take 15 bytes, not 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
}

GlTestContext::~GlTestContext()
{
    if (context_)
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_)
        SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GlTestContext::setUp2D() const
{
    glViewport(0, 0, width_, height_);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom is the height and top is 0, which turns y downwards.
    glOrtho(0, width_, height_, 0, -200, 200);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    setFixed2DState(false, DEFAULT_LINE_WIDTH);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlTestContext::setUpCentredOrtho(double halfView) const
{
    // The viewport stays as it was; with the same halfView on both axes, a stone keeps its
    // proportions only in a square one.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-halfView, halfView, -halfView, halfView, -20, 20);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void expectFixed2DStateRestored(int width, int height)
{
    for (GLenum off : {GL_DEPTH_TEST, GL_CULL_FACE, GL_LIGHTING, GL_LIGHT0, GL_COLOR_MATERIAL, GL_NORMALIZE, GL_FOG,
                       GL_ALPHA_TEST, GL_LINE_SMOOTH, GL_NORMAL_ARRAY}) {
        // Puts the number of the GL constant in the failure message, which tells the loop's checks
        // apart.
        SCOPED_TRACE(off);
        EXPECT_FALSE(glIsEnabled(off));
    }
    for (GLenum on : {GL_BLEND, GL_TEXTURE_2D, GL_VERTEX_ARRAY, GL_TEXTURE_COORD_ARRAY}) {
        SCOPED_TRACE(on);
        EXPECT_TRUE(glIsEnabled(on));
    }
    GLint shade = 0, modelviewDepth = 0, projectionDepth = 0;
    glGetIntegerv(GL_SHADE_MODEL, &shade);
    EXPECT_EQ(shade, GL_FLAT);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelviewDepth);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projectionDepth);
    // A matrix stack starts at depth 1, so 2 here would mean a push without its pop.
    EXPECT_EQ(modelviewDepth, 1);
    EXPECT_EQ(projectionDepth, 1);
    GLfloat lineWidth = 0;
    glGetFloatv(GL_LINE_WIDTH, &lineWidth);
    EXPECT_FLOAT_EQ(lineWidth, DEFAULT_LINE_WIDTH);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), std::vector<GLint>({0, 0, width, height}));
}

Rgba8 GlTestContext::pixel(int x, int y) const
{
    Rgba8 p {0, 0, 0, 0};
    // OpenGL counts rows from the bottom: in a height of 256, y = 0 reads row 255.
    glReadPixels(x, height_ - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &p);
    return p;
}

std::vector<Rgba8> GlTestContext::readPixels() const
{
    std::vector<Rgba8> bottomUp(size_t(width_) * height_);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<Rgba8> topDown(bottomUp.size());
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            topDown[size_t(y) * width_ + x] = bottomUp[size_t(height_ - 1 - y) * width_ + x];
    return topDown;
}

bool GlTestContext::savePng(const std::string& path) const
{
    std::vector<Rgba8> pixels = readPixels();
    for (Rgba8& p : pixels)
        p.a = 255;
    return lodepng::encode(path, reinterpret_cast<const unsigned char*>(pixels.data()), unsigned(width_),
                           unsigned(height_)) == 0;
}

void GlTest::SetUp()
{
    if (!testing_support::displayPresent())
        LAPIZOR_LEAVE_WITHOUT_DISPLAY("no display (the test script starts Xvfb)");
    gl = new GlTestContext(contextWidth(), contextHeight());
    // TearDown runs after an early exit here too, and frees the context object that failed.
    if (!gl->ok())
        LAPIZOR_LEAVE_WITHOUT_DISPLAY("no OpenGL context: " + gl->error());
    gl->setUp2D();
}

void GlTest::TearDown()
{
    delete gl;
    gl = nullptr;
}

} // namespace testing_support
