// TunnelScene: scene 4, the tunnel with flares, morphing model, captions and face.
#include "scenes/tunnel_scene.h"

#include <algorithm>
#include <cmath>

#include "engine3d/math3d.h"
#include "framework/asset_catalogue.h"
#include "framework/numeric.h"
#include "raster/blend.h"
#include "raster/random.h"
#include "scenes/half_ticks.h"

namespace {

constexpr int kCaptionWidth = 80, kCaptionHeight = 40;
constexpr int kFlareSize = 64;

}  // namespace

TunnelScene::TunnelScene(FrameSurface& surface) : display(surface) {
  LoadPictureOrBlack(pictures[kTunnelTexture], kField3Texture);
  LoadPicture(pictures[kFlare], kFlarePicture);
  LoadPicture(pictures[kFace], kFacePicture);
  LoadPicture(pictures[kFaceFlicker], kFace2Picture);
  captions.LoadPictures(pictures);
  LoadPictureOrBlack(pictures[kEnvironment], kSphereTexture);

  camera.focal = 320.0f;
  renderer.viewDir = Vec3{0.0f, 0.0f, 1.0f};
  for (int k = 0; k < 4; ++k) {
    Mesh& model = models[k];
    LoadMesh(model, ModelPath(static_cast<AssetModel>(kFirstMorphModel + k)).c_str(), camera);
    for (int j = 0; j < model.objectCount; ++j) {
      MeshObject& o = model.objects[j];
      for (int i = 0; i < o.vertexCount; ++i) {
        o.baseVertices[i] = Vec3{o.baseVertices[i].x * -300, o.baseVertices[i].y * -300,
                                 o.baseVertices[i].z * -300};
      }
    }
  }

  // The morph draws the faces of m2's first object over the blended vertices.
  const MeshObject& first = models[0].objects[0];
  const MeshObject& second = models[1].objects[0];
  morph.sourceA = first.vertices;
  morph.normalsA = first.normals;
  morph.sourceB = second.vertices;
  morph.normalsB = second.normals;
  morph.faces = second.faces;
  morph.vertexCount = second.vertexCount;
  morph.faceCount = second.faceCount;
  morph.AllocateMorph();
  morphUsable = second.vertexCount > 0 && morph.vertices != nullptr;
  for (const Mesh& model : models) {
    if (model.objectCount < 1 || model.objects[0].vertexCount < second.vertexCount) {
      morphUsable = 0;
    }
  }
  current = 0;
  next = 1;

  for (int i = 0; i < 5; ++i) {
    flareX[i] = static_cast<float>(DemoRand() % 120 + 60);
    flareY[i] = static_cast<float>(DemoRand() % 80 + 60);
    flareVX[i] = static_cast<float>(DemoRand() % 5 - 2);
    flareVY[i] = static_cast<float>(DemoRand() % 5 - 2);
  }
}

TunnelScene::~TunnelScene() {
  morph.ReleaseMorph();
  for (Mesh& model : models) model.FreeMesh();
  for (Bitmap& picture : pictures) picture.Release();
}

int TunnelScene::Proc(int row, int order, float /*seconds*/, int ticks, uint8_t* sceneIndex,
                      int* transitionWord) {
  const uint32_t now = static_cast<uint32_t>(ticks);
  uint32_t* frame = display.Pixels();
  if (!started) {
    lastTicks = now;
    started = 1;
  }
  phase = static_cast<float>(ticks * 0.007);
  const uint32_t d = HalfTicksSince(now, lastTicks);

  // White flash at order 14.
  if (order == 14) {
    if (row == 0) {
      *transitionWord = FastFadeFrom(kWhite);
    } else if (row == 6) {
      *transitionWord = ReleaseHold(*transitionWord);
    }
  }

  // The tunnel streams 3.5 texels and turns 0.007 radians a tick.
  tunnel.TraceTunnel(phase * 500, phase);
  tunnel.DrawTunnel(pictures[kTunnelTexture].pixels, frame, 0);
  if (order < 14) DrawFlares(frame);
  if (order == 14 || order == 15) DrawMorph(frame);
  if (order < 16) DrawCaptions(frame, now, d, ticks);
  if (order == 17 && row <= 56) {
    FadeInFace(frame, now, ticks);
  } else if (order >= 16) {
    PulseFace(frame, now, ticks);
  }
  lastTicks = now;

  // Timeline. The switch to scene 5 is a straight cut: no transition word.
  if (order == 12 && row == 13) {
    *transitionWord = ReleaseHold(*transitionWord);  // ends the cross-fade from scene 3
  } else if (order == 17 && row >= 56) {
    *sceneIndex = kFaceBurstScene;
  }
  return 1;
}

