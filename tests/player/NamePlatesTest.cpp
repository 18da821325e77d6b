/*
 * Checks where name plates are drawn, when they fade and how they follow the current local camera.
 * The fixture binds a rig as the local one and fixes its camera at the origin, so that screen
 * positions can be worked out by hand, then builds a canvas whose CreateNameUI makes a plate for
 * an anchor. Plates are brought up to date once a frame, so the tests run Frame between moving or
 * allowing something and reading alpha or position.
 */
#include <cmath>
#include <memory>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "player/PlayerNamesScreenCanvas.h"
#include "player/camera/NetworkCameraInputProvider.h"
#include "tests/player/camera/RigFixture.h"

namespace hs::camera_test {
namespace {

// The local rig's camera at the origin looking along +Z (fov 60), a name
// canvas and a plate template with a label.
class NamePlatesTest : public RigTest {
protected:
    NamePlatesTest() {
        rig = MakeRig("Local");
        NetworkCameraInputProvider::BindLocalRig(*rig.manager, nullptr);
        cam = rig.manager->mainLocalCamera.Get();
        // Taken off the rig so that movement of the rig cannot carry the camera along.
        cam->transform()->SetParent(nullptr);
        cam->GetComponent<camera::CameraBrain>()->SetEnabled(false);  // the test holds the camera still
        cam->transform()->SetPositionAndRotation({0, 0, 0}, Quaternion::identity);

        engine::GameObject* go = engine::GameObject::Create("PlayerNamesCanvas");
        // The object stays inactive until the prefab is set, so its components wake with
        // everything in place. The canvas field is not assigned here; the component takes the
        // Canvas of its own object.
        go->SetActive(false);
        go->AddComponent<ui::Canvas>();
        names = go->AddComponent<PlayerNamesScreenCanvas>();
        names->playerNamePrefab = std::make_shared<engine::ObjectTemplate>("NamePlate", [](engine::GameObject& root) {
            auto* plate = root.AddComponent<PlayerNameScreenUI>();
            engine::GameObject* text = engine::World::Current().CreateGameObject("_Username", root.transform());
            plate->nameText = text->AddComponent<ui::Label>();
            plate->hostIndicator = engine::World::Current().CreateGameObject("Host", root.transform());
        });
        go->SetActive(true);
    }

    engine::Transform* Anchor(Vector3 position) {
        engine::GameObject* go = engine::GameObject::Create("NameAnchor");
        go->transform()->SetPosition(position);
        return go->transform();
    }

