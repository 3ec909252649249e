#include "core/raytrace/TraceScene.h"

void prepareTraceScene(const std::vector<MeshTriangle>& triangles, TraceScene& scene)
{
    scene.count = static_cast<int>(triangles.size());
    scene.padded = (scene.count + TRACE_BLOCK - 1) / TRACE_BLOCK * TRACE_BLOCK;
    const size_t n = static_cast<size_t>(scene.padded);
    for (std::vector<float>* field : {&scene.v0x, &scene.v0y, &scene.v0z, &scene.e1x, &scene.e1y, &scene.e1z,
                                      &scene.e2x, &scene.e2y, &scene.e2z, &scene.nx, &scene.ny, &scene.nz,
                                      &scene.cx, &scene.cy, &scene.cz, &scene.radiusSquared})
        field->assign(n, 0.0f);
    scene.octantMask.assign(n, 0u);
    for (size_t i = 0; i < triangles.size(); ++i) {
        const MeshTriangle& t = triangles[i];
        scene.v0x[i] = t.vertex0.x;
        scene.v0y[i] = t.vertex0.y;
        scene.v0z[i] = t.vertex0.z;
        scene.e1x[i] = t.vertex1.x - t.vertex0.x;
        scene.e1y[i] = t.vertex1.y - t.vertex0.y;
        scene.e1z[i] = t.vertex1.z - t.vertex0.z;
        scene.e2x[i] = t.vertex2.x - t.vertex0.x;
        scene.e2y[i] = t.vertex2.y - t.vertex0.y;
        scene.e2z[i] = t.vertex2.z - t.vertex0.z;
        scene.nx[i] = t.normal.x;
        scene.ny[i] = t.normal.y;
        scene.nz[i] = t.normal.z;
        scene.cx[i] = t.centroid.x;
        scene.cy[i] = t.centroid.y;
        scene.cz[i] = t.centroid.z;
        scene.radiusSquared[i] = t.radiusSquared;
        scene.octantMask[i] = t.octantMask & 0xFFu;
    }
}
