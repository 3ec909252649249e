/*
 * Logs one fixed line whatever the alert kind, so the argument is ignored.
 */
#include "platform/Beep.h"

#include "core/settings/DebugLog.h"

void MessageBeep(unsigned) { debugLog("beep"); }
