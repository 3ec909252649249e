#pragma once
// A point and a rectangle in canvas units (CANVAS_WIDTH wide, y down; ui/UIMetrics.h).

struct UIPoint {
    float x = 0, y = 0;
};

struct UIRect {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // Centre; kept in step by the constructor and set(), and copied with the rectangle.
    float cx = 0, cy = 0;

    UIRect() = default;
    UIRect(float left, float top, float right, float bottom) { set(left, top, right, bottom); }

    void set(float left, float top, float right, float bottom)
    {
        x1 = left;
        y1 = top;
        x2 = right;
        y2 = bottom;
        cx = (x1 + x2) * 0.5f;
        cy = (y1 + y2) * 0.5f;
    }

    float width() const { return x2 - x1; }
    float height() const { return y2 - y1; }

    // Inclusive on all four sides, as every containment test of the toolkit.
    bool contains(float x, float y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};
