#include "ui/DocumentState.h"

bool designModified = false;
std::string currentDesignPath;
