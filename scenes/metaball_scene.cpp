// MetaballScene: scene 6, metaballs or the bump sphere by music row, in space.
#include "scenes/metaball_scene.h"

#include <cstring>
#include <new>

#include "framework/asset_catalogue.h"
#include "framework/numeric.h"
#include "raster/blend.h"
#include "raster/random.h"

namespace {

// The pictures in slot order.
constexpr AssetPicture kPictureFiles[MetaballScene::kPictureCount] = {
    kSkyTexture, kSpaceTexture, kSphereTexture, kTextPage1,
    kTextPage2,  kTextPage3,    kTextPage4,     kTextPage5,
};

// These slots index kPictureFiles, so reordering that list means changing them too; slots 3 to 7
// hold the text pictures.
constexpr int kSkyPicture = 0;
constexpr int kFloorPicture = 1;
constexpr int kMeshPicture = 2;
constexpr int kNarrowText = 5;  // the 160-pixel-wide text, added along the top

}  // namespace

// A countdown of 1 reaches 0 in the first overlay frame, so a text is picked at once and the
// starting choice is replaced before it is used.
constexpr int kFirstTextCountdown = 1;
constexpr int kFirstTextChoice = 3;
int MetaballScene::textCountdown = kFirstTextCountdown;
int MetaballScene::textChoice = kFirstTextChoice;

void MetaballScene::ResetTextOverlay() {
  textCountdown = kFirstTextCountdown;
  textChoice = kFirstTextChoice;
}

MetaballScene::MetaballScene(FrameSurface& surface) : display(surface) {
  for (int i = 0; i < kPictureCount; ++i) {
    LoadPicture(pictures[i], kPictureFiles[i]);
  }
  metaballs.SetBallCount(3);
  sphere = new (std::nothrow) BumpSphere;
  if (sphere) {
    sphere->radius = 80.0f;
    sphere->rings = 16;
    sphere->segments = 18;
    sphere->Build();
  }
  // Set once for the scene's life: Proc hands the renderer the same null texture every frame.
  if (!pictures[kMeshPicture].pixels) renderer.mode = FillFlat;
}

MetaballScene::~MetaballScene() {
  if (sphere) {
    sphere->Release();
    delete sphere;
  }
  for (Bitmap& picture : pictures) picture.Release();
}

// The Place call sets the camera, traces sky and floor and updates the mesh, so it must come
// before the drawing. The layers then go down back to front: sky, floor, mesh, text, noise lines.
int MetaballScene::Proc(int row, int order, float /*seconds*/, int ticks, uint8_t* sceneIndex,
                        int* transitionWord) {
  const float t = static_cast<float>(ticks) * 0.005f;
  // Spin grows by 0.015 radians a tick, so the camera takes about 419 ticks for one turn.
  const float spin = 3.0f * t;

  // View: from order 25, row 48 the rows alternate (sphere on even rows) without shakes.
  const bool alternating = order == 25 && row >= 48;
  const bool sphereView = alternating ? row % 2 == 0 : row >= 32;
  if (sphereView) {
    PlaceSphereView(row, order, !alternating, t, spin);
  } else {
    PlaceBlobView(row, order, !alternating, t, spin);
  }

  uint32_t* dst = display.Pixels();
  const uint32_t* sky = pictures[kSkyPicture].pixels;
  if (sky) {
    skyGrid.DrawSky(sky, dst);
  } else {
    std::memset(dst, 0, kFrameBytes);
  }
  if (const uint32_t* floor = pictures[kFloorPicture].pixels) floorGrid.DrawFloor(floor, dst);

  // The two meshes list their triangles with opposite winding.
  renderer.SetRenderTarget(dst, pictures[kMeshPicture].pixels);
  if (sphereView) {
    renderer.viewDir = Vec3{0.0f, 0.0f, -1.0f};
    if (sphere && sphere->positions) {
      renderer.DrawTriangles(camera, sphere->positions, sphere->vertexNormals, sphere->triangles,
                             sphere->triangleCount);
    }
  } else {
    renderer.viewDir = Vec3{0.0f, 0.0f, 1.0f};
    renderer.DrawTriangles(camera, metaballs.positions, metaballs.normals, metaballs.triangles,
                           metaballs.triangleCount);
  }

  overlay.target = dst;
  overlay.second = dst;
  DrawTextOverlay(order);

  // Noise lines: a burst of 20 ticks every 320.
  const int k = RoundNearest(10.0f * t);
  // k rises by one every 20 ticks and meets a multiple of 16 every 320; around ticks 310 to 330 it
  // is 16. Between bursts no number is drawn for the amount.
  const int amount = k % 16 == 0 ? DemoRand() % 32 : 0;
  overlay.Filter(amount, kFilterNoiseLines);

  // Timeline.
  if (order == 18 && row == 8) {
    // Every frame of the row; the first ends scene 5's white fade.
    *transitionWord = ReleaseHold(*transitionWord);
  } else if (order >= 26) {
    *transitionWord = FadeFrom(kWhite);
    *sceneIndex = kRotozoomScene;
  }
  return 1;
}

