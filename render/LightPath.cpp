#include "render/LightPath.h"

#include <algorithm>
#include <cmath>

#include "core/model/AngleUnits.h"
#include "core/model/GeometryPrimitives.h"

namespace {

// No hit is farther than this along a ray (model units).
constexpr float NO_HIT_DISTANCE = 1e8f;

constexpr float ARROW_LENGTH = 0.1f;
constexpr float ARROW_HALF_WIDTH = 0.025f;
constexpr float CONE_HEIGHT = 0.15f;
// The cone's rim is walked in steps of 11.25 degrees.
constexpr float RIM_STEP_COS = 0.98078525f;
constexpr float RIM_STEP_SIN = 0.19509032f;

Vec3f normalised(Vec3f v)
{
    const float len = length(v);
    return len > 0 ? v / len : v;
}

// A unit vector across the unit vector d: d x (h, h, 0), or (-x, y, 0) of d where d lies
// (almost) along (h, h, 0) and that cross product vanishes.
Vec3f unitAcross(const Vec3f& d)
{
    constexpr float h = 0.70710677f;
    Vec3f p = cross(d, Vec3f {h, h, 0});
    if (length(p) < 0.01f)
        p = Vec3f {-d.x, d.y, 0};
    return normalised(p);
}

// Rotations by angleDeg about the x and the z axis, as glRotatef turns.
Vec3f rotatedAboutX(const Vec3f& p, float angleDeg)
{
    const float s = std::sin(angleDeg * DEG_TO_RAD_F), c = std::cos(angleDeg * DEG_TO_RAD_F);
    return {p.x, p.y * c - p.z * s, p.y * s + p.z * c};
}

Vec3f rotatedAboutZ(const Vec3f& p, float angleDeg)
{
    const float s = std::sin(angleDeg * DEG_TO_RAD_F), c = std::cos(angleDeg * DEG_TO_RAD_F);
    return {p.x * c - p.y * s, p.x * s + p.y * c, p.z};
}

// The nearest triangle the ray meets at t >= 0 (-1: none): the triangle it starts from is
// skipped, and inside the stone so is every facet whose outward normal faces the ray (the ray
// cannot leave through it).
int nearestHit(const std::vector<MeshTriangle>& triangles, const Vec3f& origin, const Vec3f& direction,
               int lastTriangle, bool inside, float& tHit)
{
    int hit = -1;
    float best = NO_HIT_DISTANCE;
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        const MeshTriangle& tri = triangles[i];
        if (int(i) == lastTriangle || (inside && dot(direction, tri.normal) < 0))
            continue;
        float t = 0;
        if (rayTriangleIntersect(origin, direction, tri.vertex0, tri.vertex1, tri.vertex2, t) && t >= 0 && t < best) {
            best = t;
            hit = int(i);
        }
    }
    tHit = best;
    return hit;
}

RayPathVertex vertexAt(const Vec3f& position)
{
    RayPathVertex vertex;
    vertex.position = position;
    return vertex;
}

} // namespace

float criticalAngleDeg(float refractiveIndex)
{
    // An index of 1 or below bends nothing back: every direction could leave.
    if (!(refractiveIndex > 1))
        return 90;
    return std::asin(1 / refractiveIndex) * RAD_TO_DEG_F;
}

void buildRayVertexGlyphs(RayPathVertex& vertex, const Vec3f& direction, const Vec3f& normal, float criticalDeg)
{
    const Vec3f& at = vertex.position;

    const Vec3f across = unitAcross(direction);
    const Vec3f p = across * ARROW_HALF_WIDTH;
    const Vec3f q = cross(direction, across) * ARROW_HALF_WIDTH;
    const Vec3f base = at - direction * ARROW_LENGTH;
    Vec3f* arrow = vertex.arrowhead;
    arrow[0] = at;
    arrow[1] = base + p;
    arrow[2] = base + q;
    arrow[3] = base - p;
    arrow[4] = base - q;
    arrow[5] = arrow[1];

    const Vec3f rimCentre = at + normal * CONE_HEIGHT;
    const float radius = CONE_HEIGHT * std::tan(criticalDeg * DEG_TO_RAD_F);
    Vec3f spoke = unitAcross(normal) * radius;
    Vec3f* cone = vertex.escapeCone;
    cone[0] = at;
    for (int k = 1; k < ESCAPE_CONE_POINT_COUNT - 1; ++k) {
        cone[k] = rimCentre + spoke;
        // The spoke lies across the normal: turning it about the normal keeps it there.
        spoke = spoke * RIM_STEP_COS + cross(normal, spoke) * RIM_STEP_SIN;
    }
    cone[ESCAPE_CONE_POINT_COUNT - 1] = cone[1];
}

