#pragma once
// What the screens share about the design being edited: the undo ring, the tier re-cut (the copy
// of the design taken when it began and after every cut, and the index of the tier being re-cut)
// and the opening of every edit that stores a snapshot. The main view owns the one session and
// hands it to each view and tool it builds; the design is `currentDesign`. UI thread only.
//
//   beginDesignEdit   the document is marked modified (DocumentStateSeam), then a snapshot of
//                     the design before the change is pushed
//   beginRecutEdit    the same for the opening of a tier re-cut, keeping what the flag and the
//                     ring were; cancelTierRecut puts the design, the flag and the ring back
//   undo, redo        a snapshot restored under the screen's lock; the re-cut ends; then the
//                     screen's own steps (the mast panel, the render, the input root)
#include <functional>
#include <memory>
#include <string>

#include "ui/UndoRing.h"

struct Design;
struct DesignEditContext;
struct Mutex;

class EditSession {
public:
    // `screenLock` is held while a snapshot is restored; `afterRestore` runs inside it, after the
    // design took the snapshot.
    EditSession(Mutex& screenLock, std::function<void()> afterRestore);
    ~EditSession();
    EditSession(const EditSession&) = delete;
    EditSession& operator=(const EditSession&) = delete;

    // Every command that changes the design and can be undone opens with this.
    void beginDesignEdit();
    // A snapshot of the design as it stands (the document's flag stays as it is).
    void pushUndo();
    void undo();
    void redo();
    // Makes the design equal to a snapshot of the ring (nothing for an empty slot).
    void restoreUndo(int slot);

    // The document's unsaved-changes flag, through DocumentStateSeam.
    bool designModified() const;
    void setDesignModified(bool modified);
    // The document's file ("" for none), through DocumentStateSeam: the one place it is written.
    std::string designPath() const;
    void setDesignPath(const std::string& path);

    // ---- Tier re-cut ----
    bool recutting() const { return editedTierIndex != -1; }
    // A re-cut of tier t begins: the backup is the design as it stands.
    void beginTierRecut(int t);
    // The instruction list's "Edit|Tier": an edit (the flag set, the design before it pushed) and
    // the re-cut of tier t begun, remembering the flag and the ring as they were before.
    void beginRecutEdit(int t);
    // CANCEL or Escape of a re-cut: the design, its flag and the undo ring as they were before
    // the re-cut began (nothing left to redo that the user never undid). When the ring has moved
    // since (another edit in between), the last snapshot is undone instead.
    void cancelTierRecut();
    // After a cut, and when a re-cut is given up: the backup is the design as it stands, and no
    // tier is being re-cut.
    void takeBackupWithoutRecut();
    // A new or loaded design: no re-cut, no backup.
    void endTierEdit();
    // The re-cut in progress, for the previews and commits of the calculators.
    DesignEditContext editContext() const;

    UndoRing undoRing;
    std::unique_ptr<Design> tierEditBackup;
    int editedTierIndex = -1;

private:
    // The re-cut's opening push, and whether the document had unsaved changes before it.
    UndoRing::PushMark recutPush_;
    bool modifiedBeforeRecut_ = false;

    void restoreSnapshot(const Design& snapshot);

    Mutex& screenLock_;
    std::function<void()> afterRestore_;
};
