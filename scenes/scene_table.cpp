// The scene table: one entry per scene class, in SceneNumber order.
#include "scenes/scene_table.h"

#include <new>

#include "scenes/face_burst_scene.h"
#include "scenes/logo_rays_scene.h"
#include "scenes/metaball_scene.h"
#include "scenes/object_flight_scene.h"
#include "scenes/rotozoom_scene.h"
#include "scenes/swaying_plane_scene.h"
#include "scenes/title_scene.h"
#include "scenes/tunnel_scene.h"

namespace {

// Neither lambda captures anything, so each converts to the plain function pointer SceneEntry
// holds.
template <typename T>
constexpr SceneEntry EntryOf() {
  // With nothrow, a failed allocation yields null and T's constructor is skipped.
  return {[](FrameSurface& surface) -> Scene* { return new (std::nothrow) T(surface); },
          [](Scene* scene) { delete static_cast<T*>(scene); }};
}

}  // namespace

// Position alone ties an entry to its SceneNumber: index 7, kRotozoomScene, must hold
// RotozoomScene. An entry left out still compiles, shifting later ones down and leaving null
// pointers at the end.
const SceneEntry kSceneTable[kSceneCount] = {
    EntryOf<LogoRaysScene>(),     EntryOf<SwayingPlaneScene>(), EntryOf<TitleScene>(),
    EntryOf<ObjectFlightScene>(), EntryOf<TunnelScene>(),       EntryOf<FaceBurstScene>(),
    EntryOf<MetaballScene>(),     EntryOf<RotozoomScene>(),
};
