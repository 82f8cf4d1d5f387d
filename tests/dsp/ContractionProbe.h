#pragma once

// Steps a two-entry smoother bank, compiled with fused multiply-add enabled.
void glideInFusedMultiplyAddBuild (double* values, const double* targets, const double* coefficients, int steps);
