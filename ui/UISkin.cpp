#include "ui/UISkin.h"

#include "core/draw/DesignTextures.h"
#include "core/model/UiThread.h"
#include "core/settings/DebugLog.h"
#include "ui/BitmapFont.h"
#include "ui/ResourceFile.h"
#include "ui/Texture.h"
#include "ui/ThemePalette.h"

UISkin* uiSkin = nullptr;

namespace {

// What the skin sets on every font it builds: glyphs at 0.61 of their pixel size, and a text size
// unit of 1/30 (a glyph 30 pixels high drawn at size 20 is 12.2 canvas units high).
constexpr float FONT_SCALE = 0.61f;
constexpr float FONT_SIZE_FACTOR = 1.0f / 30.0f;

unsigned loadTextureResource(const char* name)
{
    const auto bytes = readResourceFile(name, "tga");
    if (!bytes)
        return 0;
    const unsigned texture = loadTgaTexture(bytes->data(), bytes->length);
    if (texture == 0)
        debugLog("Can't decode UI texture %s.tga\n", name);
    return texture;
}

} // namespace

UISkin::UISkin() = default;

UISkin::~UISkin()
{
    unsigned controls = controlsTexture, frosted = frostedTexture;
    deleteTexture(controls);
    deleteTexture(frosted);
    controlsTexture = frostedTexture = 0;
    setDesignTextures(0, 0);
}

void UISkin::reload()
{
    ASSERT_UI_THREAD();
    // Deleted through deleteTexture, so that a new texture that GL gives a freed name is bound
    // again rather than taken as already bound; the design drawing gets no name until the new
    // ones exist.
    setDesignTextures(0, 0);
    unsigned controls = controlsTexture, frosted = frostedTexture;
    deleteTexture(controls);
    deleteTexture(frosted);
    controlsTexture = frostedTexture = 0;

    if (loadFont()) {
        uiFont->SCALE_X = FONT_SCALE;
        uiFont->SCALE_Y = FONT_SCALE;
        uiFont->sizeFactor = FONT_SIZE_FACTOR;
    }
    controlsTexture = loadTextureResource("controls");
    frostedTexture = loadTextureResource("frosted");
    setDesignTextures(frostedTexture, controlsTexture);
    // The UI keeps the atlas bound between its draws.
    bindTexture(controlsTexture);

    // A listener may add or remove listeners: walk a copy.
    const std::vector<Listener> listeners = listeners_;
    for (const Listener& listener : listeners)
        listener.call();
}

bool UISkin::reloadWhenFlagged()
{
    if (!reloadFlag)
        return false;
    reloadFlag = 0;
    reload();
    return true;
}

bool UISkin::loadFont()
{
    const auto description = readResourceFile("uitext", "fnt");
    const auto page = readResourceFile("uitext_0", "tga");
    if (!description || !page)
        return false;
    unsigned pageTexture = loadTgaTexture(page->data(), page->length);
    if (pageTexture == 0) {
        debugLog("Can't decode the UI font page uitext_0.tga\n");
        return false;
    }
    auto* font = new BitmapFont();
    font->multiLine = true;
    font->maxLineWidth = 1000000.0f;
    font->resetTextColor();
    // The font owns the page from here on (its destructor deletes it).
    if (!parseBitmapFont(*font, description->data(), description->length, pageTexture)) {
        debugLog("The UI font uitext.fnt is damaged; keeping the previous font\n");
        delete font;
        return false;
    }
    delete uiFont;
    uiFont = font;
    return true;
}

int UISkin::addReloadListener(std::function<void()> listener)
{
    listeners_.push_back({nextListenerId_, std::move(listener)});
    return nextListenerId_++;
}

void UISkin::removeReloadListener(int id)
{
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
        if (it->id == id) {
            listeners_.erase(it);
            return;
        }
    }
}
