#include "core/raytrace/TraceScene.h"

#include <algorithm>
#include <cmath>
#include <numeric>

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
    scene.listIndex.assign(n, -1);

    // Downward, sideways and upward normals apart, each by azimuth; the fan triangles of one
    // facet share a normal and stay together.
    std::vector<std::int32_t> order(triangles.size());
    std::iota(order.begin(), order.end(), 0);
    auto key = [&](std::int32_t i) {
        const Vec3f& nrm = triangles[static_cast<size_t>(i)].normal;
        const int band = nrm.z < -0.5f ? 0 : (nrm.z > 0.5f ? 2 : 1);
        return std::make_pair(band, std::atan2(nrm.y, nrm.x));
    };
    std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) { return key(a) < key(b); });

    for (size_t i = 0; i < order.size(); ++i) {
        const MeshTriangle& t = triangles[static_cast<size_t>(order[i])];
        scene.listIndex[i] = order[i];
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
