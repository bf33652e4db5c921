// The eight scenes by number: how the sequencer creates each on the frame surface and
// destroys it again through its concrete type (scenes have no virtual destructor).
//
// create returns null when the scene's memory cannot be obtained; destroy takes only what
// the same entry's create returned. A new scene is one class, one SceneNumber and one entry.
#pragma once

#include "framework/frame_surface.h"
#include "scenes/scene.h"

struct SceneEntry {
  Scene* (*create)(FrameSurface& surface);
  void (*destroy)(Scene* scene);
};

extern const SceneEntry kSceneTable[kSceneCount];
