// The undo ring: how far undo reaches, redo after undo, and what a restore keeps.
#include <cstring>

#include <gtest/gtest.h>

#include "core/model/Design.h"
#include "ui/UndoRing.h"

namespace {

// A design whose state is its gear, edited through the ring as the screens do.
struct RingDriver {
    UndoRing ring;
    Design present;

    void edit(int gear)
    {
        ring.push(present);
        present.gear = gear;
    }
    bool undo()
    {
        const int slot = ring.stepBack(present);
        if (slot < 0)
            return false;
        restoreDesignSnapshot(present, *ring.snapshot(slot));
        return true;
    }
    bool redo()
    {
        const int slot = ring.stepForward();
        if (slot < 0)
            return false;
        restoreDesignSnapshot(present, *ring.snapshot(slot));
        return true;
    }
};

TEST(UndoRing, ThirtyTwoPushesLeaveThirtyUndos)
{
    RingDriver d;
    d.present.gear = 1;
    for (int i = 2; i <= 33; ++i)
        d.edit(i);
    EXPECT_EQ(d.ring.tail, 1);
    EXPECT_EQ(d.ring.head, 0);
    EXPECT_EQ(d.ring.cursor, 0);
    for (int undo = 1; undo <= 30; ++undo) {
        SCOPED_TRACE(undo);
        ASSERT_TRUE(d.undo());
        EXPECT_EQ(d.present.gear, 33 - undo);
    }
    EXPECT_FALSE(d.undo());
    EXPECT_EQ(d.present.gear, 3);
    EXPECT_FALSE(d.ring.canUndo());
}

TEST(UndoRing, RedoReturnsToTheLastEditAndEndsWithANewEdit)
{
    RingDriver d;
    d.present.gear = 96;
    EXPECT_FALSE(d.undo()) << "empty ring";
    d.edit(10); // A
    d.edit(20); // B
    EXPECT_FALSE(d.ring.canRedo()) << "right after a push";
    EXPECT_FALSE(d.redo());
    ASSERT_TRUE(d.undo());
    EXPECT_EQ(d.present.gear, 10);
    EXPECT_TRUE(d.ring.canRedo());
    ASSERT_TRUE(d.undo());
    EXPECT_EQ(d.present.gear, 96);
    EXPECT_FALSE(d.undo()) << "at the tail";
    ASSERT_TRUE(d.redo());
    ASSERT_TRUE(d.redo());
    EXPECT_EQ(d.present.gear, 20);
    EXPECT_FALSE(d.redo()) << "a third redo";
    EXPECT_EQ(d.present.gear, 20);

    ASSERT_TRUE(d.undo());
    d.edit(30); // an edit after an undo
    EXPECT_FALSE(d.ring.canRedo());
    EXPECT_FALSE(d.redo());
    EXPECT_EQ(d.present.gear, 30);
    ASSERT_TRUE(d.undo());
    EXPECT_EQ(d.present.gear, 10);
}

TEST(UndoRing, ARestoreTakesTheShapeAndTextsAndKeepsTheRest)
{
    Design snapshotSource;
    snapshotSource.resetToCube(1.0);
    snapshotSource.gear = 80;
    std::strcpy(snapshotSource.info.title, "Cube");
    snapshotSource.setName("cube");
    const Design snapshot(snapshotSource);

    Design design;
    design.gear = 96;
    design.pendingCuts.resize(3);
    design.base = 5;
    design.symmetry = 6;
    design.mirror = 2;
    design.renderInfo.refractiveIndex = 2.42f;
    restoreDesignSnapshot(design, snapshot);

    EXPECT_EQ(design.tiers.size(), snapshotSource.tiers.size());
    EXPECT_EQ(design.gear, 80);
    EXPECT_STREQ(design.info.title, "Cube");
    EXPECT_STREQ(design.name, "cube");
    EXPECT_FALSE(design.mesh.empty());
    EXPECT_NE(design.meshVertices, nullptr) << "the mesh can be drawn at once";
    EXPECT_EQ(design.pendingCuts.size(), 3u);
    EXPECT_EQ(design.base, 5);
    EXPECT_EQ(design.symmetry, 6);
    EXPECT_EQ(design.mirror, 2);
    EXPECT_FLOAT_EQ(design.renderInfo.refractiveIndex, 2.42f);
}

} // namespace
