#include "core/model/UiThread.h"

#include <thread>

namespace {

// Set during static initialisation, which runs on the main thread before main.
const std::thread::id uiThreadId = std::this_thread::get_id();

} // namespace

bool onUiThread() { return std::this_thread::get_id() == uiThreadId; }
