#include "animation/controller_factory.h"

#include "animation/linear_controllers.h"
#include "animation/step_controllers.h"
#include "animation/tcb_rotation_controller.h"
#include "animation/tcb_scalar_controllers.h"
#include "animation/tcb_vector_controller.h"

std::unique_ptr<Controller> CreateController(int32_t type)
{
    switch (type) {
    case 0:
        return std::make_unique<TcbFloatController>();
    case 1:
        return std::make_unique<TcbVectorController>();
    case 2:
        return std::make_unique<TcbRotationController>();
    case 3:
        return std::make_unique<LinearFloatController>();
    case 4:
        return std::make_unique<LinearVectorController>();
    case 5:
        return std::make_unique<LinearRotationController>();
    case 6:
        return std::make_unique<LinearIntController>();
    case 7:
        return std::make_unique<TcbIntController>();
    case 8:
        return std::make_unique<StepIntController>();
    case 9:
        return std::make_unique<StepFloatController>();
    case 10:
        return std::make_unique<StepVectorController>();
    case 11:
        return std::make_unique<StepRotationController>();
    default:
        return nullptr;
    }
}
