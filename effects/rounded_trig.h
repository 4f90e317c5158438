// SPDX-License-Identifier: MIT
// Sine and cosine rounded to the nearest double, worked out from additions, multiplications and
// divisions alone. IEEE 754 fixes the result of each of those to the bit, so these give the
// same bits with every compiler, processor and C library, where std::sin and std::cos may
// differ in the last bit from one library (or one variant of it, chosen by the processor) to
// the next. The angle tables are built with them.
#pragma once

namespace tolvin {

// |x| up to 2^20; the result is the double nearest the true value, unless that value lies
// within about 2^-100 of it of a point halfway between two doubles (the tables' test shows
// that none of their angles does).
double roundedSin(double x);
double roundedCos(double x);

// The same value before its last rounding, as an unevaluated sum hi + lo with |lo| at most half
// an ulp of hi: what the test needs to see how far each result is from a halfway point.
struct DoubleDouble {
    double hi = 0.0;
    double lo = 0.0;
};
DoubleDouble sinDoubleDouble(double x);
DoubleDouble cosDoubleDouble(double x);

}  // namespace tolvin
