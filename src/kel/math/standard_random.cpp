/*
 * Holds one generator, so each draw advances the sequence for all callers.
 */
#include "kel/math/standard_random.h"

namespace {

StandardRandom shared;

} // namespace

StandardRandom& SharedRandom()
{
    return shared;
}

void ResetSharedRandom()
{
    // Assigned in place, so references from SharedRandom stay valid.
    shared = StandardRandom{};
}
