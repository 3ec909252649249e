#pragma once
// The state of the document the user edits, shared by the shell (which asks before it quits and
// sets it when it opens the command line's design) and the screens (which set it on every edit,
// New, Open, Save and Save As). A seam (core/model/Seam.h): the toolkit declares it so that the
// shell and the screens meet here without linking each other. UI thread only.
#include <string>

#include "core/model/Seam.h"

// Unsaved changes: every edit sets it; New, Open, Save and Save As clear it.
extern bool designModified;
// The file of the design shown ("" for a new design or one with no file), held whole.
extern std::string currentDesignPath;

// `designModified` and the current design's file.
// Implemented by `DocumentStateRecord` below, which the program installs at start-up (a screen
// may install its own in its place there); called by the shell and the screens.
// Default: a new design without changes that forgets what it is told.
class DocumentStateSeam {
public:
    class None;
    using Default = None;
    virtual ~DocumentStateSeam() = default;
    virtual bool designModified() const = 0;
    virtual void setDesignModified(bool modified) = 0;
    virtual const char* designPath() const = 0;
    // The whole path; null is taken as "".
    virtual void setDesignPath(const char* path) = 0;
};

class DocumentStateSeam::None final : public DocumentStateSeam {
public:
    bool designModified() const override { return false; }
    void setDesignModified(bool) override { }
    const char* designPath() const override { return ""; }
    void setDesignPath(const char*) override { }
};

// The document state the program installs: the two globals above.
class DocumentStateRecord final : public DocumentStateSeam {
public:
    bool designModified() const override;
    void setDesignModified(bool modified) override;
    const char* designPath() const override;
    void setDesignPath(const char* path) override;
};
