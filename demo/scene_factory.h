// SceneFactory: creates the scene of a number (0..7) and destroys it again through its
// concrete type, by the scene table (scenes/scene_table.h).
//
// Create returns null when the scene's memory cannot be obtained or the number has no
// scene. Tests derive from it to stand in their own scenes or to make a creation fail.
#pragma once

#include "framework/frame_surface.h"
#include "scenes/scene.h"

class SceneFactory {
 public:
  virtual Scene* Create(int number, FrameSurface& surface);
  virtual void Destroy(int number, Scene* scene);  // scene must come from Create(number)
};
