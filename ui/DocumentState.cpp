#include "ui/DocumentState.h"

#include <cstring>

void DocumentStateRecord::setDesignPath(const char* path)
{
    std::strncpy(path_, path ? path : "", sizeof path_ - 1);
    path_[sizeof path_ - 1] = 0;
}
