#pragma once
// Eight 32-bit lanes held as two halves of four, for the hit search on processors without
// AVX. A 32-byte vector type is not native there, and the compiler lowers some of its
// operations (the comparisons among them) lane by lane; each half here is a native 16-byte
// vector, so every operation is one SSE2 instruction per half. Every lane operation is the
// IEEE operation of the 8-lane type, so both give the same bits.
// Lane k lives in lo[k] for k < 4 and in hi[k - 4] otherwise: memory order, as loaded.
#include <cstdint>

namespace halved_lanes {

typedef float Float4 __attribute__((vector_size(16)));
typedef std::int32_t Int4 __attribute__((vector_size(16)));

struct Mask8 {
    Int4 lo, hi;
    std::int32_t operator[](int k) const { return k < 4 ? lo[k] : hi[k - 4]; }
};

struct Float8 {
    Float4 lo, hi;
    float operator[](int k) const { return k < 4 ? lo[k] : hi[k - 4]; }
};

#define HALVED_LANES_BINARY(Type, op)                                                                                  \
    inline Type operator op(const Type& a, const Type& b) { return Type {a.lo op b.lo, a.hi op b.hi}; }
#define HALVED_LANES_SCALAR(Type, Scalar, op)                                                                          \
    inline Type operator op(const Type& a, Scalar b) { return Type {a.lo op b, a.hi op b}; }                           \
    inline Type operator op(Scalar a, const Type& b) { return Type {a op b.lo, a op b.hi}; }
#define HALVED_LANES_COMPARE(Type, op)                                                                                 \
    inline Mask8 operator op(const Type& a, const Type& b) { return Mask8 {a.lo op b.lo, a.hi op b.hi}; }              \
    inline Mask8 operator op(const Type& a, decltype(Type {}[0]) b) { return Mask8 {a.lo op b, a.hi op b}; }

HALVED_LANES_BINARY(Float8, +)
HALVED_LANES_BINARY(Float8, -)
HALVED_LANES_BINARY(Float8, *)
HALVED_LANES_BINARY(Float8, /)
HALVED_LANES_SCALAR(Float8, float, +)
HALVED_LANES_SCALAR(Float8, float, -)
HALVED_LANES_SCALAR(Float8, float, *)
HALVED_LANES_COMPARE(Float8, <)
HALVED_LANES_COMPARE(Float8, >)
HALVED_LANES_COMPARE(Float8, <=)
HALVED_LANES_COMPARE(Float8, >=)
HALVED_LANES_COMPARE(Float8, ==)
inline Float8 operator-(const Float8& a) { return Float8 {-a.lo, -a.hi}; }

HALVED_LANES_BINARY(Mask8, &)
HALVED_LANES_BINARY(Mask8, |)
HALVED_LANES_BINARY(Mask8, ^)
HALVED_LANES_SCALAR(Mask8, std::int32_t, +)
HALVED_LANES_SCALAR(Mask8, std::int32_t, -)
HALVED_LANES_SCALAR(Mask8, std::int32_t, &)
HALVED_LANES_COMPARE(Mask8, ==)
HALVED_LANES_COMPARE(Mask8, !=)
inline Mask8 operator~(const Mask8& a) { return Mask8 {~a.lo, ~a.hi}; }
inline Mask8& operator&=(Mask8& a, const Mask8& b) { return a = a & b; }
inline Mask8& operator|=(Mask8& a, const Mask8& b) { return a = a | b; }
inline Mask8& operator&=(Mask8& a, std::int32_t b) { return a = a & b; }

#undef HALVED_LANES_BINARY
#undef HALVED_LANES_SCALAR
#undef HALVED_LANES_COMPARE

} // namespace halved_lanes
