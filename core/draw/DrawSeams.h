#pragma once
// The upward calls of the drawing library (the form of every seam: core/model/Seam.h).
#include "core/model/Seam.h"

// How the design drawing binds a texture, so that the toolkit's cache of the bound texture
// always knows what is bound.
// Implemented by the toolkit (ui/Texture.h, `CachedTextureBinding`); called by the design
// drawing. Default: glBindTexture(GL_TEXTURE_2D, texture) directly (tests of this library).
class TextureBindingSeam {
public:
    class Direct;
    using Default = Direct;
    virtual ~TextureBindingSeam() = default;
    virtual void bindTexture(unsigned texture) = 0;
};

class TextureBindingSeam::Direct final : public TextureBindingSeam {
public:
    void bindTexture(unsigned texture) override;
};
