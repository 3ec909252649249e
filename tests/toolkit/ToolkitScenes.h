#pragma once
// The scenes of the toolkit test program. Each scene is the input root of the window: it lays out
// and draws its controls every frame and prints what they report on stdout, one line a report,
// so that a driving script can read the result of its clicks.
#include <memory>
#include <string>

class UIControl;

// "panel": every kind of property row stacked from (10, 100) with a width of 300;
// "colour": the colour picker at (0, 0), the hue bar at (10, 100) and the clarity slider (50..100)
// at (10, 140), all 300 wide.
// Null for an unknown name.
std::unique_ptr<UIControl> makeToolkitScene(const std::string& name);
