/*
 * Checks the promotion of other games in the main menu: downloading pictures, filling tiles,
 * opening links, and the update popup. A local HTTP server supplies the pictures and counts
 * requests, while the static values of Show stand for a configuration already received. Those
 * values must be set before the menu is opened, because the menu reads them as it starts. Pictures
 * are kept in static storage, so a later menu can use them without another download.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "services/Apps_Images.h"
#include "services/GameLink.h"
#include "services/GameSettingsSLN.h"
#include "services/Show.h"
#include "tests/services/ServicesTestWorld.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/PngBytes.h"
#include "tests/support/RealTimeWait.h"

namespace hs {
namespace {


// Owns the picture server and fills the configuration with three apps, leaving the promotion
// switch for each test to set.
class PromotionTest : public ServicesTestWorld {
protected:
    PromotionTest() {
        // Each app has its own path, so requests can be counted per picture.
        for (int i = 1; i <= 3; ++i) server.Set("/" + std::to_string(i) + ".png", {200, hs::testing::PngBytes(8, 8)});
        Show::Statics& v = Show::Values();
        v.app1_name = "App One";
        v.app1_image_link = server.Url("/1.png");
        v.app1_id = "https://store.example/one";
        // Markup in the name shows whether a label would interpret text that comes from the
        // configuration.
        v.app2_name = "App <b>Two</b>";
        v.app2_image_link = server.Url("/2.png");
        v.app2_id = "market://details?id=two";
        v.app3_name = "App Three";
        v.app3_image_link = server.Url("/3.png");
        // A script address must be refused when its tile is pressed, while the other two links may
        // open.
        v.app3_id = "javascript:alert(1)";
    }

    // A main menu's promotion panel, its more-games button and update popup.
    struct Menu {
        // Plain pointers to two components on one object; they must not be used once that object
        // has been destroyed.
        Apps_Images* panel;
        GameSettingsSLN* settings;
    };
    Menu OpenMenu(bool showDebugLogs = true) {
        engine::GameObject* root = world.CreateGameObject("MainMenu");
        // Kept inactive until the references are set, so the components wake with their fields
        // filled.
        root->SetActive(false);
        auto* panel = root->AddComponent<Apps_Images>();
        panel->moreGamesPanel = world.CreateGameObject("MoreGamesPanel", root->transform());
        panel->moreGamesPanel->SetActive(false);
        panel->featuredGame = world.CreateGameObject("FeaturedGame", root->transform());
        // The arrays count from 0 and the apps from 1, so apps[1] is the tile of app 2.
        for (int i = 0; i < 3; ++i) {
            panel->apps[i] = world.CreateGameObject("App", root->transform())->AddComponent<ui::Image>();
            panel->appNames[i] = world.CreateGameObject("Name", root->transform())->AddComponent<ui::Label>();
        }
        panel->featured_app = world.CreateGameObject("Featured", root->transform())->AddComponent<ui::Image>();
        panel->featured_app_name = world.CreateGameObject("FeaturedName", root->transform())->AddComponent<ui::Label>();
        auto* settings = root->AddComponent<GameSettingsSLN>();
        settings->MoreGamesBtn = world.CreateGameObject("MoreGamesBtn", root->transform());
        settings->UpdatePanel = world.CreateGameObject("UpdatePanel", root->transform());
        settings->UpdatePanel->SetActive(false);
        settings->showDebugLogs = showDebugLogs;
        root->SetActive(true);
        return {panel, settings};
    }
    int Downloads() {
        return server.RequestCount("/1.png") + server.RequestCount("/2.png") + server.RequestCount("/3.png");
    }
    // The downloads use a real connection, so stepping simulated time alone would not give them
    // time to finish.
    bool WaitFor(const std::function<bool()>& done) { return hs::testing::StepUntilReal(sim, done); }

    hs::testing::LoopbackHttpServer server;
};

TEST_F(PromotionTest, WithThePromotionOffNothingShowsAndNothingIsDownloaded) {
    Menu menu = OpenMenu();
    // Gives an unwanted download time to start before the requests are counted.
    StepSeconds(0.5);
    EXPECT_FALSE(menu.panel->featuredGame->activeSelf());
    EXPECT_FALSE(menu.settings->MoreGamesBtn->activeSelf());
    EXPECT_EQ(Downloads(), 0);
}

TEST_F(PromotionTest, PicturesAreDownloadedOnceAndTheTilesFilled) {
    Show::Values().Show_Featured = true;
    Menu menu = OpenMenu();
    // FeaturedSprite is static and takes the app number, 1 to 3. It reports a picture that has
    // been kept, which can happen before the tiles show it.
    ASSERT_TRUE(WaitFor([] {
        return Apps_Images::FeaturedSprite(1) && Apps_Images::FeaturedSprite(2) && Apps_Images::FeaturedSprite(3);
    }));
    // One more frame lets the panel put the last picture on its tile.
    StepFrames(1);
    EXPECT_EQ(Downloads(), 3);
    // A sprite is identified by the address it was loaded from, so this also shows that the
    // picture belongs to the right app.
    EXPECT_EQ(menu.panel->apps[1]->sprite(), server.Url("/2.png"));
    EXPECT_EQ(menu.panel->featured_app->sprite(), server.Url("/1.png"));
    EXPECT_EQ(Apps_Images::FeaturedSprite(2)->picture->width, 8);
    EXPECT_EQ(menu.panel->appNames[1]->text(), "App <b>Two</b>");
    EXPECT_FALSE(menu.panel->appNames[1]->richText()) << "configuration text is shown as it is";
    EXPECT_EQ(menu.panel->featured_app_name->text(), "App One");
    EXPECT_EQ(menu.panel->appDefaultIds[0], "https://store.example/one");
    EXPECT_TRUE(menu.panel->featuredGame->activeSelf());
    EXPECT_TRUE(menu.settings->MoreGamesBtn->activeSelf());

    // Only https pages and the store's scheme are opened.
    menu.panel->ClickApp(1);
    menu.panel->ClickApp(2);
    menu.panel->ClickApp(3);
    // Three presses and two opened pages: the script address of app 3 was dropped.
    EXPECT_EQ(world.application().openedUrls,
              (std::vector<std::string>{"https://store.example/one", "market://details?id=two"}));

    // The next main menu shows the kept pictures at once.
    engine::DestroyImmediate(menu.panel->gameObject());
    Menu again = OpenMenu();
    StepFrames(1);  // its start
    EXPECT_EQ(again.panel->apps[2]->sprite(), server.Url("/3.png"));
    EXPECT_EQ(again.panel->appNames[0]->text(), "App One");
    StepSeconds(0.5);
    // Still three after the second menu, so no picture was requested again.
    EXPECT_EQ(Downloads(), 3);
}

TEST_F(PromotionTest, AFailedDownloadLeavesTheTileEmptyAndItsPressDoesNothing) {
    Show::Values().Show_Featured = true;
    // Two different failures: the server answers 404 for app 2, and the address of app 3 is not a
    // web address at all. App 1 stays intact to show that one failure does not stop the others.
    server.Set("/2.png", {404, "gone"});
    Show::Values().app3_image_link = "ftp://img.example/3.png";
    Menu menu = OpenMenu();
    ASSERT_TRUE(WaitFor([&] {
        // Waits for both error messages as well as the good picture, because the downloads may end
        // in any order.
        return Apps_Images::FeaturedSprite(1) != nullptr && capture.Count(LogLevel::Error, "not loaded") == 2;
    }));
    EXPECT_EQ(menu.panel->apps[1]->sprite(), "");
    // The link is filled in together with the picture. A failed tile keeps an empty id, so
    // pressing it has nothing to open.
    EXPECT_EQ(menu.panel->appDefaultIds[1], "");
    menu.panel->ClickApp(2);
    EXPECT_TRUE(world.application().openedUrls.empty());
}

TEST_F(PromotionTest, TheUpdatePopupOpensTheStorePage) {
    Menu menu = OpenMenu();
    // An older link, which the configuration below must replace: the page opened at the end is
    // game-new.
    GameLink::Set("https://store.example/game");
    Show* show = Spawn<Show>("Show");
    // The lines are the ads switch, the promotion switch, nine app lines, the latest version and
    // the store link. Version 9.0 is newer than the running one, so the popup opens.
    show->Apply("true\nfalse\n-\n-\n-\n-\n-\n-\n-\n-\n-\n9.0\nhttps://store.example/game-new\n");
    EXPECT_TRUE(menu.settings->UpdatePanel->activeSelf());
    menu.settings->OnClick_Update();
    menu.settings->OnClick_Later();
    EXPECT_FALSE(menu.settings->UpdatePanel->activeSelf());
    // A single entry shows that Later closes the popup without opening a page.
    EXPECT_EQ(world.application().openedUrls, (std::vector<std::string>{"https://store.example/game-new"}));
}

TEST_F(PromotionTest, TheLatestMenuReceivesTheConfigurationAndSetsTheLoggingSwitch) {
    Menu first = OpenMenu();
    Menu second = OpenMenu(false);
    // Opening the second menu applied its own setting and switched off what the first had switched
    // on.
    EXPECT_FALSE(world.logger().enabled);
    capture.Clear();
    Log::Info("not written");
    EXPECT_FALSE(capture.Contains("not written"));
    world.logger().enabled = true;

    Show* show = Spawn<Show>("Show");
    show->Apply("true\nfalse\n-\n-\n-\n-\n-\n-\n-\n-\n-\n9.0\nhttps://s/x\n");
    // Both menus are alive, but the one opened last has taken over as receiver.
    EXPECT_FALSE(first.settings->UpdatePanel->activeSelf());
    EXPECT_TRUE(second.settings->UpdatePanel->activeSelf());
    second.settings->OnClick_Later();
    engine::DestroyImmediate(second.settings->gameObject());
    show->Apply("true\nfalse\n-\n-\n-\n-\n-\n-\n-\n-\n-\n9.0\nhttps://s/x\n");  // nobody live to call
    // Destroying the receiver does not hand its role back to the first menu, and applying a
    // configuration without a receiver does no harm.
    EXPECT_FALSE(first.settings->UpdatePanel->activeSelf());
}

TEST_F(PromotionTest, TheMoreGamesPanelOpensAndCloses) {
    Menu menu = OpenMenu();
    // The query is static and takes no menu, so other code can ask without holding a panel.
    EXPECT_FALSE(Apps_Images::MoreGamesPanelIsOpen());
    menu.panel->OpenMoreGames();
    EXPECT_TRUE(Apps_Images::MoreGamesPanelIsOpen());
    menu.panel->CloseMoreGames();
    EXPECT_FALSE(Apps_Images::MoreGamesPanelIsOpen());
}

}  // namespace
}  // namespace hs
