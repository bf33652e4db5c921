// Camera: the view matrix built from an eye and a look-at point (with roll) or from three
// angles, and the combination of an object's pose with it. Camera space has x to the
// right, y down the screen and z away from the eye.
#pragma once

#include "engine3d/math3d.h"

constexpr int kViewAngles = 1;  // viewMode value of angles mode; anything else is look-at

struct Camera {
  Matrix4 view;          // world to camera space, for points (written by UpdateCamera)
  Matrix4 viewRotation;  // the rotation part of view alone, for normals
  Vec3 eye{0.0f, 0.0f, -200.0f};
  Vec3 lookAt{0.0f, 0.0f, 0.0f};
  int viewMode = 0;
  float focal = 200.0f;  // screen offset in pixels = coordinate * focal / depth
  Vec3 viewAngles{0.0f, 0.0f, 0.0f};  // radians about x, y, z (angles mode)
  float roll = 0.0f;                   // radians (look-at mode)

  Camera() {
    MatrixIdentity(view);
    MatrixIdentity(viewRotation);
  }
};

// Rebuilds view and viewRotation from the other fields.
void UpdateCamera(Camera& camera);
// Writes pose.rotation (Z * X * Y from pose.angles), pose.translation (pose.position) and
// pose.toCamera = rotation * translation * camera.view.
void ComposePose(ObjectPose& pose, const Camera& camera);
// pose.rotation * camera.viewRotation: turns normals without moving them.
Matrix4 NormalMatrix(const ObjectPose& pose, const Camera& camera);
// In place: points by pose.toCamera, normals by NormalMatrix. Expects ComposePose with the
// same camera first.
void TransformToCamera(const ObjectPose& pose, const Camera& camera, Vec3* points, Vec3* normals,
                       int count);
