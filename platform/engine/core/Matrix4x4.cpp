/*
 * Builds, combines, inverts and applies 4x4 transforms. Elements sit at m[col * 4 + row], so the
 * translation is in m[12] to m[14]. A new matrix starts as the identity, and most builders write
 * only the elements that differ from it. Rotate and LookAt go through TRS, while Determinant and
 * Inverse share the 2x2 minors computed in one place.
 */
#include "platform/engine/core/Matrix4x4.h"

#include <cmath>

namespace engine {

Matrix4x4 Matrix4x4::zero() {
  Matrix4x4 r;
  // The default matrix is the identity, so its diagonal has to be cleared too.
  for (float& v : r.m) v = 0;
  return r;
}

// The right operand applies to a point first. The sums go into a separate matrix because both
// operands are still being read.
Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
  Matrix4x4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += (*this)(row, k) * o(k, c);
      r(row, c) = s;
    }
  return r;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
  float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
  float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
  float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
  // With w this close to 0 the divide would blow up, so the undivided coordinates are returned.
  // Otherwise a matrix from Perspective gives w = -z, and a point at z = -2 has its coordinates
  // halved.
  if (std::fabs(w) < 1e-12f) return {x, y, z};
  return {x / w, y / w, z / w};
}

// Never reads the bottom row, so it agrees with MultiplyPoint only when that row is 0, 0, 0, 1.
Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
          m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// Scale still applies, so a unit direction may come back with another length.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
          m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

Matrix4x4 Matrix4x4::Transpose() const {
  Matrix4x4 r;
  for (int row = 0; row < 4; ++row)
    for (int c = 0; c < 4; ++c) r(row, c) = (*this)(c, row);
  return r;
}

namespace {
// Cofactor expansion by 2x2 minors; shared by the inverse and the determinant.
struct Minors {
  // The s minors come from rows 0 and 1, the c minors from rows 2 and 3. Both number the column
  // pairs alike: 01, 02, 03, 12, 13, 23.
  float s0, s1, s2, s3, s4, s5, c0, c1, c2, c3, c4, c5;
  explicit Minors(const float* a) {
    // a is column-major; name the elements by row and column.
    auto e = [a](int r, int c) { return a[c * 4 + r]; };
    s0 = e(0, 0) * e(1, 1) - e(1, 0) * e(0, 1);
    s1 = e(0, 0) * e(1, 2) - e(1, 0) * e(0, 2);
    s2 = e(0, 0) * e(1, 3) - e(1, 0) * e(0, 3);
    s3 = e(0, 1) * e(1, 2) - e(1, 1) * e(0, 2);
    s4 = e(0, 1) * e(1, 3) - e(1, 1) * e(0, 3);
    s5 = e(0, 2) * e(1, 3) - e(1, 2) * e(0, 3);
    c5 = e(2, 2) * e(3, 3) - e(3, 2) * e(2, 3);
    c4 = e(2, 1) * e(3, 3) - e(3, 1) * e(2, 3);
    c3 = e(2, 1) * e(3, 2) - e(3, 1) * e(2, 2);
    c2 = e(2, 0) * e(3, 3) - e(3, 0) * e(2, 3);
    c1 = e(2, 0) * e(3, 2) - e(3, 0) * e(2, 2);
    c0 = e(2, 0) * e(3, 1) - e(3, 0) * e(2, 1);
  }
  // Each s is paired with the c of the two remaining columns, so the indices add up to 5. For
  // Scale(2, 3, 4), s0 = 6 and c5 = 4 give 24, and the other products are 0.
  float Determinant() const { return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0; }
};
}  // namespace

float Matrix4x4::Determinant() const {
  return Minors(m).Determinant();
}

