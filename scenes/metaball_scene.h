// MetaballScene (scene 6): metaballs and a deforming sphere over sky and floor; runs from
// order 17, row 63 to order 26.
//
// Each frame shows one view, chosen by order and row: the sphere (rows 32..63) or the blob
// (rows 0..31), alternating row by row from order 25, row 48. The camera circles the scene
// with random shakes on given rows; from order 22 a text picture is blended over the frame;
// noise-line bursts come every 320 ticks. Releases the hold at order 18, row 8 and hands
// over to scene 7 with a fade in from white at order 26.
//
// Pictures that fail to load, or that do not have the size the scene reads them with, are
// left out: no sky clears the frame to black, no floor leaves the sky, no mesh texture draws
// the meshes flat-shaded, no text picture skips the blit (its random draws still happen). A
// sphere that could not be built leaves the sphere view with sky and floor only.
#pragma once

#include <cstdint>

#include "blockgrid/block_grid.h"
#include "engine3d/camera.h"
#include "engine3d/triangle_renderer.h"
#include "framework/bitmap.h"
#include "framework/frame_surface.h"
#include "isosurface/bump_sphere.h"
#include "isosurface/metaball_surface.h"
#include "raster/raster_target.h"
#include "scenes/scene.h"

class MetaballScene final : public Scene {
 public:
  static constexpr int kPictureCount = 8;

  // Loads the pictures, sets three balls and builds the sphere (radius 80, 16 rings, 18
  // segments). Failures are not reported; see above for what is drawn then.
  explicit MetaballScene(FrameSurface& surface);
  ~MetaballScene();
  MetaballScene(const MetaballScene&) = delete;
  MetaballScene& operator=(const MetaballScene&) = delete;

  // Draws the whole frame; seconds is not used. Returns 1.
  int Proc(int row, int order, float seconds, int ticks, uint8_t* sceneIndex,
           int* transitionWord) override;

  // The text overlay's state lives for the whole process (it is not reset when a scene object
  // is created): overlay frames left for the current text, and the picture index (3..7).
  // ResetTextOverlay puts both back to their program-start values (ResetDemoState calls it).
  static int textCountdown;  // 1 at start
  static int textChoice;     // 3 at start
  static void ResetTextOverlay();

  FrameSurface& display;
  // sky, space, sphere (256 x 256 each); txt, txt2, txt3, txt4, txt5 (300 x 220, txt3
  // 160 x 220). A picture of another size is not kept (pixels null).
  Bitmap pictures[kPictureCount];
  BlockGrid floorGrid;
  BlockGrid skyGrid;
  MetaballSurface metaballs;
  BumpSphere* sphere = nullptr;  // owned
  TriangleRenderer renderer;
  Camera camera;
  RasterTarget overlay;  // text blit and line filter
  float ballX[3] = {};
  float ballY[3] = {};
  float ballZ[3] = {};

 private:
  void PlaceSphereView(int row, int order, bool shake, float t, float spin);
  void PlaceBlobView(int row, int order, bool shake, float t, float spin);
  void DrawTextOverlay(int order);
};
