// TunnelScene (scene 4): a turning tunnel with flares, a morphing model, captions and a
// face; runs from order 12 to order 17, row 56, and cuts straight to scene 5.
//
// Over the tunnel, by order: five flares on undamped springs around (110, 80), stepped once
// per frame (12, 13); a model flowing through the four shapes of "data/m1.3ds" ..
// "data/m4.3ds", one shape every 1 / 0.014 ticks (14, 15); two captions that drift right,
// narrow and fade out, then reappear at a random place with a random picture (12..15); the
// face flickering between two pictures at a weight that runs as a triangle wave between 8
// and 128 (16, and 17 past row 56); the face fading in over 63 ticks (17 up to row 56).
//
// Random draws, in order: twenty in the constructor (x, y, vx, vy of each flare); six on
// the first caption frame (x, y, picture of caption 0, then of caption 1), three per
// caption that reappears, one per pulsing face frame.
//
// The morph blends vertex i of the first object of one model into vertex i of the next and
// draws the faces of "data/m2.3ds"'s first object. It is drawn only when every model has a
// first object with at least as many vertices as that one; it then blends that many vertices
// and draws at most that many faces, so it never reads past an array. A picture that is
// missing, unreadable or not of its size is left out: black stands in for a texture (tunnel,
// environment), a flare, caption or face is not drawn (random draws stay the same).
#pragma once

#include <cstdint>

#include "blockgrid/block_grid.h"
#include "engine3d/camera.h"
#include "engine3d/mesh.h"
#include "engine3d/morph_mesh.h"
#include "engine3d/triangle_renderer.h"
#include "framework/bitmap.h"
#include "framework/frame_surface.h"
#include "raster/raster_target.h"
#include "scenes/drifting_captions.h"
#include "scenes/scene.h"

class TunnelScene final : public Scene {
 public:
  // Loads the pictures and the four models (every base vertex scaled by -300), points the
  // morph at the first two and places the flares (random).
  explicit TunnelScene(FrameSurface& surface);
  ~TunnelScene();  // releases the morph outputs, the models and the pictures
  TunnelScene(const TunnelScene&) = delete;
  TunnelScene& operator=(const TunnelScene&) = delete;

  // Draws the whole frame; seconds is not used. Returns 1.
  int Proc(int row, int order, float seconds, int ticks, uint8_t* sceneIndex,
           int* transitionWord) override;

  // Picture slots: the tunnel texture, "data/field3.bmp", 256 x 256; the flare,
  // "data/flare.bmp", 64 x 64; the face and its flicker, "data/face.bmp" and
  // "data/face2.bmp", 320 x 240 each; the captions "data/tipo1.bmp" .. "data/tipo10.bmp",
  // 80 x 40; the morph's environment texture, "data/sphere.bmp", 256 x 256.
  enum Picture {
    kTunnelTexture,
    kFlare,
    kFace,
    kFaceFlicker,
    kFirstCaption,
    kEnvironment = kFirstCaption + DriftingCaptions::kPictures,
    kPictureCount,
  };

  FrameSurface& display;
  Bitmap pictures[kPictureCount];
  Mesh models[4];  // "data/m1.3ds" .. "data/m4.3ds"
  RasterTarget flares[5];
  RasterTarget sprites[2];  // one per caption
  RasterTarget faceTarget;
  BlockGrid tunnel;  // its flag array is not used
  TriangleRenderer renderer;
  Camera camera;
  MorphMesh morph;
  float flareX[5], flareY[5], flareVX[5], flareVY[5];  // top-left corner and velocity
  int current = 0, next = 1;                           // the models the morph runs between

  // Per-scene values, started by the first frame that needs them.
  uint32_t lastTicks = 0;
  float phase = 0.0f;  // ticks * 0.007 of this frame
  DriftingCaptions captions{220, 5, 190, 5, kFirstCaption};
  int16_t spriteLife[2] = {};     // the captions' lives, kept in 16 bits
  uint16_t spriteZoom[2] = {40, 40};  // picture pixels per 80 frame columns
  int faceStart = 0;
  int pulse = 118;
  int pulseUp = 0;
  int pulseStart = 0;
  int started = 0, spritesReady = 0, faceStarted = 0, pulseStarted = 0;
  int morphUsable = 0;  // every model has enough vertices for the faces drawn

 private:
  void DrawFlares(uint32_t* frame);
  void DrawMorph(uint32_t* frame);
  void DrawCaptions(uint32_t* frame, uint32_t now, uint32_t halfTicks, int ticks);
  void FadeInFace(uint32_t* frame, uint32_t now, int ticks);
  void PulseFace(uint32_t* frame, uint32_t now, int ticks);
};
