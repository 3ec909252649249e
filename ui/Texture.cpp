/*
 * Keeps a one-entry record of the 2-D texture binding and creates textures on top of it. A bind is
 * skipped when the name matches the record, a query asks GL only when nothing is recorded, and a
 * delete drops a record that would go stale. Loading runs from TGA bytes through decodeTga to
 * uploadTexture, which binds the new name before setting parameters and pixels, because those
 * calls act on whatever texture is bound.
 */
#include "ui/Texture.h"

#include <GL/gl.h>

#include <vector>

#include "core/model/UiThread.h"
#include "core/settings/DebugLog.h"

namespace {
// A name GL never hands out as a texture, so that the first bind always happens.
constexpr unsigned NO_RECORDED_BINDING = 0xffffffffu;
} // namespace

unsigned boundTexture = NO_RECORDED_BINDING;

void bindTexture(unsigned texture)
{
    ASSERT_UI_THREAD();
    if (texture == boundTexture)
        return;
    glBindTexture(GL_TEXTURE_2D, texture);
    boundTexture = texture;
}

unsigned currentTexture()
{
    if (boundTexture == NO_RECORDED_BINDING) {
        GLint name = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
        boundTexture = unsigned(name);
    }
    return boundTexture;
}

void forgetBoundTexture() { boundTexture = NO_RECORDED_BINDING; }

void deleteTexture(unsigned& texture)
{
    if (texture == 0)
        return;
    GLuint name = texture;
    glDeleteTextures(1, &name);
    // GL unbinds a deleted texture and may reuse its name.
    if (boundTexture == texture)
        forgetBoundTexture();
    // Clearing the caller's variable makes a second call with it do nothing.
    texture = 0;
}

void setImageTextureParameters()
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

unsigned uploadTexture(const TgaImage& image)
{
    GLenum format = image.bytesPerPixel == 1 ? GL_LUMINANCE : image.bytesPerPixel == 3 ? GL_RGB : GL_RGBA;
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < size_t(image.width) * image.height * image.bytesPerPixel)
        return 0;
    // Image rows have no padding: a grey image 5 pixels wide has 5-byte rows, which GL's default
    // alignment of 4 would step through as 8.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name == 0)
        return 0;
    bindTexture(name);
    setImageTextureParameters();
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), image.width, image.height, 0, format, GL_UNSIGNED_BYTE,
                 image.pixels.data());
    return name;
}

unsigned createImageTexture(int side)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    bindTexture(name);
    const std::vector<uint8_t> zeros(size_t(side) * size_t(side) * 4, 0);
    setImageTextureParameters();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, zeros.data());
    return name;
}

unsigned loadTgaTexture(const uint8_t* data, size_t length)
{
    TgaImage image;
    std::string error;
    if (!decodeTga(data, length, image, &error)) {
        debugLog("TGA image refused: %s", error.c_str());
        return 0;
    }
    unsigned name = uploadTexture(image);
    // glTexImage2D has copied the pixels by the time it returns, so the decoded copy can go
    // whether or not the upload succeeded.
    freeTgaImage(image);
    return name;
}
