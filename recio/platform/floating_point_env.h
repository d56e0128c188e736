// The floating-point environment the arithmetic relies on.
#pragma once

// Clears the pending exception flags, masks every exception, turns
// flush-to-zero and denormals-are-zero off and rounds to nearest: no
// operation traps, underflow is gradual, subnormal operands are used as they are.
void set_floating_point_environment();
