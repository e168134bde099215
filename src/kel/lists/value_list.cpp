/*
 * Compares addresses as integers, since < on unrelated pointers promises no consistent order.
 */
#include "kel/lists/value_list.h"

#include <cstdint>

int32_t ValueList::Compare(const void* element, const void* key) const
{
    auto a = reinterpret_cast<uintptr_t>(element);
    auto b = reinterpret_cast<uintptr_t>(key);
    return a < b ? -1 : (a > b ? 1 : 0);
}
