#pragma once
// Texture binding and upload for the toolkit.
//
// Every bind of the 2-D target goes through bindTexture, which calls glBindTexture only when the
// texture changes and records the name in boundTexture. Whoever deletes a texture does so through
// deleteTexture (or calls forgetBoundTexture), so that a later texture that GL gives the same name
// is bound again rather than taken as already bound. UI thread only.
#include <cstddef>
#include <cstdint>

#include "core/draw/DrawSeams.h"
#include "ui/TgaImage.h"

// The texture last bound to GL_TEXTURE_2D through bindTexture.
extern unsigned boundTexture;

// Binds `texture` to GL_TEXTURE_2D unless it is the one recorded as bound.
void bindTexture(unsigned texture);

// The texture bound to GL_TEXTURE_2D: the recorded one, or GL's answer when none is recorded
// (which is then recorded).
unsigned currentTexture();

// The design drawing's binds through the same cache (`TextureBindingSeam`, installed by the
// program's start-up).
class CachedTextureBinding final : public TextureBindingSeam {
public:
    void bindTexture(unsigned texture) override { ::bindTexture(texture); }
};

// Forgets the recorded binding: the next bindTexture always binds. The skin calls it on reload,
// and it must follow any bind or delete made behind bindTexture's back.
void forgetBoundTexture();

// Deletes a texture (0 is ignored), forgets it when it was the bound one, and sets `texture` to 0.
void deleteTexture(unsigned& texture);

// A new side x side RGBA texture of zero bytes, which images fill from its top-left corner with
// glTexSubImage2D (the render panel's and the tilt tools'): linear filtering, clamped at the
// edges, modulated by the current colour. Leaves it bound.
unsigned createImageTexture(int side);
// The bound texture's parameters for an image: linear filtering, clamped at the edges, modulated
// by the current colour.
void setImageTextureParameters();

// Uploads a decoded image as a new texture: luminance, RGB or RGBA by its bytes per pixel; linear
// filtering, clamped at the edges, modulated by the current colour. Leaves it bound.
unsigned uploadTexture(const TgaImage& image);

// Decodes a TGA file and uploads it; 0 when the file cannot be decoded (the UI then draws
// untextured quads).
unsigned loadTgaTexture(const uint8_t* data, size_t length);