// Undamped springs towards (110, 80), stepped once per frame, not per tick.
void TunnelScene::DrawFlares(uint32_t* frame) {
  for (int i = 0; i < 5; ++i) {
    flareVX[i] += (110 - flareX[i]) * 0.00546875f;
    flareVY[i] += (80 - flareY[i]) * 0.00546875f;
    flareX[i] += flareVX[i];
    flareY[i] += flareVY[i];
    if (pictures[kFlare].pixels) {
      flares[i].target = frame;
      flares[i].second = frame;
      flares[i].source = pictures[kFlare].pixels;
      flares[i].Blit(Trunc(flareX[i]), Trunc(flareY[i]), 0, kBlendAdd, 0, kFlareSize,
                     kFlareSize);
    }
  }
}

// The model pair advances exactly when the blend phase fmod(2p, 1) starts over.
void TunnelScene::DrawMorph(uint32_t* frame) {
  const float p = phase;
  camera.eye = Vec3{320.0f, 120.0f, 320.0f};
  UpdateCamera(camera);
  current = Trunc(std::fmod(p * morph.speed * 4, 4.0));
  next = current + 1 == 4 ? 0 : current + 1;
  UpdateMesh(models[current], camera);
  UpdateMesh(models[next], camera);
  const MeshObject& a = models[current].objects[0];
  const MeshObject& b = models[next].objects[0];
  morph.sourceA = a.vertices;
  morph.normalsA = a.normals;
  morph.sourceB = b.vertices;
  morph.normalsB = b.normals;
  // The outputs and the faces belong to m2's first object: never count past them.
  const MeshObject& faceModel = models[1].objects[0];
  morph.vertexCount = std::min(b.vertexCount, faceModel.vertexCount);
  morph.faceCount = std::min(b.faceCount, faceModel.faceCount);
  morph.pose.position = Vec3{340.0f, 60.0f, -120.0f};
  if (morphUsable) {
    morph.UpdateMorph(camera, p * 4);
    renderer.SetRenderTarget(frame, pictures[kEnvironment].pixels);
    renderer.DrawTriangles(camera, morph.vertices, morph.normals, morph.faces, morph.faceCount);
  }
}

// Captions drift right by half ticks, narrow by that + 1 a frame, and fade; life and zoom
// are 16-bit.
void TunnelScene::DrawCaptions(uint32_t* frame, uint32_t now, uint32_t halfTicks, int ticks) {
  if (!spritesReady) {
    captions.spawnTicks[0] = captions.spawnTicks[1] = ticks;
    captions.Place(0);
    captions.Place(1);
    spritesReady = 1;
  }
  for (int i = 0; i < DriftingCaptions::kCount; ++i) {
    spriteLife[i] = static_cast<int16_t>(static_cast<uint16_t>(captions.Life(i, now)));
    spriteZoom[i] = static_cast<uint16_t>(spriteZoom[i] + halfTicks + 1);
    if (spriteLife[i] <= 0) {
      captions.Reappear(i, ticks);
      spriteLife[i] = 255;
      spriteZoom[i] = 40;
    }
    captions.x[i] = static_cast<int32_t>(static_cast<uint32_t>(captions.x[i]) + halfTicks);
    const Bitmap& picture = pictures[captions.picture[i]];
    if (picture.pixels) {
      sprites[i].target = frame;
      sprites[i].second = frame;
      sprites[i].source = picture.pixels;
      sprites[i].StretchBlit(captions.x[i], captions.y[i], 0, spriteZoom[i], 40, kBlendMix,
                             spriteLife[i], kCaptionWidth, kCaptionHeight);
    }
  }
}

// The face fades in at 4 a tick, full from the 63rd tick; black stays transparent.
void TunnelScene::FadeInFace(uint32_t* frame, uint32_t now, int ticks) {
  if (!faceStarted) {
    faceStart = ticks;
    faceStarted = 1;
  }
  uint32_t level = (4u * (now - static_cast<uint32_t>(faceStart))) & 0xFFFFu;
  if (level >= 250) level = 255;
  if (pictures[kFace].pixels) {
    faceTarget.target = frame;
    faceTarget.source = pictures[kFace].pixels;
    faceTarget.second = pictures[kFace].pixels;
    faceTarget.Blit(0, 0, 0, kBlendMix, static_cast<int>(level), kFrameWidth, kFrameHeight);
  }
}

// The face pulses: a triangle wave between 8 and 128 at 4 a tick, first downwards; the
// picture is chosen anew in every frame.
void TunnelScene::PulseFace(uint32_t* frame, uint32_t now, int ticks) {
  if (!pulseStarted) {
    pulseStart = ticks;
    pulseStarted = 1;
  }
  const Bitmap& picture = pictures[kFace + DemoRand() % 2];
  const int step = static_cast<int>((now - static_cast<uint32_t>(pulseStart)) & 0xFFu) * 4;
  pulse = pulseUp ? pulse + step : pulse - step;
  if (pulse <= 8) {
    pulseUp = 1;
    pulse = 8;
  } else if (pulse >= 128) {
    pulseUp = 0;
    pulse = 128;
  }
  pulseStart = ticks;
  if (picture.pixels) {
    faceTarget.target = frame;
    faceTarget.second = frame;
    faceTarget.source = picture.pixels;
    faceTarget.Blit(0, 0, 0, kBlendMix, pulse, kFrameWidth, kFrameHeight);
  }
}
