// scene_dump.h: the scene lists as text, one line per scene and per object.
//
//   scene "NAME" list=main|overlay start=S end=E ambient=R,G,B,A camera="NAME"|-
//     T "NAME" pos=X,Y,Z rot=W,X,Y,Z scale=X,Y,Z pass=P visible=V [more]
//
// The main list first, then the overlay list, each in list order. Objects
// follow in tree order (an object, its children, then its next sibling; the
// top level from the scene's root on), indented two spaces per depth with
// the top level (depth 1) at two. Past depth 64 the indentation stays at 128
// spaces and the line states its depth first, `depth=D T "NAME" ...`, so a
// deep tree's dump grows with the number of objects only. T is the type
// number; numbers are printed with %g. Lights add kind=K, cameras fov=F
// aspect=A near=N far=F. In names, a quote, a backslash and control
// characters are escaped (\" \\ \xHH), so every line reads back
// unambiguously.
//
// The text is written to the stream as it is made; nothing of it is held.
#pragma once

#include <cstdio>

class Scene;

inline constexpr int kDumpIndentedDepth = 64;

// One scene and its objects; false when writing failed.
bool WriteSceneDump(std::FILE* out, const Scene& scene, bool overlay);
// Both lists, then a flush; false when writing failed.
bool WriteSceneLists(std::FILE* out);
