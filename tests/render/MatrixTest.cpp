/*
 * Checks the 4x4 matrix against the transform hierarchy, its own inverse, and points worked out by
 * hand. The fixture is needed where real game objects supply the expected result; the other tests
 * use matrices alone.
 */
#include <gtest/gtest.h>

#include "platform/engine/core/Matrix4x4.h"
#include "tests/render/RenderTestSupport.h"

namespace engine {
namespace {

using rendertest::EngineFixture;
using rendertest::Near;

void ExpectIdentity(const Matrix4x4& m) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(m(r, c), r == c ? 1.0f : 0.0f, 1e-5f) << r << "," << c;
}

class MatrixTest : public EngineFixture {};

TEST_F(MatrixTest, TrsChainMatchesTheTransformHierarchy) {
  GameObject* parent = Make("Parent");
  GameObject* child = Make("Child", &parent->transform());
  parent->transform().SetLocalPosition({1, 2, 3});
  parent->transform().SetLocalRotation(Quaternion::Euler(10, 70, -20));
  parent->transform().SetLocalScale({2, 2, 2});
  child->transform().SetLocalPosition({0.5f, -1, 4});
  child->transform().SetLocalRotation(Quaternion::Euler(0, -30, 45));
  // The parent's matrix goes on the left, so a point is placed by the child first. The child's
  // scale was never set, hence one() here.
  Matrix4x4 world = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 70, -20), {2, 2, 2}) *
                    Matrix4x4::TRS({0.5f, -1, 4}, Quaternion::Euler(0, -30, 45), Vector3::one());
  for (Vector3 p : {Vector3{}, Vector3{1, 0, 0}, Vector3{-2, 3, 0.5f}})
    EXPECT_TRUE(Near(world.MultiplyPoint3x4(p), child->transform().TransformPoint(p), 1e-4f));
  // The parent's scale of 2 stretches the direction, so it is normalized before the comparison.
  EXPECT_TRUE(Near(world.MultiplyVector({0, 0, 1}).Normalized(), child->transform().forward()));
}

TEST_F(MatrixTest, InverseUndoesAndReportsSingularMatrices) {
  Matrix4x4 m = Matrix4x4::TRS({4, -2, 7}, Quaternion::Euler(33, -12, 80), {1, 3, 0.5f});
  bool ok = false;
  Matrix4x4 inv = m.Inverse(&ok);
  EXPECT_TRUE(ok);
  ExpectIdentity(m * inv);
  ExpectIdentity(inv * m);
  Matrix4x4 p = Matrix4x4::Perspective(60, 1.5f, 0.3f, 100);
  // A perspective matrix is not affine, so this needs a full 4x4 inverse.
  ExpectIdentity(p * p.Inverse());
  // Rotation and translation leave the determinant alone; the scale gives 1 * 3 * 0.5 = 1.5.
  EXPECT_NEAR(m.Determinant(), 1.5f, 1e-4f);

  Matrix4x4 flat = Matrix4x4::Scale({1, 0, 1});
  // The flag still holds true from the earlier call, so a failed inverse has to write false into
  // it.
  flat.Inverse(&ok);
  EXPECT_FALSE(ok);
}

TEST_F(MatrixTest, PerspectiveMapsTheNearAndFarPlanesToTheClipRange) {
  Matrix4x4 p = Matrix4x4::Perspective(90, 2, 1, 10);
  // The view looks down negative z, so the near plane at distance 1 is z = -1.
  EXPECT_NEAR(p.MultiplyPoint({0, 0, -1}).z, -1, 1e-5f);
  EXPECT_NEAR(p.MultiplyPoint({0, 0, -10}).z, 1, 1e-5f);
  // At 90 degrees the top edge of the near plane is at y = near; the side at x = near * aspect.
  EXPECT_TRUE(Near(p.MultiplyPoint({2, 1, -1}), {1, 1, -1}));
}

TEST_F(MatrixTest, LookAtFacesTheTarget) {
  Matrix4x4 m = Matrix4x4::LookAt({1, 1, 1}, {4, 1, 5});
  EXPECT_TRUE(Near(m.GetPosition(), {1, 1, 1}));
  // The offset to the target is (3, 0, 4), of length 5, so local z must point along (0.6, 0, 0.8).
  EXPECT_TRUE(Near(m.MultiplyVector({0, 0, 1}), Vector3{3, 0, 4} / 5.0f));
  EXPECT_NEAR(m.MultiplyVector({1, 0, 0}).y, 0, 1e-5f);  // no roll
}

}  // namespace
}  // namespace engine
