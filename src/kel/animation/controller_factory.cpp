/*
 * Builds the concrete controller for a type code in one switch and hands it over as an owning base
 * pointer; Controller's virtual destructor lets the owner destroy it without knowing its class.
 */
#include "kel/animation/controller_factory.h"

#include "kel/animation/linear_controllers.h"
#include "kel/animation/step_controllers.h"
#include "kel/animation/tcb_rotation_controller.h"
#include "kel/animation/tcb_scalar_controllers.h"
#include "kel/animation/tcb_vector_controller.h"

std::unique_ptr<Controller> CreateController(int32_t type)
{
    // The class cannot be computed from the code: linear runs from 3 to 6 with the integer kind
    // last, while the integer TCB type is 7, away from 0 to 2.
    switch (type) {
    case kControllerTcbFloat:
        return std::make_unique<TcbFloatController>();
    case kControllerTcbVector:
        return std::make_unique<TcbVectorController>();
    case kControllerTcbRotation:
        return std::make_unique<TcbRotationController>();
    case kControllerLinearFloat:
        return std::make_unique<LinearFloatController>();
    case kControllerLinearVector:
        return std::make_unique<LinearVectorController>();
    case kControllerLinearRotation:
        return std::make_unique<LinearRotationController>();
    case kControllerLinearInt:
        return std::make_unique<LinearIntController>();
    case kControllerTcbInt:
        return std::make_unique<TcbIntController>();
    case kControllerStepInt:
        return std::make_unique<StepIntController>();
    case kControllerStepFloat:
        return std::make_unique<StepFloatController>();
    case kControllerStepVector:
        return std::make_unique<StepVectorController>();
    case kControllerStepRotation:
        return std::make_unique<StepRotationController>();
    // Negative codes end here too, so the result must be tested before use.
    default:
        return nullptr;
    }
}
