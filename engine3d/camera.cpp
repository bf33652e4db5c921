// View matrix in look-at and angles mode, object pose composition and the camera transform.
#include "engine3d/camera.h"

void UpdateCamera(Camera& camera) {
  Matrix4 v;
  if (camera.viewMode == kViewAngles) {
    // Inverse of the object rotation Z * X * Y built from the same angles.
    const Vec3& a = camera.viewAngles;
    Matrix4 yx;
    MatrixMultiply(yx, RotationY(-a.y), RotationX(-a.x));
    MatrixMultiply(v, yx, RotationZ(-a.z));
  } else {
    Vec3 d{camera.lookAt.x - camera.eye.x, camera.lookAt.y - camera.eye.y,
           camera.lookAt.z - camera.eye.z};
    Normalize(d);
    const Vec3 up0{TableSin(camera.roll), -TableCos(camera.roll), 0.0f};
    Vec3 r, u;
    Normalize(Cross(r, up0, d));
    Normalize(Cross(u, r, d));
    // Columns 0..2 are the camera axes: a world direction gets (d.R, d.U, d.D).
    MatrixIdentity(v);
    v.m[0] = r.x;
    v.m[1] = u.x;
    v.m[2] = d.x;
    v.m[4] = r.y;
    v.m[5] = u.y;
    v.m[6] = d.y;
    v.m[8] = r.z;
    v.m[9] = u.z;
    v.m[10] = d.z;
  }
  Matrix4 x;
  MatrixIdentity(x);
  SetTranslation(x, -camera.eye.x, -camera.eye.y, -camera.eye.z);
  MatrixMultiply(camera.view, x, v);
  MatrixCopy(camera.viewRotation, v);
}

void ComposePose(ObjectPose& pose, const Camera& camera) {
  const Vec3& a = pose.angles;
  Matrix4 zx;
  MatrixMultiply(zx, RotationZ(a.z), RotationX(a.x));
  MatrixMultiply(pose.rotation, zx, RotationY(a.y));
  MatrixIdentity(pose.translation);
  SetTranslation(pose.translation, pose.position.x, pose.position.y, pose.position.z);
  MatrixMultiply(pose.toCamera, pose.rotation, pose.translation);
  MatrixMultiply(pose.toCamera, pose.toCamera, camera.view);
}

Matrix4 NormalMatrix(const ObjectPose& pose, const Camera& camera) {
  Matrix4 m;
  MatrixMultiply(m, pose.rotation, camera.viewRotation);
  return m;
}

void TransformToCamera(const ObjectPose& pose, const Camera& camera, Vec3* points, Vec3* normals,
                       int count) {
  const Matrix4 normalMatrix = NormalMatrix(pose, camera);
  for (int k = 0; k < count; ++k) {
    TransformPoint(points[k], points[k], pose.toCamera);
    TransformPoint(normals[k], normals[k], normalMatrix);
  }
}
