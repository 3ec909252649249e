#pragma once
// The part of the main screen that the instructions list uses: the undo snapshot and the tier
// re-cut state. The whole main screen replaces this file when it joins the branch.
#include <memory>

#include "core/model/Design.h"
#include "ui/UIControlCollection.h"

struct UndoRingState {
    int head = 0;  // snapshots stored
};

class MainView : public UIControlCollection {
public:
    MainView();
    ~MainView() override;
    UIControl* hitTest(int, float, float) override { return nullptr; }
    void draw() override {}
    // Escape during a re-cut gives back the design before it.
    bool onKey(KeyCode key) override;
    void pushUndo();
    void undo();

    std::unique_ptr<Design> tierEditBackup;
    int editedTierIndex = -1;
    UndoRingState undoRing;

private:
    std::unique_ptr<Design> lastSnapshot_;
};

extern MainView* uiRoot;