Matrix4x4 Matrix4x4::Inverse(bool* invertible) const {
  Minors k(m);
  float det = k.Determinant();
  // The cutoff is absolute, so very small scales count as singular: a uniform scale of 1e-6 has
  // determinant 1e-18 and passes, but 1e-7 gives 1e-21 and does not.
  if (invertible) *invertible = std::fabs(det) > 1e-20f;
  if (std::fabs(det) <= 1e-20f) return zero();
  float inv = 1.0f / det;
  const Matrix4x4& a = *this;
  Matrix4x4 b;
  // Each b(i, j) is the signed cofactor of a(j, i) over the determinant; note the swapped indices.
  // Columns 0 and 1 use the c minors, columns 2 and 3 the s minors. For Scale(2, 3, 4), b(0, 0) =
  // 3 * 4 / 24 = 0.5.
  b(0, 0) = (a(1, 1) * k.c5 - a(1, 2) * k.c4 + a(1, 3) * k.c3) * inv;
  b(0, 1) = (-a(0, 1) * k.c5 + a(0, 2) * k.c4 - a(0, 3) * k.c3) * inv;
  b(0, 2) = (a(3, 1) * k.s5 - a(3, 2) * k.s4 + a(3, 3) * k.s3) * inv;
  b(0, 3) = (-a(2, 1) * k.s5 + a(2, 2) * k.s4 - a(2, 3) * k.s3) * inv;
  b(1, 0) = (-a(1, 0) * k.c5 + a(1, 2) * k.c2 - a(1, 3) * k.c1) * inv;
  b(1, 1) = (a(0, 0) * k.c5 - a(0, 2) * k.c2 + a(0, 3) * k.c1) * inv;
  b(1, 2) = (-a(3, 0) * k.s5 + a(3, 2) * k.s2 - a(3, 3) * k.s1) * inv;
  b(1, 3) = (a(2, 0) * k.s5 - a(2, 2) * k.s2 + a(2, 3) * k.s1) * inv;
  b(2, 0) = (a(1, 0) * k.c4 - a(1, 1) * k.c2 + a(1, 3) * k.c0) * inv;
  b(2, 1) = (-a(0, 0) * k.c4 + a(0, 1) * k.c2 - a(0, 3) * k.c0) * inv;
  b(2, 2) = (a(3, 0) * k.s4 - a(3, 1) * k.s2 + a(3, 3) * k.s0) * inv;
  b(2, 3) = (-a(2, 0) * k.s4 + a(2, 1) * k.s2 - a(2, 3) * k.s0) * inv;
  b(3, 0) = (-a(1, 0) * k.c3 + a(1, 1) * k.c1 - a(1, 2) * k.c0) * inv;
  b(3, 1) = (a(0, 0) * k.c3 - a(0, 1) * k.c1 + a(0, 2) * k.c0) * inv;
  b(3, 2) = (-a(3, 0) * k.s3 + a(3, 1) * k.s1 - a(3, 2) * k.s0) * inv;
  b(3, 3) = (a(2, 0) * k.s3 - a(2, 1) * k.s1 + a(2, 2) * k.s0) * inv;
  return b;
}

Matrix4x4 Matrix4x4::Translate(Vector3 t) {
  Matrix4x4 r;
  r.m[12] = t.x;
  r.m[13] = t.y;
  r.m[14] = t.z;
  return r;
}

Matrix4x4 Matrix4x4::Rotate(Quaternion q) {
  return TRS({}, q, Vector3::one());
}

Matrix4x4 Matrix4x4::Scale(Vector3 s) {
  Matrix4x4 r;
  r.m[0] = s.x;
  r.m[5] = s.y;
  r.m[10] = s.z;
  return r;
}

Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion q, Vector3 s) {
  // The products below form a rotation only for a unit quaternion.
  q = q.Normalized();
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  Matrix4x4 r;
  // Scaling whole columns makes the scale act before the rotation, and the translation comes last.
  // A 90 degree turn about z with s.x = 2 makes column 0 (0, 2, 0): local x ends up along y,
  // doubled.
  r(0, 0) = (1 - 2 * (yy + zz)) * s.x;
  r(1, 0) = 2 * (xy + wz) * s.x;
  r(2, 0) = 2 * (xz - wy) * s.x;
  r(0, 1) = 2 * (xy - wz) * s.y;
  r(1, 1) = (1 - 2 * (xx + zz)) * s.y;
  r(2, 1) = 2 * (yz + wx) * s.y;
  r(0, 2) = 2 * (xz + wy) * s.z;
  r(1, 2) = 2 * (yz - wx) * s.z;
  r(2, 2) = (1 - 2 * (xx + yy)) * s.z;
  r(0, 3) = t.x;
  r(1, 3) = t.y;
  r(2, 3) = t.z;
  return r;
}

Matrix4x4 Matrix4x4::LookAt(Vector3 eye, Vector3 target, Vector3 up) {
  return TRS(eye, Quaternion::LookRotation(target - eye, up), Vector3::one());
}

Matrix4x4 Matrix4x4::Perspective(float fovYDegrees, float aspect, float zNear, float zFar) {
  float f = 1.0f / std::tan(fovYDegrees * kDeg2Rad * 0.5f);
  // Starts from zero because element (3, 3) must be 0 for w to depend on depth alone.
  Matrix4x4 r = zero();
  r(0, 0) = f / aspect;
  r(1, 1) = f;
  // Maps -zNear to -1 and -zFar to 1 after the divide. With planes 1 and 3 the two terms are -2
  // and -3: z = -1 gives (2 - 3) / 1 = -1, and z = -3 gives (6 - 3) / 3 = 1. The planes must
  // differ.
  r(2, 2) = (zFar + zNear) / (zNear - zFar);
  r(2, 3) = 2 * zFar * zNear / (zNear - zFar);
  r(3, 2) = -1;
  return r;
}

}  // namespace engine
