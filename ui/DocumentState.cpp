#include "ui/DocumentState.h"

bool designModified = false;
char currentDesignPath[260];
