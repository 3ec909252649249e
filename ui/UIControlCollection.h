#pragma once
// A control with children, drawn and hit-tested in index order, and a tab order for the Tab key.
#include <cstddef>
#include <vector>

#include "ui/UIControl.h"
#include "ui/UIRect.h"

class UIControlCollection : public UIControl {
public:
    explicit UIControlCollection(UIControl* listener = nullptr) : UIControl(listener) { }
    // The collection does not own its children: each concrete class deletes the children it
    // created in its own destructor.
    ~UIControlCollection() override = default;

    // Each child in index order, the first answer wins; else this collection when the point lies
    // in its rect; else null. The collection's own visible flag is not consulted.
    UIControl* hitTest(int pointer, float x, float y) override;
    // Every child sees every wheel step, wherever it happened.
    void onWheel(int notches, float x, float y) override;
    // Every child in index order.
    void draw() override;

    // The child at index i; callers pass a valid index.
    virtual UIControl* getChild(int i) { return children[std::size_t(i)]; }
    virtual bool reservedFlag() { return false; }

    // The Tab step over the tab order: the focus goes to the next item after the current one
    // that can take it, wrapping; with none, the input root keeps the focus.
    void focusNext();

    void addChild(UIControl* child) { children.push_back(child); }

    UIRect rect;
    std::vector<UIControl*> children;
    // Not owned.
    std::vector<UIControl*> tabOrder;
    UIControl* currentTabItem = nullptr;
};
