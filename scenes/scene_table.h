// The eight scenes by number: how the sequencer creates each on the frame surface and
// destroys it again through its concrete type (scenes have no virtual destructor).
//
// create returns null when the scene's memory cannot be obtained; destroy takes only what
// the same entry's create returned. Each entry names its SceneNumber; scene_table.cpp
// checks at compile time that there is one entry per number, in number order, so an entry
// left out or out of place does not build. Adding a scene touches more than this table:
// ARCHITECTURE.md ("Adding a scene") lists every place.
#pragma once

#include <array>

#include "framework/frame_surface.h"
#include "scenes/scene.h"

struct SceneEntry {
  SceneNumber number;
  Scene* (*create)(FrameSurface& surface);
  void (*destroy)(Scene* scene);
};

extern const std::array<SceneEntry, kSceneCount> kSceneTable;
