#pragma once
// The constants of the vector sines of the particle kernels (AVX2 and
// AVX-512 use the same ones in the same order of operations, so both give
// the same double before it is rounded to single).

namespace nocteva::particle_sine {

// pi / 2 in three parts of 33, 33 and 53 bits: k times the first two is
// exact for |k| < 2^20, so the reduced angle keeps double precision for
// every |x| below ReachLimit.
inline constexpr double PiOver2Hi = 1.57079632673412561417e+00;
inline constexpr double PiOver2Mid = 6.07710050630396597660e-11;
inline constexpr double PiOver2Lo = 2.02226624879595063154e-21;
inline constexpr double TwoOverPi = 6.36619772367581382433e-01;
inline constexpr float ReachLimit = 262144.0f;

// Minimax coefficients of sin and cos on [-pi/4, pi/4], error below 2^-58.
inline constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                        S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                        S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
inline constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
                        C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
                        C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;

} // namespace nocteva::particle_sine
