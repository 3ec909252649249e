/*
 * The member functions read and write the two globals, so every DocumentStateRecord, and code that
 * uses the globals directly, sees the same state.
 */
#include "ui/DocumentState.h"

bool designModified = false;
std::string currentDesignPath;

bool DocumentStateRecord::designModified() const { return ::designModified; }
void DocumentStateRecord::setDesignModified(bool modified) { ::designModified = modified; }
const char* DocumentStateRecord::designPath() const { return currentDesignPath.c_str(); }
void DocumentStateRecord::setDesignPath(const char* path) { currentDesignPath = path ? path : ""; }
