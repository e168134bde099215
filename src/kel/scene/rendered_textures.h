// Rendered textures: the texture kinds that get their pictures by rendering
// the scene again from another camera and copying the pixels of the bound
// framebuffer (the shell's render target, or the back buffer) into the
// texture.
//   - A cube map without stored faces is a dynamic reflection map: six
//     renders from the position of the first object that wears it, one per
//     face. All cube maps share one claim per clock value, so at most one
//     renders at a time (CubeMapTexture::lastSharedUpdate).
//   - A mirror belongs to one flat mirror object: one render from the viewer
//     reflected in the mirror's plane, clipped at the plane and scissored to
//     the mirror's rectangle on the screen; the corners of the mirror's mesh
//     get the coordinates that put the copied rectangle on it
//     (MirrorTexture::cornerCoords, mirror_layout.h).
// Each renders at most once per clock value of the frame (the scene's time),
// and not at all while the clock is paused.
//
// Scene::Render runs UpdateRenderedTextures before the scene's own passes,
// which clear only depth; the renders never nest. Drawing thread only.
#pragma once

#include <cstdint>

class CubeMapTexture;
class MirrorTexture;
class Scene;
class SceneObject;

// Every texture of the texture table, in table order: the cube maps' and
// mirrors' renders of `scene`.
void UpdateRenderedTextures(Scene& scene);
// The dynamic render of the cube map at table index `index`, from the first
// object of `scene` whose material binds it.
void UpdateCubeMap(Scene* scene, CubeMapTexture& texture, int32_t index);
// The mirror render; a mirror whose owner is in another scene is left as it is.
void UpdateMirror(Scene* scene, MirrorTexture& texture);
// For the renders: a camera placed as the script's commands place an object
// (dirty, and its children told to recompute).
void MarkRenderCameraMoved(SceneObject& object);
