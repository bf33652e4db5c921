// SceneFactory: the scene classes by number.
#include "demo/scene_factory.h"

#include <new>

#include "isosurface/metaball_scene.h"
#include "scenes/face_burst_scene.h"
#include "scenes/logo_rays_scene.h"
#include "scenes/object_flight_scene.h"
#include "scenes/rotozoom_scene.h"
#include "scenes/swaying_plane_scene.h"
#include "scenes/title_scene.h"
#include "scenes/tunnel_scene.h"

Scene* SceneFactory::Create(int number, FrameSurface& surface) {
  switch (number) {
    case 0: return new (std::nothrow) LogoRaysScene(surface);
    case 1: return new (std::nothrow) SwayingPlaneScene(surface);
    case 2: return new (std::nothrow) TitleScene(surface);
    case 3: return new (std::nothrow) ObjectFlightScene(surface);
    case 4: return new (std::nothrow) TunnelScene(surface);
    case 5: return new (std::nothrow) FaceBurstScene(surface);
    case 6: return new (std::nothrow) MetaballScene(surface);
    case 7: return new (std::nothrow) RotozoomScene(surface);
    default: return nullptr;
  }
}

void SceneFactory::Destroy(int number, Scene* scene) {
  switch (number) {
    case 0: delete static_cast<LogoRaysScene*>(scene); break;
    case 1: delete static_cast<SwayingPlaneScene*>(scene); break;
    case 2: delete static_cast<TitleScene*>(scene); break;
    case 3: delete static_cast<ObjectFlightScene*>(scene); break;
    case 4: delete static_cast<TunnelScene*>(scene); break;
    case 5: delete static_cast<FaceBurstScene*>(scene); break;
    case 6: delete static_cast<MetaballScene*>(scene); break;
    case 7: delete static_cast<RotozoomScene*>(scene); break;
    default: break;
  }
}
