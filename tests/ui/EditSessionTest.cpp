// The edit session: the opening of an edit (the document marked through its seam, then the
// snapshot), undo and redo under the screen's lock, and the tier re-cut's backup.
#include "ui/EditSession.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/model/Design.h"
#include "core/model/Mutex.h"
#include "tests/support/SeamScope.h"
#include "ui/DocumentState.h"

namespace {

// Records what the session tells the document, and how many snapshots the ring held then.
struct FakeDocument : DocumentStateSeam {
    // The session whose undo ring is read at each call; without one, -1 is recorded in place of
    // the count.
    const EditSession* session = nullptr;
    std::vector<bool> flags;
    std::vector<int> snapshotsWhenTold;
    // Answers with the last flag it was told, and false before any, so the session gets back what
    // it set.
    bool designModified() const override { return !flags.empty() && flags.back(); }
    void setDesignModified(bool modified) override
    {
        flags.push_back(modified);
        // Reading the ring inside the call is what reveals the order: 0 means that the document
        // was told before the snapshot was stored.
        snapshotsWhenTold.push_back(session ? session->undoRing.head : -1);
    }
    const char* designPath() const override { return ""; }
    void setDesignPath(const char*) override { }
};

// currentDesign for one test.
struct CurrentDesignScope {
    // Swaps a global pointer and puts the old one back, so no later test is left pointing at a
    // design that is gone.
    explicit CurrentDesignScope(Design& design) : previous(currentDesign) { currentDesign = &design; }
    ~CurrentDesignScope() { currentDesign = previous; }
    Design* previous;
};

// The member order matters. The session refers to the lock and its callback writes to the
// counters, so these come before it; seams comes last and is therefore destroyed first, while the
// document it refers to still exists.
class EditSessionTest : public testing::Test {
protected:
    EditSessionTest()
    {
        lock.init();
        design.gear = 96;
        document.session = &session;
        seams.install<DocumentStateSeam>(&document);
    }
    ~EditSessionTest() override { lock.destroy(); }

    Design design;
    CurrentDesignScope current {design};
    Mutex lock;
    int restores = 0;
    bool lockHeldInRestore = false;
    EditSession session {lock, [this] {
                             ++restores;
                             // Notes whether the lock is held at the moment of the restore, which
                             // can't be seen once undo() has returned.
                             lockHeldInRestore = lock.locked != 0;
                         }};
    FakeDocument document;
    testing_support::SeamScope seams;
};

TEST_F(EditSessionTest, AnEditMarksTheDocumentFirstThenStoresTheDesignBeforeTheChange)
{
    session.beginDesignEdit();
    EXPECT_EQ(document.flags, std::vector<bool> {true});
    EXPECT_EQ(document.snapshotsWhenTold, std::vector<int> {0}) << "marked before the snapshot";
    ASSERT_EQ(session.undoRing.head, 1);
    EXPECT_EQ(session.undoRing.snapshot(0)->gear, 96);
    EXPECT_TRUE(session.designModified());

    session.pushUndo();
    EXPECT_EQ(session.undoRing.head, 2);
    EXPECT_EQ(document.flags.size(), 1u) << "a snapshot alone leaves the flag";
}

TEST_F(EditSessionTest, UndoAndRedoRestoreUnderTheLockAndEndTheRecut)
{
    session.beginDesignEdit();
    // The stored snapshot has gear 96 and the live design now 120, so the gear shows which state
    // each later step brings back.
    design.gear = 120;
    session.beginTierRecut(0);
    EXPECT_TRUE(session.recutting());
    EXPECT_EQ(session.editContext().editedTierIndex, 0);
    ASSERT_NE(session.editContext().tierEditBackup, nullptr);
    EXPECT_EQ(session.editContext().tierEditBackup->gear, 120);

    session.undo();
    EXPECT_EQ(design.gear, 96);
    EXPECT_EQ(restores, 1);
    EXPECT_TRUE(lockHeldInRestore);
    EXPECT_FALSE(session.recutting()) << "the re-cut belonged to the design before";
    // Undo ends the re-cut but keeps its backup; only endTierEdit() lets it go.
    EXPECT_NE(session.tierEditBackup, nullptr);

    session.redo();
    EXPECT_EQ(design.gear, 120);
    EXPECT_EQ(restores, 2);
    session.redo();
    EXPECT_EQ(restores, 2) << "nothing more to redo";

    // A backup can exist with no re-cut running, so a backup that isn't null must not be taken as
    // a sign of one.
    session.takeBackupWithoutRecut();
    EXPECT_FALSE(session.recutting());
    ASSERT_NE(session.tierEditBackup, nullptr);
    session.endTierEdit();
    EXPECT_EQ(session.tierEditBackup, nullptr);
    EXPECT_EQ(session.editContext().tierEditBackup, nullptr);
}

} // namespace
