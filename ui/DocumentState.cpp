#include "ui/DocumentState.h"

#include <algorithm>
#include <cstring>

bool designModified = false;
std::string currentDesignPath;

void DocumentStateRecord::setDesignPath(const char* path)
{
    std::strncpy(path_, path ? path : "", sizeof path_ - 1);
    path_[sizeof path_ - 1] = 0;
}

void DocumentStateGlobals::setDesignPath(const char* path)
{
    currentDesignPath.assign(path ? path : "", 0, path ? std::min<size_t>(std::strlen(path), 259) : 0);
}
