#pragma once
// The skin's two textures as the design drawing sees them, and how it binds them. The skin holder
// (ui/UISkin) sets both names after every reload, so the design drawing never keeps a name that
// the skin has deleted, and installs the toolkit's cached bind, so that the cache always knows
// what is bound. Without an installed binder (tests of this library) glBindTexture is called
// directly. UI thread only.
#include <cstdint>

struct DesignTextures {
    uint32_t frosted = 0;  // "frosted": the texture of frosted facets; 0 when missing
    uint32_t atlas = 0;    // "controls": the UI atlas, bound again after the frosted pass
};

const DesignTextures& designTextures();
void setDesignTextures(uint32_t frosted, uint32_t atlas);

using TextureBinder = void (*)(unsigned texture);
void setDesignTextureBinder(TextureBinder binder);
