#pragma once
// A 4x4 float matrix for the render data. Stored column by column, as GLES takes uniforms, and
// used with column vectors: world = M * local.

#include "platform/engine/core/Math.h"

namespace engine {

struct Matrix4x4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  static constexpr Matrix4x4 identity() { return {}; }
  static Matrix4x4 zero();
  constexpr float& operator()(int row, int col) { return m[col * 4 + row]; }
  constexpr float operator()(int row, int col) const { return m[col * 4 + row]; }
  const float* data() const { return m; }

  Matrix4x4 operator*(const Matrix4x4& o) const;
  bool operator==(const Matrix4x4&) const = default;

  // With the perspective divide.
  Vector3 MultiplyPoint(Vector3 p) const;
  // Affine matrices only: no divide, faster.
  Vector3 MultiplyPoint3x4(Vector3 p) const;
  // Ignores the translation.
  Vector3 MultiplyVector(Vector3 v) const;

  Matrix4x4 Transpose() const;
  float Determinant() const;
  // The zero matrix (and false from the check) for a singular matrix.
  Matrix4x4 Inverse(bool* invertible = nullptr) const;
  Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }

  static Matrix4x4 Translate(Vector3 t);
  static Matrix4x4 Rotate(Quaternion q);
  static Matrix4x4 Scale(Vector3 s);
  static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s);
  // An object at eye facing target, its up as close to up as the direction allows: the pose that
  // Transform::LookAt gives, as a local-to-world matrix.
  static Matrix4x4 LookAt(Vector3 eye, Vector3 target, Vector3 up = Vector3::up());
  // GL clip space (z in -1..1) from a view space that looks down its -z axis.
  static Matrix4x4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar);
};

}  // namespace engine
