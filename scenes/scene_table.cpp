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

template <SceneNumber number, typename T>
constexpr SceneEntry EntryOf() {
  return {number, [](FrameSurface& surface) -> Scene* { return new (std::nothrow) T(surface); },
          [](Scene* scene) { delete static_cast<T*>(scene); }};
}

// The table as written, sized by its entries (an array sized kSceneCount would take a
// missing entry as a null one).
template <typename... Entries>
constexpr std::array<SceneEntry, sizeof...(Entries)> TableOf(Entries... entries) {
  return {entries...};
}

constexpr auto kEntries = TableOf(
    EntryOf<kLogoRaysScene, LogoRaysScene>(), EntryOf<kSwayingPlaneScene, SwayingPlaneScene>(),
    EntryOf<kTitleScene, TitleScene>(), EntryOf<kObjectFlightScene, ObjectFlightScene>(),
    EntryOf<kTunnelScene, TunnelScene>(), EntryOf<kFaceBurstScene, FaceBurstScene>(),
    EntryOf<kMetaballScene, MetaballScene>(), EntryOf<kRotozoomScene, RotozoomScene>());

static_assert(kEntries.size() == kSceneCount, "one scene table entry per SceneNumber");

constexpr bool InNumberOrder() {
  for (size_t i = 0; i < kEntries.size(); ++i) {
    if (kEntries[i].number != i) return false;
  }
  return true;
}
static_assert(InNumberOrder(), "scene table entries in SceneNumber order");

}  // namespace

constexpr std::array<SceneEntry, kSceneCount> kSceneTable = kEntries;
