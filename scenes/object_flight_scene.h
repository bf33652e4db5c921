// ObjectFlightScene (scene 3): a model flying over a textured floor with scrolling and
// drifting captions; runs from order 8 to order 12, with white flashes at orders 10 and 11.
//
// The camera circles "data/data.3ds" while the model swings up and down and back and forth;
// the floor and ceiling stream past at a fixed angle of 0.01. Before order 10 the model is
// environment-mapped and the floor replaces the frame; from order 10 on the model is
// flat-shaded and the floor leaves a trail. Over it: a tall picture scrolling up the left
// side, the title caption at the top and two captions that drift (caption 0 left, caption 1
// down) and fade out over 64 and 51 ticks, then reappear at a random place with a random
// picture. Movements take half the ticks since the previous frame; camera jolts at order 11.
//
// Random draws, in order: six on the first frame (x, y, picture of caption 0, then of
// caption 1), one per jolt row at order 11, three per caption that reappears.
//
// A picture that is missing, unreadable or not of its size is left out: black stands in for
// a texture (floor, ceiling, environment), an overlay picture is not drawn. A missing model
// leaves the mesh empty.
#pragma once

#include <cstdint>

#include "blockgrid/block_grid.h"
#include "engine3d/camera.h"
#include "engine3d/mesh.h"
#include "engine3d/triangle_renderer.h"
#include "framework/bitmap.h"
#include "framework/frame_surface.h"
#include "raster/raster_target.h"
#include "scenes/drifting_captions.h"
#include "scenes/scene.h"

class ObjectFlightScene final : public Scene {
 public:
  // Loads the pictures in slot order, then the model into the camera's space.
  explicit ObjectFlightScene(FrameSurface& surface);
  ~ObjectFlightScene();  // releases the mesh and the pictures
  ObjectFlightScene(const ObjectFlightScene&) = delete;
  ObjectFlightScene& operator=(const ObjectFlightScene&) = delete;

  // Draws the whole frame; seconds is not used. Returns 1.
  int Proc(int row, int order, float seconds, int ticks, uint8_t* sceneIndex,
           int* transitionWord) override;

  // Picture slots: the ceiling ("data/field1.bmp"), floor ("data/field2.bmp") and
  // environment ("data/sphere2.bmp") textures, 256 x 256 each; the picture scrolling up the
  // left side, "data/prg.bmp", 120 x 240; the drifting captions "data/tipo1.bmp" ..
  // "data/tipo10.bmp", 80 x 40; the top caption, "data/title3.bmp", 240 x 37.
  enum Picture {
    kCeiling,
    kFloor,
    kEnvironment,
    kScroller,
    kFirstCaption,
    kTitleCaption = kFirstCaption + DriftingCaptions::kPictures,
    kPictureCount,
  };

  RasterTarget overlay;     // the scrolling picture and the top caption
  RasterTarget sprites[2];  // one per drifting caption
  Bitmap pictures[kPictureCount];
  FrameSurface& display;
  Mesh mesh;  // "data/data.3ds"
  BlockGrid floor;
  TriangleRenderer renderer;
  Camera camera;
  DriftingCaptions captions{200, 20, 120, 20, kFirstCaption};
  uint32_t lastTicks = 0;   // ticks of the previous frame
  float phase = 0.0f;       // ticks * 0.007 of this frame
  int started = 0, spritesReady = 0;

 private:
  void Flashes(int row, int order, int* transitionWord);
  void PlaceCamera(int row, int order);
  void DrawFloorAndModel(uint32_t* frame, int order);
  void DrawOverlays(uint32_t* frame, uint32_t halfTicks);
  void DrawCaptions(uint32_t* frame, uint32_t now, uint32_t halfTicks, int ticks);
};
