/*
 * Renders a faceted stone pixel by pixel with recursive ray tracing. renderPixel aims a camera ray
 * from the eye and hands it to traceRay, which asks nearestHit for a facet, splits the ray there
 * into a refracted and a reflected child, and mixes what they return. A ray that meets no facet
 * ends the recursion with the colour of its surroundings. The functions share one thread-local
 * counter of lost rays, which renderPixel clears before tracing and reads afterwards.
 * acceptLikeEngine has to run before renderJob, because it allocates the pixels and sets the view
 * scale.
 */
#include "tests/raytrace/ReferenceTracer.h"

#include "core/model/GeometryPrimitives.h"

#include <cmath>

namespace reference_tracer {

namespace {

float dot(const Vec3f& a, const Vec3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec3f cross(const Vec3f& a, const Vec3f& b)
{
    return Vec3f {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Box k is the one whose x, y and z halves are positive where bits 2, 1 and 0 of k are set. It
// lands in bit 7 - k, so the result can be ANDed with a triangle's mask: a ray touching only [0,
// 2]^3 (k = 7) gives 0x01.
unsigned octantMask(const Vec3f& o, const Vec3f& d)
{
    const Vec3f q {o.x + 1000.0f * d.x, o.y + 1000.0f * d.y, o.z + 1000.0f * d.z};
    unsigned mask = 0;
    for (int k = 0; k < 8; ++k) {
        const Vec3f lo {(k & 4) ? 0.0f : -2.0f, (k & 2) ? 0.0f : -2.0f, (k & 1) ? 0.0f : -2.0f};
        const Vec3f hi {(k & 4) ? 2.0f : 0.0f, (k & 2) ? 2.0f : 0.0f, (k & 1) ? 2.0f : 0.0f};
        if (segmentBoxOverlap(o, q, lo, hi))
            mask |= 1u << (7 - k);
    }
    return mask;
}

// Inside rays of the current pixel that met no triangle (on this thread).
thread_local int lostExitCount = 0;

float pow5(float x) { return x * x * x * x * x; }

} // namespace

int nearestHit(const RenderJob& job, const Vec3f& o, const Vec3f& d, int last, bool inside, bool cameraRay,
               float& nearest)
{
    // A ray that is neither inside nor from the camera skips the search and reports -1, so light
    // that has left the stone never enters it again.
    int hit = -1;
    nearest = 1e8f;
    if (inside || cameraRay) {
        const unsigned rayMask = octantMask(o, d);
        for (int i = 0; i < static_cast<int>(job.triangles.size()); ++i) {
            const MeshTriangle& tri = job.triangles[static_cast<size_t>(i)];
            // The ray starts on this triangle, and rounding could otherwise make it hit its own
            // origin at t near 0.
            if (i == last)
                continue;
            // Normals point outward, so a ray inside can only leave through facets facing along
            // it, and a camera ray can only enter through facets facing it. A dot product of
            // exactly 0 passes both tests.
            if (inside && dot(d, tri.normal) < 0)
                continue;
            if (cameraRay && dot(d, tri.normal) > 0)
                continue;
            if ((tri.octantMask & rayMask) == 0)
                continue;
            const Vec3f toCentroid {tri.centroid.x - o.x, tri.centroid.y - o.y, tri.centroid.z - o.z};
            // For a unit d, the squared length of this cross product is the squared distance from
            // the centroid to the ray's line.
            const Vec3f c = cross(d, toCentroid);
            if (dot(c, c) > tri.radiusSquared)
                continue;
            float t = 0;
            if (!rayTriangleIntersect(o, d, tri.vertex0, tri.vertex1, tri.vertex2, t))
                continue;
            // The strict comparison lets the earlier triangle win a tie, so the order of the list
            // affects the result.
            if (t >= 0 && t < nearest) {
                nearest = t;
                hit = i;
            }
        }
    }
    return hit;
}

RenderPixel traceRay(const RenderJob& job, const LightingMap& map, const Vec3f& o, const Vec3f& d, int last, int depth,
                     float ri, bool inside, bool cameraRay, float weight)
{
    RenderPixel r;
    r.A = 1;
    r.TABLE = 0;
    float nearest;
    const int hit = nearestHit(job, o, d, last, inside, cameraRay, nearest);
    if (hit < 0) {
        lostExitCount += inside && !cameraRay;
        // The order of these cases matters: the head shadow wins even when the ray left through a
        // downward-facing facet, which would otherwise make it window. The -1 values mark a pixel
        // the stone does not cover.
        if (cameraRay) {
            r = RenderPixel {
                job.backgroundColor[0], job.backgroundColor[1], job.backgroundColor[2], 0, -1, -1, -1, -1, 0};
        } else if (job.headShadowCosine > 0 && d.z >= job.headShadowCosine) {
            r = RenderPixel {job.headShadowColor[0], job.headShadowColor[1], job.headShadowColor[2], 1, 0, 0, 0, 1, 0};
        } else if (d.z < 0 || (last >= 0 && job.triangles[static_cast<size_t>(last)].normal.z < 0)) {
            r = RenderPixel {job.windowColor[0], job.windowColor[1], job.windowColor[2], 1, 0, 0, 1, 0, 0};
        } else {
            // Maps -1..1 to 0..254, so that i + 1 and j + 1 stay within the 256 columns and rows.
            // For example d.x = 0.5 gives u = 190.5, halfway between entries 190 and 191.
            const float u = (d.x + 1) * 127, v = (d.y + 1) * 127;
            const int i = static_cast<int>(u), j = static_cast<int>(v);
            const float fu = u - static_cast<float>(i), fv = v - static_cast<float>(j);
            auto e = [&](int c, int row) { return map.entries[static_cast<size_t>(c + 256 * row)]; };
            const LightingEntry a = e(i, j), b = e(i + 1, j), c = e(i, j + 1), dd = e(i + 1, j + 1);
            float rgb[3];
            rgb[0] = (1 - fv) * ((1 - fu) * a.r + fu * b.r) + fv * ((1 - fu) * c.r + fu * dd.r);
            rgb[1] = (1 - fv) * ((1 - fu) * a.g + fu * b.g) + fv * ((1 - fu) * c.g + fu * dd.g);
            rgb[2] = (1 - fv) * ((1 - fu) * a.b + fu * b.b) + fv * ((1 - fu) * c.b + fu * dd.b);
            if (rgb[0] > 1 || rgb[1] > 1 || rgb[2] > 1)
                for (float& x : rgb)
                    x *= 1.15f;
            r = RenderPixel {rgb[0], rgb[1], rgb[2], 1, 1, d.z, 0, 0, 0};
        }
        return r;
    }
    const MeshTriangle& tri = job.triangles[static_cast<size_t>(hit)];
    const float t = nearest;
    const float* s = job.stoneColor;
    // This ends the recursion for trapped rays, whose weight need not shrink. With a limit of 8,
    // hits at depths 0 to 7 split and a hit at depth 8 stops here.
    if (depth >= job.bounceLimit)
        return RenderPixel {s[0] * 0.5f, s[1] * 0.5f, s[2] * 0.5f, 1, 1, d.z, 0, 0, 0};

    const Vec3f p {o.x + t * d.x, o.y + t * d.y, o.z + t * d.z};
    Vec3f n = tri.normal;
    // Turned against the ray so that cosI is not negative, whichever side the ray comes from.
    if (dot(d, n) > 0)
        n = Vec3f {-n.x, -n.y, -n.z};
    const float nFrom = inside ? ri : 1, nTo = inside ? 1 : ri;
    const float eta = nFrom / nTo;
    const float cosI = -dot(d, n);
    const float sin2T = (1 - dot(d, n) * dot(d, n)) * (eta * eta);
    // Reflectance at normal incidence; index 1.54 gives (0.54 / 2.54)^2 = 0.0452. Schlick's
    // approximation raises it toward 1 at grazing angles, using the angle on the side with the
    // lower index. Past the critical angle F is 1.
    const float R0 = ((nFrom - nTo) / (nFrom + nTo)) * ((nFrom - nTo) / (nFrom + nTo));
    float F;
    if (nFrom <= nTo)
        F = R0 + (1 - R0) * pow5(1 - cosI);
    else if (sin2T > 1)
        F = 1;
    else
        F = R0 + (1 - R0) * pow5(1 - std::sqrt(1 - sin2T));
    const float T = 1 - F;
    const float f = tri.frosting;
    RenderPixel cr {0, 0, 0, 0, 0, 0, 0, 0, 0}, cl {0, 0, 0, 0, 0, 0, 0, 0, 0};
    // A branch that is not followed adds black. Under total reflection T is 0, which also keeps
    // the square root below from taking a negative number.
    if (T * weight * (1 - f) > 0.04f) {
        const float cosT = std::sqrt(1 - sin2T);
        const Vec3f dir {eta * d.x + (eta * cosI - cosT) * n.x, eta * d.y + (eta * cosI - cosT) * n.y,
                         eta * d.z + (eta * cosI - cosT) * n.z};
        // The child gets T alone, not T * weight, so the cutoff looks back one split only. With F
        // = 0.0452, a parent weight of 0.9 gives 0.0407 and the reflection is followed; 0.88 gives
        // 0.0398 and it is not.
        cr = traceRay(job, map, p, dir, hit, depth + 1, ri, !inside, false, T);
    }
    if (F * weight * (1 - f) > 0.04f) {
        const Vec3f dir {d.x + 2 * cosI * n.x, d.y + 2 * cosI * n.y, d.z + 2 * cosI * n.z};
        cl = traceRay(job, map, p, dir, hit, depth + 1, ri, inside, false, F);
    }
    const float k = job.clarity;
    float q[3] = {k * T * cr.R + (1 - k) * 0.5f * s[0] + F * cl.R, k * T * cr.G + (1 - k) * 0.5f * s[1] + F * cl.G,
                  k * T * cr.B + (1 - k) * 0.5f * s[2] + F * cl.B};
    // Frosting pulls the colour toward a pale stone tint: a channel of 0.5 with f = 1 ends at
    // 0.75. ISO, COS, WINDOW and HEADSHADOW are not blended this way.
    for (int c = 0; c < 3; ++c)
        q[c] = q[c] + f * ((0.5f + 0.5f * s[c]) - q[c]);
    r.ISO = k * T * cr.ISO + 0.5f * (1 - k) + F * cl.ISO;
    r.COS = k * T * cr.COS + 0.5f * (1 - k) + F * cl.COS;
    r.WINDOW = k * T * cr.WINDOW + F * cl.WINDOW;
    r.HEADSHADOW = k * T * cr.HEADSHADOW + F * cl.HEADSHADOW;
    r.A = 1;
    if (inside)
        for (int c = 0; c < 3; ++c) {
            // Absorption is subtracted in proportion to the length t of this segment. With s =
            // 0.5, density 1 and t = 2 the channel loses 0.5, while a channel with s = 1 loses
            // nothing.
            q[c] -= (1 - s[c]) * job.colorDensity * 0.5f * t;
            if (q[c] < 0 || std::isnan(q[c]))
                q[c] = 0;
        }
    r.R = q[0];
    r.G = q[1];
    r.B = q[2];
    r.TABLE = (cameraRay && tri.tableFlag) ? 1 : 0;
    return r;
}

int takeLostExits()
{
    const int lost = lostExitCount;
    lostExitCount = 0;
    return lost;
}

bool renderPixel(RenderJob& job, const LightingMap& map, int i, int j)
{
    const int n = job.size;
    lostExitCount = 0;
    RenderPixel& px = job.pixels[static_cast<size_t>(i) * n + j];
    const float h = job.halfViewWidth;
    // Samples pixel centres on a plane one unit in front of the eye. Row 0 is the top, hence the
    // flipped sign of y: for size 200, pixel (0, 0) lies at x = -0.995h, y = 0.995h.
    const float x = ((j + 0.5f) * job.inverseColumns * 2 - 1) * h;
    const float y = (1 - (i + 0.5f) * job.inverseRows * 2) * h;
    const float len = std::sqrt(x * x + y * y + 1);
    const Vec3f d {x / len, y / len, -1 / len};
    const Vec3f minusEye {-job.eye.x, -job.eye.y, -job.eye.z};
    const Vec3f c = cross(minusEye, d);
    // The ray's line passes the origin farther away than the bounding radius, so it cannot meet
    // the stone and no trace is needed.
    if (dot(c, c) > job.squaredRadius) {
        px.R = job.backgroundColor[0];
        px.G = job.backgroundColor[1];
        px.B = job.backgroundColor[2];
        px.A = 0;
        px.ISO = px.COS = px.WINDOW = px.HEADSHADOW = -1;
        return false;
    }
    if (job.dispersion <= 0) {
        px = traceRay(job, map, job.eye, d, -1, 0, job.refractiveIndex, false, true, 1);
    } else {
        const RenderPixel red = traceRay(job, map, job.eye, d, -1, 0, job.redIndex, false, true, 1);
        const RenderPixel green = traceRay(job, map, job.eye, d, -1, 0, job.greenIndex, false, true, 1);
        const RenderPixel blue = traceRay(job, map, job.eye, d, -1, 0, job.blueIndex, false, true, 1);
        // Coverage, ISO, COS and the other shares come from the green trace; only R and B are
        // replaced. The lost-ray count covers all three traces.
        px = green;
        px.R = red.R;
        px.B = blue.B;
    }
    return lostExitCount > 0;
}

void renderJob(RenderJob& job, const LightingMap& map, std::vector<bool>* lostExits)
{
    const int n = job.size;
    if (lostExits)
        lostExits->assign(static_cast<size_t>(n) * n, false);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const bool lost = renderPixel(job, map, i, j);
            if (lostExits)
                (*lostExits)[static_cast<size_t>(i) * n + j] = lost;
        }
}

void acceptLikeEngine(RenderJob& job)
{
    job.pixels.assign(static_cast<size_t>(job.size) * job.size, RenderPixel {});
    job.pixelCapacity = job.size;
    job.inverseColumns = job.inverseRows = 1.0f / static_cast<float>(job.size);
    // Half the view's width at distance 1 from the eye; from an eye 65 away it spans about 1.28 to
    // either side of the origin.
    job.halfViewWidth = 0.019637479f;
}

} // namespace reference_tracer
