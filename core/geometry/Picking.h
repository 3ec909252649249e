#pragma once
// What the user points at in the 3-D view. No lock is taken: the UI thread calls these while it
// owns the edits.
#include "core/model/Vec3.h"

// The vertex or edge of currentDesign picked by a ray (origin, unit direction; model units).
// kind on input: above 0 when vertices may be picked. A vertex within `radius` of the ray wins
// (kind 1, points[0] set; the result is false when vertices were not allowed); otherwise the
// nearest edge within `radius` (kind 2, both ends set). With rejectHidden, anything more than 0.1
// behind the visible surface along the ray is ignored.
bool pickVertexOrEdge(const Vec3f& origin, const Vec3f& direction, Vec3f points[2], int& kind, bool rejectHidden,
                      float radius);
