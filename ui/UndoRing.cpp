/*
 * Keeps design snapshots in a ring and moves a cursor through it for undo and redo. The step
 * functions return a slot number, snapshot looks up the design in it, and restoreDesignSnapshot
 * writes that into a live design.
 */
#include "ui/UndoRing.h"

#include "core/model/Design.h"

void UndoRing::push(const Design& present)
{
    slots[cursor] = std::make_unique<Design>(present);
    cursor = next(cursor);
    head = cursor;
    if (head == tail)
        tail = next(tail);
}

UndoRing::PushMark UndoRing::pushMarked(const Design& present)
{
    PushMark mark;
    mark.cursor = cursor;
    mark.head = head;
    mark.tail = tail;
    // Moved out before the push, which would otherwise free it when it writes the slot.
    mark.overwritten = std::move(slots[cursor]);
    push(present);
    mark.pushed = slots[mark.cursor].get();
    return mark;
}

std::unique_ptr<Design> UndoRing::takeBack(PushMark& mark)
{
    // Any push, undo or clear since moves the cursor or the head off the push's own place.
    const bool asPushed =
        mark.pushed && slots[mark.cursor].get() == mark.pushed && cursor == next(mark.cursor) && head == cursor;
    std::unique_ptr<Design> pushed;
    if (asPushed) {
        pushed = std::move(slots[mark.cursor]);
        slots[mark.cursor] = std::move(mark.overwritten);
        cursor = mark.cursor;
        head = mark.head;
        tail = mark.tail;
    }
    mark = PushMark();
    return pushed;
}

int UndoRing::stepBack(const Design& present)
{
    if (cursor == tail)
        return -1;
    // With slots 0 and 1 pushed, cursor and head are 2: the present goes into slot 2, the cursor
    // steps back from 3 to 2 and then to 1, which is returned. A redo then returns 2, the present.
    if (cursor == head) {
        push(present);
        cursor = previous(cursor);
    }
    cursor = previous(cursor);
    return cursor;
}

int UndoRing::stepForward()
{
    if (!canRedo())
        return -1;
    cursor = next(cursor);
    return cursor;
}

void UndoRing::release()
{
    for (auto& slot : slots)
        slot.reset();
    clear();
}

const Design* UndoRing::snapshot(int slot) const
{
    return slot >= 0 && slot < SLOT_COUNT ? slots[slot].get() : nullptr;
}

void restoreDesignSnapshot(Design& design, const Design& snapshot)
{
    // Held until the function returns, so over the whole rebuild.
    MutexGuard guard(design.lock);
    Design& scratch = design.getScratch();
    design.tiers = snapshot.tiers;
    design.gear = snapshot.gear;
    design.info = snapshot.info;
    design.setName(snapshot.name);
    design.freeMeshArrays();
    scratch.copyFrom(design);
    scratch.buildMesh();
    scratch.computeMetrics();
    design.copyFrom(scratch);
    design.buildMesh();
}
