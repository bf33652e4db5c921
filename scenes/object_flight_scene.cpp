// ObjectFlightScene: scene 3, the model over floor and ceiling, with flashes and captions.
#include "scenes/object_flight_scene.h"

#include <cstdio>

#include "engine3d/math3d.h"
#include "raster/blend.h"
#include "raster/random.h"
#include "scenes/half_ticks.h"

namespace {

constexpr int kTextureSize = 256;
constexpr int kCaptionWidth = 80, kCaptionHeight = 40;

}  // namespace

ObjectFlightScene::ObjectFlightScene(FrameSurface& surface) : display(surface) {
  pictures[0].LoadSized("data/field1.bmp", kTextureSize, kTextureSize);
  pictures[1].LoadSized("data/field2.bmp", kTextureSize, kTextureSize);
  pictures[2].LoadSized("data/sphere2.bmp", kTextureSize, kTextureSize);
  pictures[3].LoadSized("data/prg.bmp", 120, 240);
  for (int k = 0; k < 10; ++k) {
    char path[32];
    std::snprintf(path, sizeof path, "data/tipo%d.bmp", k + 1);
    pictures[4 + k].LoadSized(path, kCaptionWidth, kCaptionHeight);
  }
  pictures[14].LoadSized("data/title3.bmp", 240, 37);
  if (!pictures[0].pixels || !pictures[1].pixels || !pictures[2].pixels) {
    black.assign(kTextureSize * kTextureSize, 0);
  }
  camera.focal = 240.0f;
  renderer.lightDir = Vec3{-1.0f, -1.0f, -1.0f};
  LoadMesh(mesh, "data/data.3ds", camera);
}

ObjectFlightScene::~ObjectFlightScene() {
  mesh.FreeMesh();
  for (Bitmap& picture : pictures) picture.Release();
}

const uint32_t* ObjectFlightScene::Texture(int index) const {
  return pictures[index].pixels ? pictures[index].pixels : black.data();
}

void ObjectFlightScene::PlaceCaption(int i) {
  spriteX[i] = DemoRand() % 200 + 20;
  spriteY[i] = DemoRand() % 120 + 20;
  spritePicture[i] = 4 + DemoRand() % 10;
}

int ObjectFlightScene::Proc(int row, int order, float /*seconds*/, int ticks,
                            uint8_t* sceneIndex, int* transitionWord) {
  const uint32_t now = static_cast<uint32_t>(ticks);
  uint32_t* frame = display.Pixels();
  if (!started) {
    lastTicks = now;
    spawnTicks[0] = spawnTicks[1] = ticks;
    started = 1;
  }
  phase = static_cast<float>(ticks * 0.007);
  const float p = phase;
  if (!spritesReady) {
    PlaceCaption(0);
    PlaceCaption(1);
    overlay.scrollLatched = 0;
    spritesReady = 1;
  }

  // Flashes: the fast fade from white, restarted in every frame of its row, keeps the frame
  // white; the release lets it run.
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

  // Camera on its orbit, jolted along z on some rows of order 11; it looks at the origin.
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

  floor.TracePlane(p * 500, 0.01f);  // 3.5 texels a tick
  UpdateMesh(mesh, camera);
  if (order >= 10) {
    floor.DrawPlane(Texture(1), Texture(0), frame, 1);  // trail
    renderer.mode = FillFlat;
  } else {
    floor.DrawPlane(Texture(1), Texture(0), frame, 0);
    renderer.mode = FillEnvironment;
  }
  renderer.SetRenderTarget(frame, Texture(2));
  for (int k = 0; k < mesh.objectCount; ++k) {
    const MeshObject& o = mesh.objects[k];
    renderer.DrawTriangles(camera, o.vertices, o.normals, o.faces, o.faceCount);
  }

  const uint32_t d = HalfTicksSince(now, lastTicks);
  overlay.target = frame;
  overlay.second = frame;
  if (pictures[3].pixels) {
    overlay.source = pictures[3].pixels;
    overlay.ScrollBlit(0, 240, static_cast<int>(d), 0, 0x100 | kBlendAdd, 0, 120, 240);
  }
  if (pictures[14].pixels) {
    overlay.source = pictures[14].pixels;
    overlay.Blit(70, 0, 0, kBlendAdd, 0, 240, 37);
  }

  // Drifting captions: life falls from 256 (caption 0, by 4 a tick) and from 255 (caption 1,
  // by 5 a tick); the mix uses its low 8 bits, so caption 0 is invisible on its first frame.
  for (int i = 0; i < 2; ++i) {
    const uint32_t spawn = static_cast<uint32_t>(spawnTicks[i]);
    int life = i == 0 ? static_cast<int32_t>((spawn - now) * 4u + 256u)
                      : static_cast<int32_t>((spawn - now + 51u) * 5u);
    if (life <= 0) {
      PlaceCaption(i);
      life = 255;
      spawnTicks[i] = ticks;
    }
    if (i == 0) {
      spriteX[0] = static_cast<int32_t>(static_cast<uint32_t>(spriteX[0]) - d);
    } else {
      spriteY[1] = static_cast<int32_t>(static_cast<uint32_t>(spriteY[1]) + d);
    }
    const Bitmap& picture = pictures[spritePicture[i]];
    if (picture.pixels) {
      sprites[i].target = frame;
      sprites[i].second = frame;
      sprites[i].source = picture.pixels;
      sprites[i].Blit(spriteX[i], spriteY[i], 0, kBlendMix, life, kCaptionWidth, kCaptionHeight);
    }
  }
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
