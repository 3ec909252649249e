/*
 * Edits store the design in the undo ring before it changes, and undo, redo and a cancelled re-cut
 * all bring a stored design back through restoreSnapshot. Starting a re-cut also keeps a mark of
 * its own push and the earlier modified flag, which cancelTierRecut needs to put both back. The
 * flag and the path are not held here but reached through DocumentStateSeam.
 */
#include "ui/EditSession.h"

#include "core/model/Design.h"
#include "core/model/Mutex.h"
#include "ui/DocumentState.h"

EditSession::EditSession(Mutex& screenLock, std::function<void()> afterRestore)
    : screenLock_(screenLock), afterRestore_(std::move(afterRestore))
{
}

// Defined here, where Design is a complete type, because the header only declares it and
// unique_ptr must be able to delete it.
EditSession::~EditSession() = default;

void EditSession::beginDesignEdit()
{
    setDesignModified(true);
    pushUndo();
}

void EditSession::pushUndo()
{
    if (currentDesign)
        undoRing.push(*currentDesign);
}

void EditSession::undo()
{
    if (!currentDesign)
        return;
    const int slot = undoRing.stepBack(*currentDesign);
    if (slot >= 0)
        restoreUndo(slot);
}

void EditSession::redo()
{
    const int slot = undoRing.stepForward();
    if (slot >= 0)
        restoreUndo(slot);
}

void EditSession::restoreUndo(int slot)
{
    if (const Design* snapshot = undoRing.snapshot(slot))
        restoreSnapshot(*snapshot);
}

void EditSession::restoreSnapshot(const Design& snapshot)
{
    // The lock is taken before currentDesign is tested, so the test, the restore and the callback
    // all happen under one hold of it.
    MutexGuard guard(screenLock_);
    if (!currentDesign)
        return;
    restoreDesignSnapshot(*currentDesign, snapshot);
    // The tier being re-cut belonged to the design before the restore.
    editedTierIndex = -1;
    if (afterRestore_)
        afterRestore_();
}

bool EditSession::designModified() const { return seam<DocumentStateSeam>().designModified(); }

void EditSession::setDesignModified(bool modified) { seam<DocumentStateSeam>().setDesignModified(modified); }

std::string EditSession::designPath() const { return seam<DocumentStateSeam>().designPath(); }

void EditSession::setDesignPath(const std::string& path) { seam<DocumentStateSeam>().setDesignPath(path.c_str()); }

void EditSession::beginTierRecut(int t)
{
    // The design is copied without a test, so currentDesign must not be null.
    tierEditBackup = std::make_unique<Design>(*currentDesign);
    editedTierIndex = t;
}

void EditSession::beginRecutEdit(int t)
{
    if (!currentDesign)
        return;
    // Read before the next line sets the flag, or a cancel would always leave the design marked as
    // modified.
    modifiedBeforeRecut_ = designModified();
    setDesignModified(true);
    recutPush_ = undoRing.pushMarked(*currentDesign);
    beginTierRecut(t);
}

void EditSession::cancelTierRecut()
{
    if (!recutting())
        return;
    // Moved out first, because takeBackupWithoutRecut resets recutPush_ and the mark would be
    // lost.
    UndoRing::PushMark opening = std::move(recutPush_);
    takeBackupWithoutRecut();
    const std::unique_ptr<Design> before = undoRing.takeBack(opening);
    if (!before) {
        undo();
        return;
    }
    restoreSnapshot(*before);
    // Only this path restores the flag; after the undo above, the flag stays as it is.
    setDesignModified(modifiedBeforeRecut_);
}

void EditSession::takeBackupWithoutRecut()
{
    beginTierRecut(-1);
    // A cut, or the end of the re-cut: its opening push is no longer taken back.
    recutPush_ = UndoRing::PushMark();
}

void EditSession::endTierEdit()
{
    editedTierIndex = -1;
    tierEditBackup.reset();
    recutPush_ = UndoRing::PushMark();
}

DesignEditContext EditSession::editContext() const
{
    // The backup is lent, not handed over: the pointer is good only until the next backup replaces
    // it or endTierEdit frees it.
    DesignEditContext edit;
    edit.editedTierIndex = editedTierIndex;
    edit.tierEditBackup = tierEditBackup.get();
    return edit;
}
