// ObjectFlightScene: scene 3, the model over floor and ceiling, with flashes and captions.
#include "scenes/object_flight_scene.h"

#include "engine3d/math3d.h"
#include "framework/asset_catalogue.h"
#include "raster/blend.h"
#include "raster/random.h"
#include "scenes/half_ticks.h"

namespace {

constexpr int kCaptionWidth = 80, kCaptionHeight = 40;

}  // namespace

ObjectFlightScene::ObjectFlightScene(FrameSurface& surface) : display(surface) {
  LoadPictureOrBlack(pictures[kCeiling], kField1Texture);
  LoadPictureOrBlack(pictures[kFloor], kField2Texture);
  LoadPictureOrBlack(pictures[kEnvironment], kSphere2Texture);
  LoadPicture(pictures[kScroller], kCreditsPicture);
  captions.LoadPictures(pictures);
  LoadPicture(pictures[kTitleCaption], kTitleCaption3);
  camera.focal = 240.0f;
  renderer.lightDir = Vec3{-1.0f, -1.0f, -1.0f};
  LoadMesh(mesh, ModelPath(kSculptureModel).c_str(), camera);
}

ObjectFlightScene::~ObjectFlightScene() {
  mesh.FreeMesh();
  for (Bitmap& picture : pictures) picture.Release();
}

int ObjectFlightScene::Proc(int row, int order, float /*seconds*/, int ticks,
                            uint8_t* sceneIndex, int* transitionWord) {
  const uint32_t now = static_cast<uint32_t>(ticks);
  uint32_t* frame = display.Pixels();
  if (!started) {
    lastTicks = now;
    captions.spawnTicks[0] = captions.spawnTicks[1] = ticks;
    started = 1;
  }
  phase = static_cast<float>(ticks * 0.007);
  if (!spritesReady) {
    captions.Place(0);
    captions.Place(1);
    overlay.scrollLatched = 0;
    spritesReady = 1;
  }

  Flashes(row, order, transitionWord);
  PlaceCamera(row, order);
  DrawFloorAndModel(frame, order);
  const uint32_t d = HalfTicksSince(now, lastTicks);
  DrawOverlays(frame, d);
  DrawCaptions(frame, now, d, ticks);
  lastTicks = now;

  // Timeline.
  if (order == 8 && row == 13) {
    *transitionWord = ReleaseHold(*transitionWord);  // ends scene 2's fade in from white
  } else if (order >= 12) {
    *transitionWord = CrossFadeFromPrevious();
    *sceneIndex = kTunnelScene;
  }
  return 1;
}

// The fast fade from white, restarted in every frame of its row, keeps the frame white; the
// release lets it run.
void ObjectFlightScene::Flashes(int row, int order, int* transitionWord) {
  if (order == 10) {
    if (row == 0) {
      *transitionWord = FastFadeFrom(kWhite);
    } else if (row == 6) {
      *transitionWord = ReleaseHold(*transitionWord);
    }
  } else if (order == 11) {
    if (row == 48 || row == 55) {
      *transitionWord = FastFadeFrom(kWhite);
    } else if (row == 53 || row == 61) {
      *transitionWord = ReleaseHold(*transitionWord);
    }
  }
}

// Camera on its orbit, jolted along z on some rows of order 11; it looks at the origin. The
// model swings up and down and back and forth.
void ObjectFlightScene::PlaceCamera(int row, int order) {
  const float p = phase;
  camera.eye = Vec3{300 * TableCos(2 * p), 160 * TableCos(3 * p), 400 * TableSin(2 * p)};
  camera.roll = 0.0f;
  if (order == 11) {
    switch (row) {
      case 48: case 49: case 52: case 53: case 55: case 56: case 62: case 63:
        camera.eye.z += DemoRand() % 400;
        break;
      default:
        break;
    }
  }
  UpdateCamera(camera);
  mesh.pose.position = Vec3{0.0f, -120 * TableCos(3 * p), -200 * TableSin(2 * p)};
}

// Before order 10 the floor replaces the frame and the model is environment-mapped; from
// order 10 the floor leaves a trail and the model is flat-shaded.
void ObjectFlightScene::DrawFloorAndModel(uint32_t* frame, int order) {
  floor.TracePlane(phase * 500, 0.01f);  // 3.5 texels a tick
  UpdateMesh(mesh, camera);
  const uint32_t* floorTexture = pictures[kFloor].pixels;
  const uint32_t* ceilingTexture = pictures[kCeiling].pixels;
  if (order >= 10) {
    floor.DrawPlane(floorTexture, ceilingTexture, frame, 1);  // trail
    renderer.mode = FillFlat;
  } else {
    floor.DrawPlane(floorTexture, ceilingTexture, frame, 0);
    renderer.mode = FillEnvironment;
  }
  renderer.SetRenderTarget(frame, pictures[kEnvironment].pixels);
  for (int k = 0; k < mesh.objectCount; ++k) {
    const MeshObject& o = mesh.objects[k];
    renderer.DrawTriangles(camera, o.vertices, o.normals, o.faces, o.faceCount);
  }
}

// The picture scrolling up the left side by half ticks, and the title caption at the top.
void ObjectFlightScene::DrawOverlays(uint32_t* frame, uint32_t halfTicks) {
  overlay.target = frame;
  overlay.second = frame;
  if (pictures[kScroller].pixels) {
    overlay.source = pictures[kScroller].pixels;
    overlay.ScrollBlit(0, 240, static_cast<int>(halfTicks), 0, 0x100 | kBlendAdd, 0, 120, 240);
  }
  if (pictures[kTitleCaption].pixels) {
    overlay.source = pictures[kTitleCaption].pixels;
    overlay.Blit(70, 0, 0, kBlendAdd, 0, 240, 37);
  }
}

// Caption 0 drifts left and caption 1 down by half ticks, each mixed in at its life.
void ObjectFlightScene::DrawCaptions(uint32_t* frame, uint32_t now, uint32_t halfTicks,
                                     int ticks) {
  for (int i = 0; i < DriftingCaptions::kCount; ++i) {
    int life = static_cast<int32_t>(captions.Life(i, now));
    if (life <= 0) {
      captions.Reappear(i, ticks);
      life = 255;
    }
    if (i == 0) {
      captions.x[0] = static_cast<int32_t>(static_cast<uint32_t>(captions.x[0]) - halfTicks);
    } else {
      captions.y[1] = static_cast<int32_t>(static_cast<uint32_t>(captions.y[1]) + halfTicks);
    }
    const Bitmap& picture = pictures[captions.picture[i]];
    if (picture.pixels) {
      sprites[i].target = frame;
      sprites[i].second = frame;
      sprites[i].source = picture.pixels;
      sprites[i].Blit(captions.x[i], captions.y[i], 0, kBlendMix, life, kCaptionWidth,
                      kCaptionHeight);
    }
  }
}
