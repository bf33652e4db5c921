// SceneFactory: the scene table by number.
#include "demo/scene_factory.h"

#include "scenes/scene_table.h"

Scene* SceneFactory::Create(int number, FrameSurface& surface) {
  if (number < 0 || number >= kSceneCount) return nullptr;
  // The range check must come first, as the number indexes the table directly.
  return kSceneTable[number].create(surface);
}

void SceneFactory::Destroy(int number, Scene* scene) {
  // Numbers Create refuses are ignored here too.
  if (number < 0 || number >= kSceneCount) return;
  kSceneTable[number].destroy(scene);
}
