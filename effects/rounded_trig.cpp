// SPDX-License-Identifier: MIT
#include "effects/rounded_trig.h"

namespace tolvin {

// Double-double arithmetic: a value is hi + lo, kept to about 106 bits. Every step is an IEEE
// operation on doubles rounded on its own (the build forbids fused multiply-adds), so the bits
// of every intermediate are the same on every machine.
namespace {

using DD = DoubleDouble;

// s + e == a + b exactly.
DD twoSum(double a, double b) {
    const double s = a + b;
    const double bv = s - a;
    const double e = (a - (s - bv)) + (b - bv);
    return {s, e};
}

// The same when |a| >= |b|.
DD fastTwoSum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// Splits a into two halves of 26 bits each, whose products are exact.
void split(double a, double* hi, double* lo) {
    const double c = 134217729.0 * a;   // 2^27 + 1
    *hi = c - (c - a);
    *lo = a - *hi;
}

// p + e == a * b exactly.
DD twoProduct(double a, double b) {
    const double p = a * b;
    double ah, al, bh, bl;
    split(a, &ah, &al);
    split(b, &bh, &bl);
    const double e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
    return {p, e};
}

DD add(DD a, DD b) {
    DD s = twoSum(a.hi, b.hi);
    const DD t = twoSum(a.lo, b.lo);
    s = fastTwoSum(s.hi, s.lo + t.hi);
    return fastTwoSum(s.hi, s.lo + t.lo);
}

DD negate(DD a) { return {-a.hi, -a.lo}; }

DD multiply(DD a, DD b) {
    DD p = twoProduct(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return fastTwoSum(p.hi, p.lo);
}

DD divide(DD a, double b) {
    const double q1 = a.hi / b;
    const DD rest = add(a, negate(twoProduct(q1, b)));
    return fastTwoSum(q1, rest.hi / b);
}

// pi/2 in three doubles, some 160 bits: the reduction of an angle near a multiple of pi/2
// (the sine of M_PI, 1.22e-16, comes from M_PI - pi alone) keeps its full precision.
constexpr double halfPi1 = 0x1.921fb54442d18p+0;
constexpr double halfPi2 = 0x1.1a62633145c07p-54;
constexpr double halfPi3 = -0x1.f1976b7ed8fbcp-110;

// Series of sin r (odd) or cos r (even) for |r| <= pi/4: 15 terms leave less than 2^-110.
DD series(DD r, bool odd) {
    const DD r2 = multiply(r, r);
    DD term = odd ? r : DD{1.0, 0.0};
    DD sum = term;
    for (int n = odd ? 2 : 1; n < 32; n += 2) {
        term = divide(multiply(term, r2), -static_cast<double>(n) * (n + 1));
        sum = add(sum, term);
    }
    return sum;
}

// x = k pi/2 + r with |r| <= pi/4 (a little more at the ends of the rounding of k); returns r
// and the quadrant k mod 4.
DD reduce(double x, int* quadrant) {
    // The nearest multiple by 2/pi, truncated after adding a half away from zero: any k
    // within one of the best serves.
    const double scaled = x * 0.63661977236758134;
    const double k = static_cast<double>(static_cast<long long>(scaled + (scaled < 0.0 ? -0.5 : 0.5)));
    DD r = add(DD{x, 0.0}, negate(twoProduct(k, halfPi1)));
    r = add(r, negate(twoProduct(k, halfPi2)));
    r = add(r, DD{-k * halfPi3, 0.0});
    *quadrant = static_cast<int>(static_cast<long long>(k) & 3);
    return r;
}

DD sinOrCos(double x, int shift) {
    if (x == 0.0) return shift == 0 ? DD{x, 0.0} : DD{1.0, 0.0};   // keeps the sign of a zero sine
    int quadrant = 0;
    const DD r = reduce(x, &quadrant);
    quadrant = (quadrant + shift) & 3;
    const DD v = series(r, quadrant % 2 == 0);
    return quadrant >= 2 ? negate(v) : v;
}

}  // namespace

DoubleDouble sinDoubleDouble(double x) { return sinOrCos(x, 0); }
DoubleDouble cosDoubleDouble(double x) { return sinOrCos(x, 1); }

// A normalised pair has hi == hi + lo rounded to nearest.
double roundedSin(double x) { return sinDoubleDouble(x).hi; }
double roundedCos(double x) { return cosDoubleDouble(x).hi; }

}  // namespace tolvin
