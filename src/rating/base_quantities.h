// Per-unit results turned into engineering units by the study's bases:
// the three-phase power base S_base (MVA) and a bus's base voltage U_base
// (kV, line to line).
#pragma once

namespace kestro {

// I (kA) = I (pu) S_base / (sqrt(3) U_base).
double kiloamperes(double current_pu, double mva_base, double kv_base);

// S"k (MVA) = I"k (pu) S_base, which is sqrt(3) U_base I"k (kA).
double fault_level_mva(double ikss_pu, double mva_base);

}  // namespace kestro
