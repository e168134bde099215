// scene_dump.h: the scene lists as text, one line per scene and per object.
//
//   scene "NAME" list=main|overlay start=S end=E ambient=R,G,B,A camera="NAME"|-
//     T "NAME" pos=X,Y,Z rot=W,X,Y,Z scale=X,Y,Z pass=P visible=V [more]
//
// The main list first, then the overlay list, each in list order. Objects
// follow in tree order (an object, its children, then its next sibling; the
// top level from the scene's root on), indented two spaces per depth with
// the top level at two. T is the type number; numbers are printed with %g.
// Lights add kind=K, cameras fov=F aspect=A near=N far=F. In names, a quote, a
// backslash and control characters are escaped (\" \\ \xHH), so every line
// reads back unambiguously.
#pragma once

#include <string>

class Scene;
class SceneObject;

std::string DumpScene(const Scene& scene, bool overlay);
// Both lists.
std::string DumpSceneLists();