// The negated sine and cosine put the eye on the opposite side of the orbit from PlaceBlobView.
void MetaballScene::PlaceSphereView(int row, int order, bool shake, float t, float spin) {
  camera.focal = 160.0f;
  camera.eye = Vec3{-300.0f * TableSin(spin), 120.0f, -400.0f * TableCos(spin)};
  camera.roll = 0.0f;
  if (shake) {
    // A range of 0 skips both the draws and a modulo by zero. This view starts at row 32, so at
    // order 21 all of it shakes.
    int range = 0;
    if (order <= 20 && row >= 44 && row <= 50) {
      range = 40;
    } else if (order == 21 && row <= 64) {
      range = 30;
    }
    if (range) {
      camera.eye.x += static_cast<float>(DemoRand() % range);
      camera.eye.y += static_cast<float>(DemoRand() % range);
      camera.eye.z += static_cast<float>(DemoRand() % range);
    }
  }
  // Must follow the last change to the eye, because both grids are traced from the updated camera.
  UpdateCamera(camera);
  skyGrid.TraceSky(camera);
  floorGrid.TraceFloor(camera);

  // The grids are already traced here, so sky and floor still draw without a sphere.
  if (!sphere) return;
  // Ball 0's path shifted by (-20, -20, -20).
  sphere->pose.position = Vec3{TableSin(spin - 20.0f) * 30.0f + 50.0f, TableCos(spin) * 10.0f + 30.0f,
                               TableCos(spin + 80.0f) * 20.0f + 45.0f};
  sphere->Animate(camera, 15.0f * t);
}

void MetaballScene::PlaceBlobView(int row, int order, bool shake, float t, float spin) {
  camera.focal = 320.0f;
  camera.eye = Vec3{300.0f * TableSin(spin), 120.0f, 400.0f * TableCos(spin)};
  camera.roll = TableCos(2.0f * t);
  if (shake && order <= 21 && row >= 1 && row <= 3) {
    camera.eye.x += static_cast<float>(DemoRand() % 20);
    camera.eye.y += static_cast<float>(DemoRand() % 20);
    camera.eye.z += static_cast<float>(DemoRand() % 20);
  }
  UpdateCamera(camera);
  skyGrid.TraceSky(camera);
  floorGrid.TraceFloor(camera);

  // The offsets are radians, like spin: 80 is 12 full turns plus about 4.6. Ball 0 moves within
  // 40..100 in x, 40..60 in y and 45..85 in z.
  ballX[0] = TableSin(spin - 20.0f) * 30.0f + 70.0f;
  ballY[0] = TableCos(spin) * 10.0f + 50.0f;
  ballZ[0] = TableCos(spin + 80.0f) * 20.0f + 65.0f;
  ballX[1] = TableCos(spin + 40.0f) * 30.0f + 70.0f;
  ballY[1] = TableSin(spin) * 15.0f + 40.0f;
  ballZ[1] = TableSin(spin + 10.0f) * 20.0f + 55.0f;
  ballX[2] = TableSin(spin) * 30.0f + 70.0f;
  ballY[2] = TableCos(spin) * 15.0f + 30.0f;
  ballZ[2] = TableCos(spin - 60.0f) * 20.0f + 45.0f;
  for (int i = 0; i < 3; ++i) metaballs.SetBall(i, ballX[i], ballY[i], ballZ[i], 60.0f);
  // Runs once all three balls have moved, and only in the blob view, the one that draws this
  // surface.
  metaballs.Polygonise(camera);
}

void MetaballScene::DrawTextOverlay(int order) {
  if (order <= 21) {
    // Up to order 21 the countdown stands still and no random numbers are taken.
    overlay.source = nullptr;
    return;
  }
  textCountdown -= 1;
  if (textCountdown <= 0) {
    // The picking frame counts as the first: a draw of 9 shows the text for 9 frames, while 0 and
    // 1 both show it for one.
    textCountdown = DemoRand() % 10;
    textChoice = DemoRand() % 5 + 3;
    overlay.source = pictures[textChoice].pixels;
  }
  // The position is drawn anew every frame (the text trembles) even when there is no picture.
  if (textChoice == kNarrowText) {
    // Past column 319 the blit carries on at the left of the next row, at most row 225.
    const int x = DemoRand() % 160 + 5;
    if (overlay.source) overlay.Blit(x, 5, 0, kBlendAdd, 0, 160, 220);
  } else {
    // x and y reach at most 9, so the 300 x 220 text ends by column 308 and row 228, inside the
    // frame.
    const int x = DemoRand() % 5 + 5;
    const int y = DemoRand() % 5 + 5;
    if (overlay.source) overlay.Blit(x, y, 0, kBlendAverage, 0, 300, 220);
  }
}
