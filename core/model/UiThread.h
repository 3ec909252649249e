#pragma once
// The UI thread: the program's main thread, which runs start-up, the frame loop and exit, owns
// the OpenGL context and is the only one to touch the controls, the settings store, the seams
// and the cut calculators. Functions documented as "UI thread only" check it in debug builds
// with ASSERT_UI_THREAD(); release builds compile the check away.
#include <cassert>

// Whether the calling thread is the UI thread (the thread that ran the program's static
// initialisation, that is the one that runs main).
bool onUiThread();

#ifdef NDEBUG
#define ASSERT_UI_THREAD() ((void)0)
#else
#define ASSERT_UI_THREAD() assert(onUiThread() && "UI thread only")
#endif
