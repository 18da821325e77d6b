/*
 * Drives the main menu on a simulated phone through a first launch, a return from a room and the
 * deletion of an account. The helpers read one phone's user id, splash and panels, and RunUntil
 * advances the simulation until a condition built from them holds. Refs to objects from before a
 * step show whether that step really replaced them, as a menu that looks ready could still be the
 * old one.
 */
#include "scenes/MainMenuScene.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/ToastManager.h"
#include "foundation/ToastMessage.h"
#include "frontend/MainMenuManager.h"
#include "frontend/SplashScreenHandler.h"
#include "platform/net/NetworkRunner.h"
#include "rooms/FirebaseBootstrap.h"
#include "scenes/GameScenes.h"
#include "tests/support/GameRoom.h"

namespace hs {
namespace {

class MainMenuSceneTest : public ::testing::Test, protected testsupport::GameRoom {
protected:
    // Gives an empty string when nobody is signed in, so callers must check for that before
    // comparing two ids.
    std::string UserId(engine::World& phone) {
        return In(phone, [] {
            auto user = FirebaseBootstrap::EnsureInitializedAsync().Result().Auth->CurrentUser();
            return user ? user->UserId() : std::string();
        });
    }

    // A missing splash counts as not shown, the same as an inactive one.
    bool SplashShown(engine::World& phone) {
        return In(phone, [&] {
            SplashScreenHandler* splash = phone.FindObjectOfType<SplashScreenHandler>(true);
            return splash && splash->gameObject()->activeInHierarchy();
        });
    }

    // An unknown name also gives false, so a false result alone does not prove that the panel
    // exists.
    bool PanelShown(engine::World& phone, std::string_view name) {
        return In(phone, [&] {
            engine::GameObject* panel = MainMenuScene::FindPanel(name);
            return panel && panel->activeInHierarchy();
        });
    }
};

TEST_F(MainMenuSceneTest, TheSplashCoversTheMenuUntilTheLobbyRunnerIsReadyAndComesBackAfterALeave) {
    engine::World& host = AddPhone("Ava");
    EXPECT_TRUE(RunUntil([&] { return !SplashShown(host); }));
    EXPECT_TRUE(MainMenuNetworkReady(host));
    EXPECT_TRUE(PanelShown(host, MainMenuScene::TermsPanelName)) << "a first launch starts at the terms";
    // Checks only that both panels can be found, whether or not they are showing.
    for (std::string_view slot : {MainMenuScene::CreateRoomPanelName, MainMenuScene::JoinRoomPanelName}) {
        EXPECT_NE(In(host, [&] { return MainMenuScene::FindPanel(slot); }), nullptr) << slot;
    }

    ASSERT_TRUE(Create(host).has_value());
    // Keeps a Ref to the room's runner, which turns false once that runner is destroyed.
    engine::Ref<net::NetworkRunner> roomRunner = In(host, [&] { return engine::Ref<net::NetworkRunner>(Flow(host).Runner()); });
    In(host, [&] { return Flow(host).ReturnToMainMenuWithLoading(0.25f); });
    // The splash's return has to be seen first. Waiting only for a hidden splash could succeed
    // before the leave had brought it back.
    EXPECT_TRUE(RunUntil([&] { return In(host, [&] { return host.GetActiveScene().name() == GameScenes::MainMenu; }) && SplashShown(host); }));
    // The old runner must be gone as well, so that the readiness seen here belongs to its
    // successor.
    EXPECT_TRUE(RunUntil([&] { return !roomRunner && MainMenuNetworkReady(host) && !SplashShown(host); }));
}

TEST_F(MainMenuSceneTest, ADeletedAccountStartsOverAsOnAFirstLaunchWithANewIdentity) {
    engine::World& phone = AddPhone("Ava");
    // The flags must be stored before the menu is loaded again, so that it opens at the main panel
    // instead of the terms.
    In(phone, [&] {
        phone.playerPrefs().SetInt("Terms", 1);
        phone.playerPrefs().SetInt("FirstTime", 1);
        return phone.LoadScene(GameScenes::MainMenu);
    });
    ASSERT_TRUE(RunUntil([&] { return MainMenuNetworkReady(phone) && !SplashShown(phone); }));
    EXPECT_TRUE(PanelShown(phone, MainMenuScene::MainPanelName));
    const std::string before = UserId(phone);
    ASSERT_FALSE(before.empty());
    // Both Refs are taken before the deletion: the flow must be destroyed by it, while the toast
    // service has to live on.
    engine::Ref<FusionRoomFlow> oldFlow(&Flow(phone));
    engine::Ref<ToastManager> toasts = In(phone, [] { return engine::Ref<ToastManager>(ToastManager::Instance()); });

    In(phone, [] {
        MainMenuManager::Instance()->DeletePlayerAccount();
        return 0;
    });
    // Without the check on the old flow this could hold at once, since the menu was already ready
    // before the deletion.
    ASSERT_TRUE(RunUntil([&] { return !oldFlow && MainMenuNetworkReady(phone); }, 15));
    EXPECT_TRUE(toasts) << "services that hold no network object stay";
    const std::string after = UserId(phone);
    EXPECT_FALSE(after.empty());
    EXPECT_NE(after, before);
    In(phone, [&] {
        EXPECT_FALSE(phone.playerPrefs().HasKey("UserName"));
        EXPECT_FALSE(phone.playerPrefs().HasKey("ReloadAgain"));
        // The removal must also have been saved; a change still pending could be lost if the app
        // closed now.
        EXPECT_FALSE(phone.playerPrefs().IsDirty());
        bool toasted = false;
        for (ToastMessage* toast : phone.FindObjectsOfType<ToastMessage>())
            toasted = toasted || toast->_messageText->text() == "Account deleted successfully.";
        EXPECT_TRUE(toasted);
        return 0;
    });
    // The stored "Terms" flag was 1 before, so showing the terms again proves that it was cleared
    // too.
    EXPECT_TRUE(PanelShown(phone, MainMenuScene::TermsPanelName));
    EXPECT_FALSE(PanelShown(phone, MainMenuScene::MainPanelName));
}

}  // namespace
}  // namespace hs
