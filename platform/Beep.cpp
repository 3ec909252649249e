#include "platform/Beep.h"

#include "app/settings/DebugLog.h"

void MessageBeep(unsigned) { debugLog("beep"); }
