// TriangleRenderer: back-side test, projection and scanline fill of camera-space triangles
// into a 320x240 frame of 0x00RRGGBB pixels, against a 16.16 fixed-point depth buffer
// (camera z * 65536, smaller is nearer, cleared to 0x7FFFFFFF by every DrawTriangles).
//
// Two fill modes: FillEnvironment copies texels of a 256x256 texture addressed by the
// vertex normals; FillFlat shades the whole face with one lit colour. Edges are walked
// into per-row spans, spans are filled left to right up to but excluding column 319 (on
// purpose: the rightmost column is never drawn).
// A triangle with a corner that does not project to a finite screen point within the
// fixed-point range (z = 0, corners far off the frame, depth beyond +-32767) is skipped,
// so no write ever leaves the frame or the depth buffer.
#pragma once

#include <cstdint>

#include "engine3d/camera.h"
#include "engine3d/math3d.h"
#include "framework/frame_format.h"

enum FillMode {
  FillEnvironment = 1,  // texel from the vertex normals
  FillFlat = 3,         // one colour: ambient + colourScale * max(0, n . lightDir)
};

struct ScreenVertex {
  int32_t x, y, z;  // column, row, depth (whole camera units)
};

class TriangleRenderer {
 public:
  RowTable rows;
  int16_t spanLeft[kFrameHeight], spanRight[kFrameHeight];      // x of each row's two ends
  int32_t spanLeftZ[kFrameHeight], spanRightZ[kFrameHeight];    // 16.16 depth at the ends
  int16_t spanLeftU[kFrameHeight], spanRightU[kFrameHeight];    // whole texels
  int16_t spanLeftV[kFrameHeight], spanRightV[kFrameHeight];
  int32_t depth[kFramePixels];  // 16.16, indexed rows[y] + x; written only by DrawTriangles
  uint32_t* target = nullptr;
  const uint32_t* texture = nullptr;  // 256x256, mode 1
  int mode = FillEnvironment;
  Vec3 lightDir;                          // (1, 1, 1) / sqrt(3); not renormalised
  Vec3 viewDir{0.0f, 0.0f, -1.0f};        // faces with normal . viewDir >= 0 are drawn
  float colourScale[3] = {160.0f, 160.0f, 160.0f};  // red, green, blue
  float ambient = 64.0f;

  TriangleRenderer();

  void SetRenderTarget(uint32_t* frame, const uint32_t* environment);
  // Draws every face in order; only camera.focal is read. Returns 0 (and does nothing) if
  // target is null, else 1. Mode 1 without a texture draws nothing.
  int DrawTriangles(Camera camera, const Vec3* vertices, const Vec3* normals, const Face* faces,
                    int faceCount);

 private:
  int spanTop = 0, spanBottom = kFrameHeight - 1;  // rows the current triangle may touch
  // Rows of `depth` that may hold something other than 0x7FFFFFFF: all of them before the
  // first DrawTriangles, then the span rows of the last one. DrawTriangles clears only these.
  int depthTop = 0, depthBottom = kFrameHeight - 1;

  void SetSpanRows(const ScreenVertex& s0, const ScreenVertex& s1, const ScreenVertex& s2);
  void Offer(int y, int64_t x, int64_t z, int64_t u, int64_t v);
  void OfferZ(int y, int64_t x, int64_t z);  // Offer for the flat fill, which reads no u, v
  void ScanEdgeZ(const ScreenVertex& a, const ScreenVertex& b);
  void ScanEdgeZUV(const ScreenVertex& a, int64_t ua, int64_t va, const ScreenVertex& b,
                   int64_t ub, int64_t vb);
  void FillEnvironmentSpans();
  void FillFlatSpans(uint32_t colour);
};
