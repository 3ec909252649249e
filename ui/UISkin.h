#pragma once
// The skin holder: the two UI textures ("controls", the atlas of every frame, button and slider
// part with the white patch for solid colours; "frosted", the texture of frosted facets) and the
// UI font, (re)loaded from the resource folder with the OpenGL context current.
//
// One instance, uiSkin, made by the shell's start-up with its reload flag set (and flagged again
// once the context exists), so the first frame loads everything; the frame loop calls
// reloadWhenFlagged before it draws. Deleted first at exit. UI thread only.
#include <cstdint>
#include <functional>
#include <vector>

class UISkin {
public:
    UISkin();
    ~UISkin(); // deletes the textures it made (the context must still be current)
    UISkin(const UISkin&) = delete;
    UISkin& operator=(const UISkin&) = delete;

    // Deletes the textures made before, builds a new uiFont (scales 0.61, size factor 1/30),
    // loads "controls" and "frosted" (0 each when missing or damaged), leaves the atlas bound and
    // tells every reload listener.
    void reload();
    // Clears the reload flag and reloads when it was set; returns whether it reloaded.
    bool reloadWhenFlagged();
    // Builds a new font from "uitext.fnt" and "uitext_0.tga" and makes it uiFont. When either file
    // is missing, the page cannot be decoded or the description is damaged, uiFont stays as it was
    // and the result is false.
    bool loadFont();

    // Panels that cache colours or images of the skin or the palette (the index wheel's and the
    // mast panel's fields, the render panel, the tilt dialog, the optimizer) rebuild them here.
    // Listeners run in the order they were added, after the new textures and font are in place.
    int addReloadListener(std::function<void()> listener);
    void removeReloadListener(int id);

    uint32_t controlsTexture = 0; // 0 when missing: the UI then draws untextured quads
    uint32_t frostedTexture = 0;  // 0 when missing: frosted facets then draw untextured
    uint8_t reloadFlag = 1;

private:
    struct Listener {
        int id;
        std::function<void()> call;
    };
    std::vector<Listener> listeners_;
    int nextListenerId_ = 1;
};

// The skin holder; see UISkin.
extern UISkin* uiSkin;
