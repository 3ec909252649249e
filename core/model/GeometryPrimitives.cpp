#include "core/model/GeometryPrimitives.h"

#include <algorithm>
#include <cmath>

#include "core/model/AngleUnits.h"

void normalizeVector(Vec3d& v)
{
    double lengthSq = lengthSquared(v);
    if (lengthSq > 0)
        v = v / std::sqrt(lengthSq);
}

bool rayTriangleIntersect(const Vec3f& origin, const Vec3f& direction, const Vec3f& p0, const Vec3f& p1,
                          const Vec3f& p2, float& t)
{
    const Vec3f e1 = p1 - p0;
    const Vec3f e2 = p2 - p0;
    const Vec3f p = cross(direction, e2);
    const float det = dot(p, e1);

    const Vec3f toOrigin = origin - p0;
    const float u = dot(toOrigin, p);
    const Vec3f q = cross(toOrigin, e1);
    const float v = dot(q, direction);

    if (det > 1e-8f) {
        if (u < 0 || u > det || v < 0 || u + v > det)
            return false;
    } else if (det < -1e-8f) {
        if (u > 0 || u < det || v > 0 || u + v < det)
            return false;
    } else {
        return false; // parallel to the triangle's plane
    }
    t = dot(q, e2) / det;
    return true;
}

bool segmentBoxOverlap(const Vec3f& p, const Vec3f& q, const Vec3f& boxMin, const Vec3f& boxMax)
{
    const Vec3f h = (q - p) * 0.5f;
    const Vec3f m = p + h;
    const Vec3f k = (boxMin + boxMax) * 0.5f;
    const Vec3f e = (boxMax - boxMin) * 0.5f;
    const Vec3f d = m - k;

    if (std::fabs(d.x) > std::fabs(h.x) + e.x)
        return false;
    if (std::fabs(d.y) > std::fabs(h.y) + e.y)
        return false;
    if (std::fabs(d.z) > std::fabs(h.z) + e.z)
        return false;

    const float eps = 1e-8f;
    if (std::fabs(d.y * h.z - d.z * h.y) > e.y * std::fabs(h.z) + e.z * std::fabs(h.y) + eps)
        return false;
    if (std::fabs(d.x * h.z - d.z * h.x) > e.x * std::fabs(h.z) + e.z * std::fabs(h.x) + eps)
        return false;
    if (std::fabs(d.x * h.y - d.y * h.x) > e.x * std::fabs(h.y) + e.y * std::fabs(h.x) + eps)
        return false;
    return true;
}

