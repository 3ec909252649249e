/*
 * Supplies one vector template for both precisions, with componentwise operators as members and
 * the products and lengths as free functions. Default-constructed vectors are zero. Double and
 * float vectors mix only through the explicit conversions at the end.
 */
#pragma once
// Three-component vectors: Vec3d carries model points and normals (model units, z up the stone's
// axis), Vec3f carries mesh and ray data in 32-bit floats.
#include <cmath>

template <typename T> struct Vec3 {
    T x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(T x_, T y_, T z_) : x(x_), y(y_), z(z_) { }

    constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(T s) const { return {x * s, y * s, z * s}; }
    // A zero divisor is not caught: the components become infinite or NaN.
    constexpr Vec3 operator/(T s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(const Vec3& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vec3& operator-=(const Vec3& o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vec3& operator*=(T s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    // Exact comparison without tolerance: 0 equals −0, and a vector holding NaN differs even from
    // itself.
    constexpr bool operator==(const Vec3& o) const { return x == o.x && y == o.y && z == o.z; }
    constexpr bool operator!=(const Vec3& o) const { return !(*this == o); }
};

using Vec3d = Vec3<double>;
using Vec3f = Vec3<float>;

template <typename T> constexpr T dot(const Vec3<T>& a, const Vec3<T>& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Right-handed: x cross y gives z, and swapping the arguments flips the sign. Parallel vectors
// give zero, up to rounding.
template <typename T> constexpr Vec3<T> cross(const Vec3<T>& a, const Vec3<T>& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Saves the square root where lengths are only compared.
template <typename T> constexpr T lengthSquared(const Vec3<T>& a) { return dot(a, a); }

template <typename T> T length(const Vec3<T>& a) { return std::sqrt(dot(a, a)); }

inline Vec3f toVec3f(const Vec3d& v) { return {float(v.x), float(v.y), float(v.z)}; }
inline Vec3d toVec3d(const Vec3f& v) { return {double(v.x), double(v.y), double(v.z)}; }
