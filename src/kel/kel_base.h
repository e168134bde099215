// kel_base.h: the engine's chief header and its manual.
//
// The engine keeps scenes of animated objects and the global tables they
// draw from (meshes, materials, textures), builds all of it only from the
// commands of compiled scripts (kelscript.h), and advances and draws it when
// the frame step asks. It opens no window, owns no clock and never includes
// the shell: what it needs of whoever runs it is the EngineShell
// (engine_shell.h).
//
// Lifecycle
//   1. Install the shell: SetEngineShell at start-up, before any script
//      runs (tools and tests may keep the built-in one).
//   2. Scripts build: every command a script calls acts on the target scene
//      and its current object (scene/scene_globals.h), adds objects by type
//      number, sends them parameters and messages, loads meshes and
//      materials into the tables by name and attaches controllers. What a
//      script builds stays until the program ends; nothing is unloaded.
//   3. Per frame, the shell picks the scene whose window holds the clock
//      (SelectSceneAt), calls its UpdateTick once per elapsed tick
//      (controllers, world matrices, lights, what cameras see) and then its
//      Render (passes through its camera), and does the same for the overlay
//      scene on top.
//   4. Nothing is torn down at exit. Tests and tools that build more than
//      once reset the globals between runs: ResetScenes, ResetMeshes,
//      ResetMaterials (scene/scene_globals.h, geometry/mesh_table.h,
//      materials/material_table.h), with no other thread running.
//
// Threads. With threaded loading the loader thread runs the content scripts
// while the main thread draws the loading scene. No lock exists anywhere.
//   - The drawing thread may read the mesh and material tables (and the
//     texture table) while the loader adds to them: their entries never
//     move (lists/block_table.h), and a mesh taken over by a new one is
//     kept until exit, since it may be in use (geometry/mesh_table.h).
//   - It may not read what the loader is building: the new scenes, their
//     objects and lists, or a mesh's or material's fields while a script
//     fills them. The loader changes the loading scene only between
//     scripts (its progress object), as the shell does it.
//   - The material and texture binding caches (UseMaterial, BindTexture)
//     belong to the drawing thread; the script commands to the thread that
//     runs the scripts.
//
// Ownership. Scenes own their object trees; objects own their children and
// controllers; the tables own their entries, which everyone else refers to
// by plain int index and holds through `userCount`. Other objects are
// borrowed by raw pointer (lists never own what they hold).
//
// Units. Time is in clock ticks of 5 ms (200 a second): scene windows,
// script times and controller keys, which see the scene's local time.
// Angles are radians (rotations, the camera's fovY), except where GL takes
// degrees (a light's spot cut-off). Colours are floats 0..1, stored in files
// and scripts as bytes / 255. Coordinates are right-handed GL ones; an
// object's local matrix is translate · rotate · scale.
//
// Layering. math/ (vectors, Bounds, Color4) and lists/ (PtrList, ValueList,
// the BlockTable of the global tables) need nothing of the engine;
// animation/ builds on math/; materials/ and geometry/ on math/ and lists/
// (geometry on materials/ too); objects/ and scene/ on everything below and
// on each other (a scene holds objects, its NameList and RenderList order
// them). Nothing below objects/ includes objects/ or scene/. Two members of
// lower classes need what lies above and are defined there: the renders of
// the cube-map and mirror textures (scene/rendered_textures.cpp) and the
// flat mirror's attachment to a mesh object (objects/flat_mirror_attach.cpp).
//
// Resources. Every loader (meshes, materials, textures, images, scripts)
// takes its file through one HeldResource (held_resource.h), decodes it with
// the format's one reader, shared with kelc and the fuzzers, and reports a
// missing, damaged or broken file through one reporter (resource_faults.h).
// The mesh, material and texture tables share their naming rules
// (named_table.h).
//
// Including: this header brings in every subsystem, for the shell, the
// script commands and the tools. The numbers scripts speak in (object types,
// parameter codes, messages, controller slots) are in kel_vocabulary.h,
// which a tool that needs only those includes alone. Engine files include the headers they use
// by their path from src/ (kel/math/float3.h), and engine_shell.h alone where
// they only report errors.
#pragma once

#include "kel/animation/animation.h"
#include "kel/engine_shell.h"
#include "kel/geometry/flat_mirror_mesh.h"
#include "kel/geometry/mesh_table.h"
#include "kel/kel_vocabulary.h"
#include "kel/lists/ptr_list.h"
#include "kel/lists/value_list.h"
#include "kel/materials/material_table.h"
#include "kel/materials/texture.h"
#include "kel/materials/texture_binding.h"
#include "kel/materials/texture_table.h"
#include "kel/math/kel_math.h"
#include "kel/math/standard_random.h"
#include "kel/objects/camera.h"
#include "kel/objects/light.h"
#include "kel/objects/particle_emitter.h"
#include "kel/objects/scene_object.h"
#include "kel/scene/name_list.h"
#include "kel/scene/render_list.h"
#include "kel/scene/scene.h"
#include "kel/scene/scene_globals.h"
