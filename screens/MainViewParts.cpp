/*
 * Holds one installed implementation pointer and returns a do-nothing default while none is set.
 */
#include "screens/MainViewParts.h"

namespace {

MainViewParts defaultParts;
MainViewParts* installedParts = nullptr;

} // namespace

void setMainViewParts(MainViewParts* parts) { installedParts = parts; }

MainViewParts& mainViewParts() { return installedParts ? *installedParts : defaultParts; }