float surfaceReflectance(const Vec3f& direction, const Vec3f& n, float nFrom, float nTo)
{
    const float eta = nFrom / nTo;
    const float cosI = -dot(direction, n);
    const float sin2T = (1 - cosI * cosI) * eta * eta;
    if (nFrom > nTo && sin2T > 1)
        return 1;
    const float r0 = ((nFrom - nTo) / (nFrom + nTo)) * ((nFrom - nTo) / (nFrom + nTo));
    const float k = nFrom > nTo ? std::sqrt(1 - sin2T) : cosI;
    const float m = 1 - k;
    return r0 + (1 - r0) * m * m * m * m * m;
}

void traceLightRay(const LightTraceScene& scene, LightPath& path, Vec3f origin, Vec3f direction, int lastTriangle,
                   int depth, float refractiveIndex, bool inside, bool cameraRay, float intensity,
                   std::vector<LightPathSurface>* surfaces)
{
    for (;;) {
        float t = 0;
        const int hit =
            inside || cameraRay ? nearestHit(scene.triangles, origin, direction, lastTriangle, inside, t) : -1;
        if (hit < 0) {
            path.push_back(vertexAt(origin + direction * PATH_END_LENGTH));
            return;
        }
        const Vec3f at = origin + direction * t;
        Vec3f n = scene.triangles[std::size_t(hit)].normal;
        if (dot(direction, n) > 0)
            n = -n;
        RayPathVertex vertex = vertexAt(at);
        buildRayVertexGlyphs(vertex, direction, n, scene.criticalDeg);
        path.push_back(vertex);

        const float nFrom = inside ? refractiveIndex : 1.0f;
        const float nTo = inside ? 1.0f : refractiveIndex;
        const float f = surfaceReflectance(direction, n, nFrom, nTo);
        if (surfaces)
            surfaces->push_back({hit, f});
        if (depth >= scene.bounceLimit)
            return;

        const float eta = nFrom / nTo;
        const float cosI = -dot(direction, n);
        if (f < REFLECTING_SURFACE) {
            const float transmitted = 1 - f;
            if (!(transmitted * intensity > PATH_INTENSITY_FLOOR))
                return;
            const float sin2T = (1 - cosI * cosI) * eta * eta;
            direction = direction * eta + n * (eta * cosI - std::sqrt(1 - sin2T));
            inside = !inside;
            intensity = transmitted;
        } else {
            if (!(f * intensity > PATH_INTENSITY_FLOOR))
                return;
            direction = direction + n * (2 * cosI);
            intensity = f;
        }
        origin = at;
        lastTriangle = hit;
        ++depth;
        cameraRay = false;
    }
}

float viewEasingFactor(float frameSeconds) { return std::clamp(0.9462686f - frameSeconds * 7.462686f, 0.2f, 0.7f); }

void viewPlanePoint(float x, float y, float centreX, float centreY, float width, float height, float aspect, float zoom,
                    float& u, float& v)
{
    u = (x - centreX) / width * 2 * zoom * aspect;
    v = (centreY - y) / height * 2 * zoom;
}

LightRay cameraRayThrough(float u, float v, float angleXDeg, float angleYDeg)
{
    // The scene draws model point m at Rx(X) Rz(Y) (m + lift): undo the turns in reverse order,
    // then the lift, so that the ray meets the stone where it is drawn from every side.
    const Vec3f start = rotatedAboutZ(rotatedAboutX(Vec3f {u, v, CAMERA_RAY_START}, -angleXDeg), -angleYDeg);
    const Vec3f direction = rotatedAboutZ(rotatedAboutX(Vec3f {0, 0, -1}, -angleXDeg), -angleYDeg);
    return {start - Vec3f {0, 0, MODEL_LIFT}, direction};
}

bool traceCameraRay(const LightTraceScene& scene, const LightRay& ray, float refractiveIndex, LightPath& path,
                    std::vector<LightPathSurface>* surfaces)
{
    path.clear();
    path.push_back(vertexAt(ray.origin));
    traceLightRay(scene, path, ray.origin, ray.direction, -1, 0, refractiveIndex, false, true, 1, surfaces);
    if (path.size() > 1)
        path[0].position = path[1].position - ray.direction * DRAWN_LEAD_IN;
    return path.size() > 2;
}