    Rig rig;
    camera::Camera* cam = nullptr;
    PlayerNamesScreenCanvas* names = nullptr;
};

TEST_F(NamePlatesTest, APlateSitsAtItsAnchorsScreenPointPlusTheOffset) {
    // tan(30) x 10 up is the top edge: half of that is three quarters up.
    const float up = std::tan(30 * Mathf::Deg2Rad) * 10 * 0.5f;
    PlayerNameScreenUI* plate = names->CreateNameUI(Anchor({up * 2, up, 10}));  // aspect 2
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->TargetCamera(), cam);
    plate->screenOffset = {0, 20};
    plate->transform()->SetLocalPosition({0, 0, 3});
    Frame();
    // The screen is 1000 by 500. At z = 10 the view reaches 5.77 above its centre and 11.55 to the
    // side, and the anchor sits at half of each, so it lands on pixel (750, 375), which is (250,
    // 125) from the centre. The offset adds 20 to y, and z keeps the 3 set before the frame.
    ExpectNear(plate->transform()->localPosition(), {250, 125 + 20, 3}, 0.05f);
    EXPECT_FLOAT_EQ(plate->Alpha(), 1);
}

TEST_F(NamePlatesTest, PlatesFadeBeyondTheRangeBehindTheCameraAndWhenNotAllowed) {
    struct Case {
        const char* name;
        Vector3 anchor;
        // 0 switches the limit off, which is why the plate at 500 m stays visible; 79 and 81 lie
        // on either side of a limit of 80.
        float maxDistance;
        bool allowed;
        float alpha;
    } cases[] = {
        {"79 m", {0, 0, 79}, 80, true, 1},
        {"81 m", {0, 0, 81}, 80, true, 0},
        {"no limit", {0, 0, 500}, 0, true, 1},
        {"behind", {0, 0, -10}, 80, true, 0},
        {"not allowed", {0, 0, 10}, 80, false, 0},
    };
    for (const Case& c : cases) {
        PlayerNameScreenUI* plate = names->CreateNameUI(Anchor(c.anchor));
        plate->maxVisibleDistance = c.maxDistance;
        plate->SetAllowedVisible(c.allowed);
        Frame();
        EXPECT_FLOAT_EQ(plate->Alpha(), c.alpha) << c.name;
        world.DestroyImmediate(plate->gameObject());
    }
    // Behind the camera, yet projected onto the screen: still no plate.
    PlayerNameScreenUI* behind = names->CreateNameUI(Anchor({0, 0, -10}));
    // A point straight behind projects to the middle of the screen, x = 500 of 1000. The position
    // on screen cannot tell it from a point in front, so the depth has to decide.
    const Vector3 screen = cam->WorldToScreenPoint({0, 0, -10});
    EXPECT_NEAR(screen.x, 500, 1e-3f);
    Frame();
    EXPECT_FLOAT_EQ(behind->Alpha(), 0);
}

TEST_F(NamePlatesTest, RefusingAPlateHidesItAtOnceAndAllowingItShowsItNextFrame) {
    PlayerNameScreenUI* plate = names->CreateNameUI(Anchor({0, 0, 10}));
    Frame();
    EXPECT_FLOAT_EQ(plate->Alpha(), 1);
    // No frame runs before the check, so SetAllowedVisible has to set alpha itself when it
    // refuses.
    plate->SetAllowedVisible(false);
    EXPECT_FLOAT_EQ(plate->Alpha(), 0);
    plate->SetAllowedVisible(true);
    Frame();
    EXPECT_FLOAT_EQ(plate->Alpha(), 1);
}

TEST_F(NamePlatesTest, NamesAreShownLiterallyWithTheRolesColourAndHostMarker) {
    PlayerNameScreenUI* plate = names->CreateNameUI(Anchor({0, 0, 10}));
    // The tags and the {0} must come out as plain characters, so the label may neither parse rich
    // text nor treat the name as a format.
    plate->SetName("<color=red><b>Boss</b></color>{0}");
    EXPECT_EQ(plate->nameText->text(), "<color=red><b>Boss</b></color>{0}");
    EXPECT_FALSE(plate->nameText->richText());
    plate->SetPlayerRole(PlayerEnsemble::Hunter);
    EXPECT_EQ(plate->nameText->color(), Color(1, 0, 0, 1));
    plate->SetPlayerRole(PlayerEnsemble::Hider);
    EXPECT_EQ(plate->nameText->color(), Color(1, 1, 1, 1));
    plate->SetHost(false);
    EXPECT_FALSE(plate->hostIndicator->activeSelf());
    plate->SetHost(true);
    EXPECT_TRUE(plate->hostIndicator->activeSelf());
}

TEST_F(NamePlatesTest, ANewLocalCameraReachesEveryLivePlateAndAGoneAnchorTakesItsPlate) {
    PlayerNameScreenUI* a = names->CreateNameUI(Anchor({0, 0, 10}));
    PlayerNameScreenUI* b = names->CreateNameUI(Anchor({1, 0, 10}));
    engine::Transform* anchorC = Anchor({2, 0, 10});
    PlayerNameScreenUI* c = names->CreateNameUI(anchorC);
    // Gone before the new rig is bound, so the canvas must no longer count it or pass the camera
    // to it; a and c are the two left.
    world.DestroyImmediate(b->gameObject());
    Rig other = MakeRig("Other");
    NetworkCameraInputProvider::BindLocalRig(*other.manager, nullptr);
    EXPECT_EQ(a->TargetCamera(), other.manager->mainLocalCamera.Get());
    EXPECT_EQ(c->TargetCamera(), other.manager->mainLocalCamera.Get());
    EXPECT_EQ(names->Nameplates().size(), 2u);

    // A Ref turns false when its object is destroyed, while the plain pointer c would be left
    // dangling.
    engine::Ref<PlayerNameScreenUI> plateC(c);
    world.DestroyImmediate(anchorC->gameObject());
    Frame();
    EXPECT_FALSE(plateC);
    // Without a camera a plate is hidden but lives on, unlike a plate whose anchor is gone.
    NetworkCameraInputProvider::ResetLocalBindings();
    EXPECT_EQ(a->TargetCamera(), nullptr);
    Frame();
    EXPECT_FLOAT_EQ(a->Alpha(), 0);
}

TEST_F(NamePlatesTest, CreatingAPlateWithoutItsPartsIsRefusedWithTheReason) {
    struct Case {
        const char* error;
        bool anchor, prefab, canvas;
    } cases[] = {
        {"CreateNameUI failed: target is null.", false, true, true},
        {"CreateNameUI failed: playerNamePrefab is not assigned.", true, false, true},
        {"CreateNameUI failed: canvas is not assigned.", true, true, false},
    };
    // Saved so that each case can put back the parts it does not test; exactly one is absent per
    // case.
    const auto prefab = names->playerNamePrefab;
    const engine::Ref<ui::Canvas> canvas = names->canvas;
    for (const Case& c : cases) {
        names->playerNamePrefab = c.prefab ? prefab : nullptr;
        names->canvas = c.canvas ? canvas : engine::Ref<ui::Canvas>();
        LogCapture log;
        EXPECT_EQ(names->CreateNameUI(c.anchor ? Anchor({0, 0, 1}) : nullptr), nullptr) << c.error;
        EXPECT_EQ(log.Count(LogLevel::Error, c.error), 1) << c.error;
    }
    // A second canvas removes itself; the first stays the instance.
    engine::GameObject* second = engine::GameObject::Create("Second");
    second->AddComponent<ui::Canvas>();
    second->AddComponent<PlayerNamesScreenCanvas>();
    EXPECT_EQ(PlayerNamesScreenCanvas::Instance(), names);
}

}  // namespace
}  // namespace hs::camera_test
