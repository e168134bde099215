/*
 * Rewinds the target scene between light registration and the tree update; without a root it only
 * rewinds.
 */
#include "app/prime_scene.h"

#include "kel/kel_base.h"

void PrimeTargetScene()
{
    Scene* scene = targetScene;
    if (scene == nullptr) return;
    if (scene->root != nullptr) scene->root->SendToAll(kMsgRegisterLight, MessageArgs::None());
    scene->time = scene->start;
    scene->localTime = 0;
    if (scene->root != nullptr) scene->root->UpdateTree();
}
