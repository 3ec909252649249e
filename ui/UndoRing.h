#pragma once
// The undo ring of the main screen: up to 32 whole-design snapshots in a circle.
//
//   slots    each a full copy of the design (null when never written)
//   cursor   the slot the next push writes, and the slot last restored
//   head     one past the newest snapshot
//   tail     the oldest slot undo may restore
// All indices wrap at 32 (31 + 1 is 0). A push when the head meets the tail drops the oldest
// snapshot out of reach; it is freed when its slot is written again. UI thread only.
#include <memory>

struct Design;

struct UndoRing {
    static constexpr int SLOT_COUNT = 32;

    std::unique_ptr<Design> slots[SLOT_COUNT];
    int cursor = 0;
    int head = 0;
    int tail = 0;

    static int next(int slot) { return (slot + 1) % SLOT_COUNT; }
    static int previous(int slot) { return (slot + SLOT_COUNT - 1) % SLOT_COUNT; }

    // Stores a copy of the design at the cursor and advances; a push is a copy and nothing more.
    void push(const Design& present);

    // A push that can be taken back as if it had never been made: the indices before it and the
    // snapshot it wrote over (a redo state, or one dropped out of reach but still held).
    struct PushMark {
        int cursor = 0;
        int head = 0;
        int tail = 0;
        std::unique_ptr<Design> overwritten;
        const Design* pushed = nullptr; // null: nothing to take back
    };
    PushMark pushMarked(const Design& present);
    // Puts the ring back as the mark found it and hands over the snapshot that was pushed, when the
    // ring still stands as that push left it; otherwise the ring stays and the result is null. The
    // mark is spent either way.
    std::unique_ptr<Design> takeBack(PushMark& mark);
    // The slot that an undo restores, or -1 when there is nothing to undo. The first undo after
    // a push stores the present state first, so that redo can come back to it.
    int stepBack(const Design& present);
    // The slot that a redo restores, or -1 when nothing was undone since the last push.
    int stepForward();
    bool canUndo() const { return cursor != tail; }
    bool canRedo() const { return cursor != head && cursor != previous(head); }
    // Nothing to undo or redo; snapshots still held are freed when their slots are next written.
    void clear() { cursor = head = tail = 0; }
    // Frees every snapshot as well.
    void release();
    const Design* snapshot(int slot) const;
};

// Makes the design equal to a snapshot: its tiers, gear, texts and name. Pending cuts, the
// index settings and the render values stay as they are. The mesh and the metrics are rebuilt
// once on the scratch, which is then copied back. Takes the design's lock.
void restoreDesignSnapshot(Design& design, const Design& snapshot);