namespace {

// One point to order: the direction from the mean in the first point's frame (x along the first
// point's direction, y a quarter turn on, clockwise seen from the normal's side), the key it is
// ordered by and its place in the input.
template <typename T> struct Angled {
    T y, x;
    T key;
    size_t at;
};

// The order the angles atan2(y, x) give, counted in degrees from 0 to 360: the remaining point of
// the smallest angle comes next, the earliest one on a tie. A selection rather than a sort, so
// that the order stays defined even for angles that are not numbers.
template <typename T> void orderByAngle(std::vector<Angled<T>>& list)
{
    const T degrees = T(RAD_TO_DEG);
    thread_local std::vector<Angled<T>> remaining;
    remaining = list;
    for (Angled<T>& a : remaining) {
        a.key = std::atan2(a.y, a.x) * degrees;
        if (a.key < 0)
            a.key += 360;
    }
    list.clear();
    while (!remaining.empty()) {
        size_t best = 0;
        for (size_t i = 1; i < remaining.size(); ++i)
            if (remaining[i].key < remaining[best].key)
                best = i;
        list.push_back(remaining[best]);
        remaining.erase(remaining.begin() + long(best));
    }
}

// Keys this far apart (and this far from a whole turn) decide the order without atan2.
constexpr double KEY_GAP = 1e-9;

// The same order from a key that costs one division: 1 − x/(|x| + |y|) for y ≥ 0 and
// 3 + x/(|x| + |y|) below, which grows with the angle from 0 to 4 over a whole turn at a slope
// of at most 1 per radian. Keys more than KEY_GAP apart thus belong to angles more than 1e-9 rad
// apart, far beyond the rounding of the key and of atan2 (about 1e-16), so both put them in the
// same order; and with every key more than KEY_GAP from 0 and 4, no angle lies near the point
// where the degrees wrap from 360 to 0. False, with the list left in input order, when some keys
// are closer than that or are not numbers: the angles must decide then. Only for doubles (the
// float version's atan2 rounds far more coarsely).
bool orderByKey(std::vector<Angled<double>>& list)
{
    for (Angled<double>& a : list) {
        const double sum = std::fabs(a.x) + std::fabs(a.y);
        if (!(sum > 0))
            return false;
        a.key = a.y >= 0 ? 1 - a.x / sum : 3 + a.x / sum;
        if (!(a.key > KEY_GAP && a.key < 4 - KEY_GAP))
            return false;
    }
    std::sort(list.begin(), list.end(), [](const Angled<double>& a, const Angled<double>& b) { return a.key < b.key; });
    for (size_t i = 1; i < list.size(); ++i) {
        if (!(list[i].key - list[i - 1].key > KEY_GAP)) {
            std::sort(list.begin(), list.end(),
                      [](const Angled<double>& a, const Angled<double>& b) { return a.at < b.at; });
            return false;
        }
    }
    return true;
}

bool orderByKey(std::vector<Angled<float>>&) { return false; }

// The angle-sorting order shared by the double and float versions; T is double or float.
template <typename T> void orderAroundNormal(std::vector<Vec3<T>>& points, const Vec3<T>& n)
{
    const size_t count = points.size();
    Vec3<T> mean;
    for (const Vec3<T>& p : points)
        mean += p;
    mean = mean / T(count);

    auto unitFromMean = [&](const Vec3<T>& p) {
        Vec3<T> v = p - mean;
        T len = std::sqrt(lengthSquared(v));
        return len > 0 ? v / len : v;
    };
    const Vec3<T> r = unitFromMean(points[0]);

    thread_local std::vector<Angled<T>> list;
    list.clear();
    for (size_t i = 1; i < count; ++i) {
        const Vec3<T> v = unitFromMean(points[i]);
        list.push_back({-dot(n, cross(r, v)), dot(r, v), 0, i});
    }
    if (!orderByKey(list))
        orderByAngle(list);

    thread_local std::vector<Vec3<T>> output;
    output.clear();
    output.push_back(points[0]);
    for (const Angled<T>& a : list)
        output.push_back(points[a.at]);
    std::copy(output.begin(), output.end(), points.begin());
}

} // namespace

void orderPolygonAroundNormal(std::vector<Vec3d>& points, const Vec3d& normal)
{
    if (points.size() < 3)
        return;
    orderAroundNormal(points, normal);
}

void orderPolygonAroundNormalF(std::vector<Vec3f>& points, const Vec3f& normal)
{
    if (points.size() < 4)
        return;
    orderAroundNormal(points, normal);
}

void removeNearPoints(std::vector<Vec3d>& points, double d)
{
    const double limit = d * d;
    // After each removal the scan starts over, which keeps the first point of every close group.
    bool removed = true;
    while (removed) {
        removed = false;
        for (size_t i = 0; i < points.size() && !removed; ++i) {
            for (size_t j = 0; j < points.size(); ++j) {
                if (j != i && lengthSquared(points[j] - points[i]) < limit) {
                    points.erase(points.begin() + long(j));
                    removed = true;
                    break;
                }
            }
        }
    }
}

bool rayCapsuleIntersect(const Vec3f& origin, const Vec3f& direction, const Vec3f& a, const Vec3f& b, float& t,
                         Vec3f& hit, float radius)
{
    const Vec3f e = b - a;
    const Vec3f x = cross(direction, e);
    const float xLength = length(x);
    if (xLength < 1e-8f)
        return false; // parallel to the edge
    const Vec3f n = x / xLength;

    const Vec3f w = origin - a;
    const float s = dot(n, w); // distance between the two lines
    if (std::fabs(s) > radius)
        return false;

    // Ray parameter of the closest approach to the edge's line: n · ((A − O) × e) / |X|.
    const float tc = dot(n, cross(a - origin, e)) / xLength;
    Vec3f k = cross(n, e);
    const float kLength = length(k);
    if (kLength > 0)
        k = k / kLength;
    const float half = std::fabs(std::sqrt(radius * radius - s * s) / dot(direction, k));

    float tHit;
    if (tc - half >= -1e-8f)
        tHit = tc - half;
    else if (tc + half >= -1e-8f)
        tHit = tc + half;
    else
        return false;

    const Vec3f point = origin + direction * tHit;
    // Near the segment: inside the ellipsoid with foci A and B.
    if (length(point - a) + length(point - b) > length(e) + radius)
        return false;
    t = tHit;
    hit = point;
    return true;
}

void lerp4(const float a[4], const float b[4], float t, float out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = (1 - t) * a[i] + t * b[i];
}
