/* Wine's msvcrt math.h, with the long double functions the MSVC headers have (there long double
   is double) and libc++'s <cmath> names. Declarations only: the check compiles and links but never
   runs what it builds. */
#pragma once
#include_next <math.h>

#ifdef __cplusplus
extern "C" {
#endif
#define PLCHOOK_UNARY_L(name) long double name##l(long double)
PLCHOOK_UNARY_L(acos);
PLCHOOK_UNARY_L(acosh);
PLCHOOK_UNARY_L(asin);
PLCHOOK_UNARY_L(asinh);
PLCHOOK_UNARY_L(atan);
PLCHOOK_UNARY_L(atanh);
PLCHOOK_UNARY_L(cbrt);
PLCHOOK_UNARY_L(ceil);
PLCHOOK_UNARY_L(cos);
PLCHOOK_UNARY_L(cosh);
PLCHOOK_UNARY_L(erf);
PLCHOOK_UNARY_L(erfc);
PLCHOOK_UNARY_L(exp);
PLCHOOK_UNARY_L(exp2);
PLCHOOK_UNARY_L(expm1);
PLCHOOK_UNARY_L(fabs);
PLCHOOK_UNARY_L(floor);
PLCHOOK_UNARY_L(lgamma);
PLCHOOK_UNARY_L(log);
PLCHOOK_UNARY_L(log10);
PLCHOOK_UNARY_L(log1p);
PLCHOOK_UNARY_L(log2);
PLCHOOK_UNARY_L(logb);
PLCHOOK_UNARY_L(nearbyint);
PLCHOOK_UNARY_L(sin);
PLCHOOK_UNARY_L(sinh);
PLCHOOK_UNARY_L(sqrt);
PLCHOOK_UNARY_L(tan);
PLCHOOK_UNARY_L(tanh);
PLCHOOK_UNARY_L(tgamma);
#undef PLCHOOK_UNARY_L
#define PLCHOOK_BINARY_L(name) long double name##l(long double, long double)
PLCHOOK_BINARY_L(atan2);
PLCHOOK_BINARY_L(fdim);
PLCHOOK_BINARY_L(fmax);
PLCHOOK_BINARY_L(fmin);
PLCHOOK_BINARY_L(fmod);
PLCHOOK_BINARY_L(hypot);
PLCHOOK_BINARY_L(nextafter);
PLCHOOK_BINARY_L(pow);
PLCHOOK_BINARY_L(remainder);
PLCHOOK_BINARY_L(nexttoward);
#undef PLCHOOK_BINARY_L
long double frexpl(long double, int*);
long double ldexpl(long double, int);
long double modfl(long double, long double*);
int ilogbl(long double);
long double remquol(long double, long double, int*);
long double scalblnl(long double, long);
long double scalbnl(long double, int);
double erfc(double);
float erfcf(float);
float nexttowardf(float, long double);
double nexttoward(double, long double);
#ifdef __cplusplus
}
#endif
