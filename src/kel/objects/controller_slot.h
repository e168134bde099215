// ControllerSlot: where a controller of a scene object lives and what it
// writes.
//
// An object offers numbered slots (GetControllerSlot). A slot is the owned
// controller pointer, the address of the field the controller animates and
// that field's size in bytes. The size is the slot's, not the controller's:
// a script may put any controller type in any slot, and Evaluate writes no
// more than the field holds, so a rotation controller on a 4-byte opacity
// fills the opacity and leaves the fields after it alone. Every object class
// reports its own slots this way, and evaluates them through Evaluate.
#pragma once

#include "kel/animation/controller.h"

#include <cstdint>
#include <memory>

struct ControllerSlot {
    std::unique_ptr<Controller>* controller = nullptr; // null: no such slot
    void* value = nullptr;
    uint32_t valueSize = 0;

    bool Exists() const { return controller != nullptr; }
    // The slot's controller, if any, evaluated at `time` into the field.
    void Evaluate(int32_t time) const
    {
        if (controller != nullptr && *controller != nullptr) {
            (*controller)->Evaluate(time, value, valueSize);
        }
    }
};

// The slot of `controller` animating `field`.
template <typename Field>
ControllerSlot SlotFor(std::unique_ptr<Controller>& controller, Field& field)
{
    return ControllerSlot{&controller, &field, static_cast<uint32_t>(sizeof field)};
}
