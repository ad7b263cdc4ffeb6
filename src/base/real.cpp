// The game's sine and cosine (base/real_sine.h), for the game's real.
#include "base/real.h"

#include "base/arithmetic.h"
#include "base/real_sine.h"

Real Sin(Real x) { return real_sine::Sin(x); }
Real Cos(Real x) { return real_sine::Cos(x); }
