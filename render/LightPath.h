#pragma once
// The light path viewer's own small tracer (UILightrayViewer): it follows one ray of light
// through the stone and records the points where it meets the facets instead of a colour. At
// every surface the path follows one branch, the refracted ray unless the surface reflects almost
// everything (F >= 0.999), and ends when the share it carries falls to 0.04 or below, after the
// bounce limit of surfaces, or where it leaves the stone (half a unit further).
//
// Frames: model space is the stone's own (z up its axis, the triangles as
// Design::rotatedTriangles gives them at angles 0, 0). View space is what the viewer's modelview
// makes of it before the camera's shift along z: translate (0, 0, MODEL_LIFT), rotate Y about z,
// rotate X about x; the viewer looks down view -z. Everything is 32-bit, like the mesh.
// Pure functions: safe on any thread.
#include <vector>

#include "core/model/Design.h"
#include "core/model/Vec3.h"

constexpr int ARROWHEAD_POINT_COUNT = 6;    // apex, four corners, the first corner again
constexpr int ESCAPE_CONE_POINT_COUNT = 33; // apex, 31 rim points, the first rim point again

// One point of a path. A vertex without glyphs (the start and the end of a path) has its glyph
// points at zero.
struct RayPathVertex {
    Vec3f position;
    Vec3f arrowhead[ARROWHEAD_POINT_COUNT];
    Vec3f escapeCone[ESCAPE_CONE_POINT_COUNT];
};

// The vertices of one fired ray in path order.
using LightPath = std::vector<RayPathVertex>;

// How far the scene lifts the stone along model z before it turns it (model units).
constexpr float MODEL_LIFT = 0.1f;
// How far toward the viewer a fired ray starts, and how far before the stone its drawn line begins.
constexpr float CAMERA_RAY_START = 10.0f;
constexpr float DRAWN_LEAD_IN = 1.25f;
// How far a path goes on after its last surface when it leaves the stone or misses it.
constexpr float PATH_END_LENGTH = 0.5f;
// The share of light at or below which a path ends.
constexpr float PATH_INTENSITY_FLOOR = 0.04f;
// The reflectance from which a surface reflects the path instead of refracting it.
constexpr float REFLECTING_SURFACE = 0.999f;

// The critical angle of total internal reflection (degrees) of a stone of that index.
float criticalAngleDeg(float refractiveIndex);

// The arrowhead at `vertex` (pointing along the unit `direction`, 0.1 long, 0.025 wide) and the
// escape cone (apex at the vertex, rim 0.15 along the unit `normal` of radius 0.15 x tan of the
// critical angle, 31 rim points 11.25 degrees apart).
void buildRayVertexGlyphs(RayPathVertex& vertex, const Vec3f& direction, const Vec3f& normal, float criticalDeg);

// The reflectance of a surface met along the unit `direction` with the unit normal `n` facing the
// ray, going from index nFrom into nTo: 1 under total internal reflection, else Schlick's
// approximation.
float surfaceReflectance(const Vec3f& direction, const Vec3f& n, float nFrom, float nTo);

// What one surface of a path did: the triangle hit and its reflectance (for looking at a path).
struct LightPathSurface {
    int triangle = -1;
    float reflectance = 0;
};

// What the tracer reads: the stone's triangles (model space), the bounce limit (surfaces after
// the first at which a path stops) and the critical angle for the glyphs.
struct LightTraceScene {
    const std::vector<MeshTriangle>& triangles;
    int bounceLimit = 6;
    float criticalDeg = 0;
};

// Follows the ray from `origin` along the unit `direction` and appends a vertex for each surface
// and one for the end. lastTriangle (-1: none) is skipped in the hit search; depth counts the
// surfaces met before; inside says whether the ray runs in the stone; only a ray inside or a
// camera ray is tested against the stone (it is convex: a ray outside that is not the camera's
// has left it for good). `surfaces`, when given, gets one entry per surface met.
void traceLightRay(const LightTraceScene& scene, LightPath& path, Vec3f origin, Vec3f direction, int lastTriangle,
                   int depth, float refractiveIndex, bool inside, bool cameraRay, float intensity,
                   std::vector<LightPathSurface>* surfaces = nullptr);

struct LightRay {
    Vec3f origin, direction;
};

// The easing of the view angles toward their targets for a frame of `frameSeconds`: the share of
// the remaining turn that is left after the frame (0.2..0.7).
float viewEasingFactor(float frameSeconds);

// The view-plane point (model units from the area's centre, v up) under the canvas point (x, y)
// of a 3-D area centred at (centreX, centreY), width by height canvas units, showing the
// half-height `zoom` and the half-width zoom x aspect.
void viewPlanePoint(float x, float y, float centreX, float centreY, float width, float height, float aspect, float zoom,
                    float& u, float& v);

// The camera ray through the view-plane point (u, v): it starts CAMERA_RAY_START toward the
// viewer and runs straight into the screen, taken into model space by undoing the whole model
// transform of the scene (the turns by X and Y, and the lift).
LightRay cameraRayThrough(float u, float v, float angleXDeg, float angleYDeg);

// A fired camera ray traced into `path`: begun at the ray's origin, its first vertex moved to
// DRAWN_LEAD_IN before the first surface. True when the ray hit the stone (more than two vertices).
bool traceCameraRay(const LightTraceScene& scene, const LightRay& ray, float refractiveIndex, LightPath& path,
                    std::vector<LightPathSurface>* surfaces = nullptr);
