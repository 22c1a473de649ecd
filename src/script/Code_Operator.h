// Code_Operator: the arithmetic of two reals, shared by EvaluateBinary and the
// executor's fast path (which skips EvaluateBinary when both operands are reals).
#pragma once

#include <cstdint>

// False with an error message (division by 0, unknown operator).
bool EvaluateRealBinary(int32_t op, double l, double r, double& out, const char*& error);
