// prime_scene.h: a scene made ready to show once its script has run.
//
// PrimeTargetScene acts on targetScene (nothing when there is none): its
// lights register with it (message 5 to every object), its time goes to its
// start (local time 0) and the object tree gets its world transforms once.
// Runs on the thread that ran the script.
#pragma once

void PrimeTargetScene();
