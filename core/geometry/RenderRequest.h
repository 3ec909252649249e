#pragma once
// How the engine asks the render panel for a new render without knowing it: the panel installs a
// callback when it exists (the core alone, the tests and the file readers have none). UI thread.

using RenderRequestCallback = void (*)();

// Installs the callback; null removes it.
void setRenderRequestCallback(RenderRequestCallback callback);

// The installed callback, or null when no render panel exists.
RenderRequestCallback renderRequestCallback();
