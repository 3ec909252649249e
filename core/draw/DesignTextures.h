#pragma once
// The skin's two textures as the design drawing sees them. The skin holder (ui/UISkin) sets both
// names after every reload, so the design drawing never keeps a name that the skin has deleted.
// The drawing binds them through `TextureBindingSeam` (core/draw/DrawSeams.h). UI thread only.
#include <cstdint>

struct DesignTextures {
    uint32_t frosted = 0; // "frosted": the texture of frosted facets; 0 when missing
    uint32_t atlas = 0;   // "controls": the UI atlas, bound again after the frosted pass
};

const DesignTextures& designTextures();
void setDesignTextures(uint32_t frosted, uint32_t atlas);
