// `kelc import`: a scene from a model file that assimp reads (glTF 2.0,
// FBX, Collada, 3DS, OBJ, Blender, ...) as the engine's content.
//
//   kelc import MODEL -o DIR [--name NAME] [--scale S] [--length TICKS] [--camera N]
//
// DIR (made when missing) gets STEM.tss (STEM: MODEL's file name without
// its extension) and every mesh, material and texture file it names, named
// plainly (".\Cube.mesh"), so that
//   tsbc DIR/STEM.tss -o DIR/STEM.TSB
//   tolvex-capture --dir DIR --script .\STEM.TSB --at T --out OUT
// show the scene. The steps, each in a file of its own: the model is read
// (import_reader.h); its meshes (import_geometry.h), materials and textures
// (import_materials.h, import_textures.h), animation (import_animation.h,
// import_interpolation.h), node tree with its cameras and lights
// (import_node_tree.h, import_cameras_lights.h) become an ImportedScene
// (import_scene.h), which the script writer (import_script.h) turns into
// text; then everything goes to DIR at once (tools/common/staged_folder.h).
//
// What the engine cannot show is left out or mapped with a note on standard
// error. A model that cannot be read, or has nothing the engine can draw,
// leaves DIR as it was: exit status 1 and a message naming the model and
// the reason. A wrong command line exits with status 2.
#pragma once

#include <string>
#include <vector>

int ImportCommand(const std::vector<std::string>& args);

extern const char kImportUsage[];
