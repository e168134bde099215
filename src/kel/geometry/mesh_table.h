// MeshTable: every mesh of the program, addressed by plain int index.
//
// Entries are never removed, so an index once handed out stays valid until
// the program ends. A slot may be taken over by a new mesh: CreateMesh picks
// the first slot whose mesh has exactly the new name, else the first whose
// mesh has no users, else a new slot at the end; the old mesh in that slot is
// destroyed (objects that used it by index then see the new one). The
// material user that the old mesh took when it loaded stays counted.
//
// `nullMesh` stands for every index outside the table: its operations do
// nothing. `currentMesh` is the mesh the script's mesh commands act on (-1:
// none, which reaches the nullMesh).
//
// Storage: a RetiringTable (lists/retiring_table.h) of atomic mesh pointers
// in blocks of 128, so the drawing thread may read the table while the loader
// thread adds to it; nothing is locked. When a slot is taken over, its
// pointer is swapped atomically and the mesh it held is not deleted but
// retired: the drawing thread may be drawing it at that moment (the loading
// scene's objects keep using their slots while a content script creates a
// mesh of the same name, or takes over a slot). Retired meshes are
// unreachable through the table and freed by Reset, or at exit.
//
// Threads: CreateMesh, FindOrLoadMesh, SelectMesh and the mesh commands run
// on the thread that runs the scripts; GetMesh on any thread.
#pragma once

#include "kel/geometry/mesh.h"
#include "kel/lists/retiring_table.h"

#include <cstdint>

// Count, At (null outside the table), Append (-1 when full), Replace (the
// mesh it replaces is retired), RetiredCount and Reset (tests and tools).
using MeshTable = RetiringTable<Mesh, 128>;

MeshTable& GetMeshTable();

extern int32_t currentMesh;
extern Mesh& nullMesh;

// A new mesh of `type` (1 IndexedMesh, 2 FlatMirrorMesh, else Mesh) named
// `name` (null: "__empty__") in the slot chosen as above; it becomes current.
// Its geometry is empty until its Command kind 0 runs.
int32_t CreateMesh(int32_t type, const char* name);
// The first mesh with exactly this name, or -1.
int32_t FindMesh(const char* name);
// The first mesh with this name (currentMesh unchanged); else the mesh file
// of that name is fetched and decoded once (FetchMeshFile): CreateMesh of its
// type, then the mesh's Fill from it. A missing, damaged or broken file, or
// one of another type than 1 or 2, is fatal.
int32_t FindOrLoadMesh(const char* name);
// currentMesh = FindOrLoadMesh(name).
void SelectMesh(const char* name);
// The mesh, or the nullMesh for an index outside the table.
Mesh& GetMesh(int32_t index);
int32_t MeshCount();

// The script's commands on the current mesh.
void SetMeshData(int32_t kind, const char* text);
void SetMeshValue(int32_t kind, uint32_t value);
void SendMeshMessage(int16_t kind, const void* arg);

// Empties the table and sets currentMesh to -1 (tests and tools).
void ResetMeshes();
