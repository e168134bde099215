// GL entry points beyond OpenGL 1.1, looked up at run time.
//
// The engine does not know how the driver is reached: the shell installs a
// lookup (SetGLProcLookup) before it creates a context, and
// QueryGLEntryPoints, run with every new context current, asks it for the
// entry points the texture upload uses. Today that is
// glCompressedTexImage2D alone; it is null when the driver lacks it. No
// extension string is read.
//
// Running the query again (for a re-created context) is harmless: an entry
// point that was found is asked for again, and once a lookup found none,
// later runs do not ask again. Without an installed lookup nothing is found
// and nothing is remembered.
//
// Threads: the query runs on the main thread while no other thread uploads
// textures; the entry points may then be read by any thread.
#pragma once

#include <GL/gl.h>

using GLProcLookup = void* (*)(const char* name);
using CompressedTexImage2DProc = void (*)(GLenum target, GLint level, GLenum internalFormat, GLsizei width,
                                          GLsizei height, GLint border, GLsizei imageSize, const void* data);

// Installs (or, with null, removes) the lookup the query uses.
void SetGLProcLookup(GLProcLookup lookup);
void QueryGLEntryPoints();
// glCompressedTexImage2D, or null.
CompressedTexImage2DProc CompressedTexImage2D();
// Forgets the entry points and the remembered failures (tests).
void ResetGLEntryPoints();
