#pragma once
// The state of the document the user edits, shared by the shell (which asks before it quits and
// sets it when it opens the command line's design) and the screens (which set it on every edit,
// New, Open, Save and Save As). A seam (core/model/Seam.h): the toolkit declares it so that the
// shell and the screens meet here without linking each other. UI thread only.
#include "core/model/Seam.h"

// `designModified` (unsaved changes: every edit sets it; New, Open, Save and Save As clear it)
// and the current design's file (at most 259 characters, "" for a new design).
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
    // Keeps at most the first 259 characters; null is taken as "".
    virtual void setDesignPath(const char* path) = 0;
};

class DocumentStateSeam::None final : public DocumentStateSeam {
public:
    bool designModified() const override { return false; }
    void setDesignModified(bool) override {}
    const char* designPath() const override { return ""; }
    void setDesignPath(const char*) override {}
};

// The document state held in memory: what the program installs.
class DocumentStateRecord final : public DocumentStateSeam {
public:
    bool designModified() const override { return modified_; }
    void setDesignModified(bool modified) override { modified_ = modified; }
    const char* designPath() const override { return path_; }
    void setDesignPath(const char* path) override;

private:
    bool modified_ = false;
    char path_[260] = {};
};

// The screens keep the document state in these two globals; `DocumentStateGlobals` is the seam
// over them that the program installs, so the shell and the screens see one state.
#include <string>

// Unsaved changes: every edit sets it; New, Open, Save and Save As clear it.
extern bool designModified;
// The file of the design shown ("" for a new design or one with no file), held whole.
extern std::string currentDesignPath;

class DocumentStateGlobals final : public DocumentStateSeam {
public:
    bool designModified() const override { return ::designModified; }
    void setDesignModified(bool modified) override { ::designModified = modified; }
    const char* designPath() const override { return currentDesignPath.c_str(); }
    void setDesignPath(const char* path) override;
};
