// The undo ring: how far undo reaches, redo after undo, and what a restore keeps.
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/model/Design.h"
#include "ui/UndoRing.h"

namespace {

// A design whose state is its gear, edited through the ring as the screens do.
struct RingDriver {
    // Holds the earlier states. The live design is kept apart in present and enters the ring when
    // it is pushed or stepped back from.
    UndoRing ring;
    Design present;

    void edit(int gear)
    {
        // The push comes before the change, so the snapshot is the state that an undo must return
        // to.
        ring.push(present);
        present.gear = gear;
    }
    bool undo()
    {
        // The present state is handed over so that a later redo can reach it: the newest edit was
        // never pushed by edit(). A negative slot means there is nothing to undo, and present
        // stays untouched.
        const int slot = ring.stepBack(present);
        if (slot < 0)
            return false;
        restoreDesignSnapshot(present, *ring.snapshot(slot));
        return true;
    }
    bool redo()
    {
        // Needs no design, because the states ahead are already in the ring.
        const int slot = ring.stepForward();
        if (slot < 0)
            return false;
        restoreDesignSnapshot(present, *ring.snapshot(slot));
        return true;
    }
};

// The pushes store gears 1 to 32 and leave 33 present. Thirty undos reach 33 - 30 = 3, and gears 1
// and 2 are out of reach.
TEST(UndoRing, ThirtyTwoPushesLeaveThirtyUndos)
{
    RingDriver d;
    d.present.gear = 1;
    for (int i = 2; i <= 33; ++i)
        d.edit(i);
    // The indices have wrapped round by now, so these values pin down where a full ring stands.
    EXPECT_EQ(d.ring.tail, 1);
    EXPECT_EQ(d.ring.head, 0);
    EXPECT_EQ(d.ring.cursor, 0);
    for (int undo = 1; undo <= 30; ++undo) {
        SCOPED_TRACE(undo);
        ASSERT_TRUE(d.undo());
        EXPECT_EQ(d.present.gear, 33 - undo);
    }
    EXPECT_FALSE(d.undo());
    // A refused undo must leave the design as it was.
    EXPECT_EQ(d.present.gear, 3);
    EXPECT_FALSE(d.ring.canUndo());
}

// The states are 96, 10 and 20, with 20 never pushed by an edit, so reaching it by redo depends on
// the first undo having stored it.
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
    // Pushes 10 and makes 30 present. The 20 that could have been redone is dropped, and the next
    // undo gives 10.
    d.edit(30); // an edit after an undo
    EXPECT_FALSE(d.ring.canRedo());
    EXPECT_FALSE(d.redo());
    EXPECT_EQ(d.present.gear, 30);
    ASSERT_TRUE(d.undo());
    EXPECT_EQ(d.present.gear, 10);
}

// A marked push taken back leaves the ring as it was: its indices, the snapshot it wrote over (a
// redo state, or the oldest one kept past a full ring) and so what undo and redo then do.
TEST(UndoRing, AMarkedPushTakenBackLeavesTheRingAsItWas)
{
    const struct {
        const char* name;
        int edits;
        int undos;
    } cases[] = {
        {"empty", 0, 0}, {"one edit", 1, 0}, {"a redo pending", 3, 2}, {"full", 33, 0}, {"full, undone", 33, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RingDriver d;
        d.present.gear = 1;
        for (int i = 0; i < c.edits; ++i)
            d.edit(2 + i);
        for (int i = 0; i < c.undos; ++i)
            ASSERT_TRUE(d.undo());
        const int cursor = d.ring.cursor, head = d.ring.head, tail = d.ring.tail;
        // Raw addresses are kept, so the later check demands the very same snapshot objects back
        // in their slots; equal copies would fail.
        std::vector<const Design*> held;
        for (const auto& slot : d.ring.slots)
            held.push_back(slot.get());
        const int gear = d.present.gear;

        UndoRing::PushMark mark = d.ring.pushMarked(d.present);
        // Changing the design after the push shows that the snapshot is a copy of its own.
        d.present.gear = 999;
        // Ownership of the withdrawn snapshot passes to the caller; null means that nothing was
        // taken back.
        const std::unique_ptr<Design> pushed = d.ring.takeBack(mark);
        ASSERT_NE(pushed, nullptr);
        EXPECT_EQ(pushed->gear, gear);
        EXPECT_EQ(d.ring.cursor, cursor);
        EXPECT_EQ(d.ring.head, head);
        EXPECT_EQ(d.ring.tail, tail);
        for (int i = 0; i < UndoRing::SLOT_COUNT; ++i)
            EXPECT_EQ(d.ring.slots[i].get(), held[size_t(i)]) << i;
        EXPECT_EQ(d.ring.takeBack(mark), nullptr) << "a mark is spent";
    }
}

// A mark is good only while its push is the ring's last movement. Even an undo followed by a redo
// spends it, and a refused takeBack changes no index.
TEST(UndoRing, APushIsNotTakenBackOnceTheRingHasMoved)
{
    const struct {
        const char* name;
        // The lambdas capture nothing, so they convert to plain function pointers.
        void (*move)(RingDriver&);
    } cases[] = {
        {"an edit", [](RingDriver& d) { d.edit(7); }},
        {"an undo", [](RingDriver& d) { d.undo(); }},
        {"an undo and a redo",
         [](RingDriver& d) {
             d.undo();
             d.redo();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RingDriver d;
        d.edit(5);
        UndoRing::PushMark mark = d.ring.pushMarked(d.present);
        d.present.gear = 6;
        c.move(d);
        const int cursor = d.ring.cursor, head = d.ring.head;
        EXPECT_EQ(d.ring.takeBack(mark), nullptr);
        EXPECT_EQ(d.ring.cursor, cursor);
        EXPECT_EQ(d.ring.head, head);
    }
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
    // These fields are set on a design separate from the snapshot's source, so finding them
    // unchanged afterwards shows that the restore doesn't copy them.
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
