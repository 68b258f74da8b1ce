// Camera matrices without a GL context: the left-handed world (+z forward) reaches GL's clip
// space the right way round, and screen points and rays agree with each other.
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        Scene::SetActive(&scene);
        cam = scene.CreateGameObject("Camera")->AddComponent<Camera>();
        cam->nearClipPlane = 0.5f;
        cam->farClipPlane = 100;
        cam->fieldOfView = 60;
    }
    Vec3 Ndc(const Vec3& world, float aspect) const {
        Vec4 clip = cam->ProjectionMatrix(aspect) * cam->WorldToCameraMatrix() * Vec4(world, 1);
        return Vec3(clip) / clip.w;
    }
    Scene scene{"CameraTest"};
    Camera* cam = nullptr;
};

TEST_F(CameraTest, PerspectiveLooksDownPlusZWithRightAndUpOnScreenAndDepthFromNearToFar) {
    const float aspect = 540.0f / 960.0f;
    EXPECT_NEAR(Ndc({0, 0, 0.5f}, aspect).z, -1.0f, 1e-4f);
    EXPECT_NEAR(Ndc({0, 0, 100}, aspect).z, 1.0f, 1e-4f);
    Vec3 ahead = Ndc({0, 0, 10}, aspect);
    EXPECT_NEAR(ahead.x, 0, 1e-6f);
    EXPECT_NEAR(ahead.y, 0, 1e-6f);
    EXPECT_GT(Ndc({1, 0, 10}, aspect).x, 0.0f);  // +x is right on screen
    EXPECT_GT(Ndc({0, 1, 10}, aspect).y, 0.0f);  // +y is up
    // The top edge of the view at distance d is d·tan(fov/2) up.
    float top = 10 * std::tan(glm::radians(30.0f));
    EXPECT_NEAR(Ndc({0, top, 10}, aspect).y, 1.0f, 1e-4f);
    EXPECT_NEAR(Ndc({top * aspect, 0, 10}, aspect).x, 1.0f, 1e-4f);
    // Behind the camera the clip w is negative: culled, never mirrored onto the screen.
    Vec4 behind = cam->ProjectionMatrix(aspect) * cam->WorldToCameraMatrix() * Vec4(0, 0, -5, 1);
    EXPECT_LT(behind.w, 0.0f);
}

TEST_F(CameraTest, OrthographicSpansTheSizeAndKeepsTheSameHandedness) {
    cam->orthographic = true;
    cam->orthographicSize = 4;
    const float aspect = 2.0f;
    Vec3 corner = Ndc({8, 4, 0.5f}, aspect);
    EXPECT_NEAR(corner.x, 1.0f, 1e-5f);
    EXPECT_NEAR(corner.y, 1.0f, 1e-5f);
    EXPECT_NEAR(corner.z, -1.0f, 1e-5f);
    EXPECT_NEAR(Ndc({-8, -4, 100}, aspect).z, 1.0f, 1e-4f);
    // Distance does not shrink anything.
    EXPECT_NEAR(Ndc({2, 1, 50}, aspect).x, Ndc({2, 1, 5}, aspect).x, 1e-5f);
}

TEST_F(CameraTest, TurnedAndMovedCameraStillSeesItsForwardInTheMiddle) {
    Transform* t = cam->GetTransform();
    t->SetPosition({3, 2, -1});
    t->SetRotation(math::AngleAxis(90, {0, 1, 0}));  // forward turns to +x
    Vec3 p = cam->WorldToScreenPoint({13, 2, -1}, 540, 960);
    EXPECT_NEAR(p.x, 270, 1e-2f);
    EXPECT_NEAR(p.y, 480, 1e-2f);
    EXPECT_NEAR(p.z, 10, 1e-4f);
    // Looking along +x in a left-handed world, -z is to the right.
    EXPECT_GT(cam->WorldToScreenPoint({13, 2, -3}, 540, 960).x, 270.0f);
    // Rays from screen points come back to the same points.
    for (Vec2 s : {Vec2(270, 480), Vec2(10, 900), Vec2(530, 15)}) {
        Vec3 origin, dir;
        cam->ScreenPointToRay(s, 540, 960, origin, dir);
        EXPECT_NEAR(glm::length(dir), 1.0f, 1e-5f);
        Vec3 back = cam->WorldToScreenPoint(origin + dir * 20.0f, 540, 960);
        EXPECT_NEAR(back.x, s.x, 0.05f);
        EXPECT_NEAR(back.y, s.y, 0.05f);
        EXPECT_GT(back.z, 0.0f);
    }
    Vec3 origin, dir;
    cam->ScreenPointToRay({270, 480}, 540, 960, origin, dir);
    EXPECT_NEAR(dir.x, 1.0f, 1e-5f);
}

TEST_F(CameraTest, DegenerateSettingsGiveFiniteMatrices) {
    cam->nearClipPlane = 0;
    cam->farClipPlane = -1;
    cam->fieldOfView = 0;
    for (float aspect : {0.0f, -1.0f, 1.0f}) {
        Mat4 m = cam->ProjectionMatrix(aspect);
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) EXPECT_TRUE(std::isfinite(m[c][r])) << aspect;
    }
}

}  // namespace
