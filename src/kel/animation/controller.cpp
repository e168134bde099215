/*
 * Supplies do-nothing bodies for the virtual operations other than GetControllerType, so a class
 * that overrides none of them reports no keys and its LoadKeys returns 0, like a refused block.
 */
#include "kel/animation/controller.h"

Controller::~Controller() = default;

void Controller::Evaluate(int32_t, void*, uint32_t) const {}

int32_t Controller::GetEndTime() const
{
    return 0;
}

int32_t Controller::AddKey(int32_t, const void*)
{
    return 0;
}

void Controller::GetKey(int32_t, void*) const {}

void Controller::SetKey(int32_t, const void*) {}

void Controller::RemoveKey(int32_t) {}

int32_t Controller::GetKeyCount() const
{
    return 0;
}

void Controller::Prepare() {}

int32_t Controller::LoadKeys(const uint8_t*, uint32_t)
{
    return 0;
}
