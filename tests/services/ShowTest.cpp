/*
 * Checks how Show turns a remote text file into switches, app entries, an update link and receiver
 * calls, and how it fetches that file. Parsing tests hand text straight to Apply, while fetch
 * tests mostly serve it from a loopback server and let real time pass between frames, since
 * sockets do not follow the Sim's clock. Show's values are static and not tied to one Show object,
 * so the tests that loop over cases reset them before each case.
 */
#include "services/Show.h"

#include <gtest/gtest.h>

#include "services/GameLink.h"
#include "tests/services/ServicesTestWorld.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/RealTimeWait.h"

namespace hs {
namespace {

// Counts the two kinds of call separately, so a test can tell a state change from an update offer.
class CountingReceiver : public ServerStateReceiver {
public:
    int applied = 0;
    int popups = 0;
    void ApplyServerState() override { ++applied; }
    void ShowUpdatePopup() override { ++popups; }
};

class CountingPanel : public CachedServerStateReceiver {
public:
    int applied = 0;
    void ApplyCachedServerState() override { ++applied; }
};

// Line order is the ads switch, the promotion switch, three lines for each of three apps, the
// version and the update link. The # line must be skipped without shifting the rest. Version
// 1.4.10 is newer than the phone's 1.4.2 only when the parts are compared as numbers, because as
// text it would sort first.
const char* kFull =
    "true\r\n"
    "true\r\n"
    "# the promoted apps\r\n"
    "App One\r\nhttps://img/1.png\r\nmarket://details?id=one\r\n"
    "App Two\r\nhttps://img/2.png\r\nmarket://details?id=two\r\n"
    "App Three\r\nhttps://img/3.png\r\nmarket://details?id=three\r\n"
    "1.4.10\r\n"
    "https://store.example/game\r\n";

class ShowTest : public ServicesTestWorld {
protected:
    // A Show that fetches from `link`, with a main-menu receiver and a panel.
    Show* Start(std::string link) {
        receiver = Spawn<CountingReceiver>("Menu");
        Show::RegisterReceiver(receiver);
        panel = Spawn<CountingPanel>("Panel");
        engine::GameObject* go = world.CreateGameObject("Show");
        // The object stays inactive until server_link is set, because Show's start-up can run as
        // soon as it is added to an active object and would then find no link.
        go->SetActive(false);
        Show* show = go->AddComponent<Show>();
        show->server_link = std::move(link);
        go->SetActive(true);
        return show;
    }
    bool WaitFor(const std::function<bool()>& done) { return hs::testing::StepUntilReal(sim, done); }

    // Not owned, since the World holds the components. Each Start points both at newly spawned
    // ones.
    CountingReceiver* receiver = nullptr;
    CountingPanel* panel = nullptr;
    hs::testing::LoopbackHttpServer server;
};

TEST_F(ShowTest, AFullFileSwitchesEverythingAndOffersTheUpdate) {
    server.Set("/config", {200, kFull});
    Show* show = Start(server.Url("/config"));
    ASSERT_TRUE(WaitFor([&] { return show->Successes() == 1; }));
    const Show::Statics& v = Show::Values();
    EXPECT_TRUE(v.Show_Ads);
    EXPECT_TRUE(v.Show_Featured);
    EXPECT_EQ(v.app1_name, "App One");
    EXPECT_EQ(v.app2_image_link, "https://img/2.png");
    EXPECT_EQ(v.app3_id, "market://details?id=three");
    EXPECT_EQ(v.GameUpdate_Link, "https://store.example/game");
    EXPECT_EQ(GameLink::Get(), "https://store.example/game");
    EXPECT_EQ(receiver->applied, 2) << "once for the apps, once after the panel";
    EXPECT_EQ(panel->applied, 1);
    EXPECT_EQ(receiver->popups, 1);
    EXPECT_EQ(show->longStringFromFile, kFull);
    EXPECT_TRUE(capture.Contains("A newer version exists!"));

    // Thirty seconds would cover several of the ten-second retries that follow a failure.
    StepSeconds(30);
    EXPECT_EQ(server.RequestCount("/config"), 1) << "nothing is fetched again after a success";
}

TEST_F(ShowTest, AppliedStepsStopWhereTheFileStops) {
    struct Case {
        std::string name;
        std::string body;
        bool ads;
        bool featured;
        int applied;
        int popups;
        bool linkApplied;
    };
    const std::string placeholders = "-\n-\n-\n-\n-\n-\n-\n-\n-\n";
    // Each body ends or breaks at a different point, and what comes before that point still
    // counts. Five lines set both switches but leave the apps incomplete, so no receiver is
    // called. Version 1.x stops the file before its link is applied. Version 1.4.1 is valid but
    // older than 1.4.2, so the link is applied without a popup.
    const std::vector<Case> cases = {
        {"one line", "false\n", false, false, 0, 0, false},
        {"promotion off, up to the version", "false\nfalse\n" + placeholders + "1.4.2\n", false, false, 1, 0, false},
        {"promotion on, five lines", "true\ntrue\nA\nB\nC\n", true, true, 0, 0, false},
        {"version line broken", "true\nfalse\n" + placeholders + "1.x\nhttps://store/x\n", true, false, 1, 0, false},
        {"older remote version", "true\nfalse\n" + placeholders + "1.4.1\nhttps://store/x\n", true, false, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Show::Values() = {};
        // Starts as the opposite of the expected value, so the check passes only if Apply wrote
        // it.
        Show::Values().Show_Ads = !c.ads;
        GameLink::Set("market://details?id=before");
        receiver = Spawn<CountingReceiver>("Menu");
        Show::RegisterReceiver(receiver);
        Show* show = Spawn<Show>("Show");
        show->Apply(c.body);
        EXPECT_EQ(Show::Values().Show_Ads, c.ads);
        EXPECT_EQ(Show::Values().Show_Featured, c.featured);
        EXPECT_EQ(receiver->applied, c.applied);
        EXPECT_EQ(receiver->popups, c.popups);
        EXPECT_EQ(GameLink::Get() != "market://details?id=before", c.linkApplied);
        // A Show left alive would make the next case's Show the second one, which destroys itself.
        engine::DestroyImmediate(show->gameObject());
        engine::DestroyImmediate(receiver->gameObject());
    }
}

TEST_F(ShowTest, PromotionOffKeepsTheAppsOfBefore) {
    Show* show = Spawn<Show>("Show");
    show->Apply(kFull);
    // The X lines fill the nine app places so that the version stays in position, and none of them
    // may replace a name from the first file.
    show->Apply("true\nfalse\nX\nX\nX\nX\nX\nX\nX\nX\nX\n1.0\nhttps://s/x\n");
    EXPECT_FALSE(Show::Values().Show_Featured);
    EXPECT_EQ(Show::Values().app1_name, "App One");
}

TEST_F(ShowTest, AFailingFetchTurnsAdsOnPromotionOffAndRetriesEveryTenSeconds) {
    server.Set("/config", {500, "down"});
    GameLink::Set("market://details?id=built-in");
    // Both switches start opposite to what a failure sets, so the checks below see real writes.
    Show::Values().Show_Ads = false;
    Show::Values().Show_Featured = true;
    Show* show = Start(server.Url("/config"));
    ASSERT_TRUE(WaitFor([&] { return show->Failures() == 1; }));
    EXPECT_TRUE(Show::Values().Show_Ads);
    EXPECT_FALSE(Show::Values().Show_Featured);
    // After a failure the update link comes from GameLink, not from the file.
    EXPECT_EQ(Show::Values().GameUpdate_Link, "market://details?id=built-in");
    EXPECT_TRUE(capture.Contains("Error .. HTTP/1.1 500"));

    StepSeconds(9.5);
    EXPECT_EQ(server.RequestCount("/config"), 1) << "no retry before 10 s of game time";
    // The route is swapped before the retry is due, so the second request already gets the good
    // file. WaitFor steps through the remaining half second.
    server.Set("/config", {200, kFull});
    ASSERT_TRUE(WaitFor([&] { return show->Successes() == 1; }));
    EXPECT_EQ(server.RequestCount("/config"), 2);
    EXPECT_TRUE(Show::Values().Show_Featured);
}

TEST_F(ShowTest, FetchesThatCannotSucceedCountAsFailures) {
    struct Case {
        std::string name;
        std::string link;
    };
    // The fourth field makes the server read the request and close without answering.
    server.Set("/drop", {200, "", 0, true});
    // That is 102,400 bytes, which must be refused although the status is 200.
    server.Set("/huge", {200, std::string(100 * 1024, 'x')});
    // The loopback addresses are plain http as well and work in other tests, so the case that is
    // not https depends on its host being a different one.
    const std::vector<Case> cases = {
        {"no address set", ""},
        {"connection dropped", server.Url("/drop")},
        {"body too large", server.Url("/huge")},
        {"not https", "http://config.example/config.php"},
        {"nobody listening", "http://127.0.0.1:1/config"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Show::Values() = {};
        Show::Values().Show_Ads = false;
        Show* show = Start(c.link);
        ASSERT_TRUE(WaitFor([&] { return show->Failures() == 1; }));
        EXPECT_TRUE(Show::Values().Show_Ads);
        // Removed so that the next case's Show is again the first and does fetch.
        engine::DestroyImmediate(show->gameObject());
    }
}

TEST_F(ShowTest, ASecondShowDestroysItselfAndFetchesNothing) {
    server.Set("/config", {200, kFull});
    Show* first = Start(server.Url("/config"));
    engine::GameObject* second = world.CreateGameObject("Show 2");
    engine::GameObject* child = world.CreateGameObject("Child", second->transform());
    // The link is a working one, so a fetch by the second Show would raise the request count to 2.
    // The child is checked before a frame is stepped, so it must be moved while the component is
    // being added.
    second->AddComponent<Show>()->server_link = server.Url("/config");
    EXPECT_EQ(child->transform()->parent(), nullptr) << "children move to the scene root first";
    ASSERT_TRUE(WaitFor([&] { return first->Successes() == 1; }));
    StepFrames(2);
    EXPECT_EQ(Show::Instance(), first);
    EXPECT_EQ(server.RequestCount("/config"), 1);
    EXPECT_TRUE(world.FindGameObjectsByName("Show 2").empty());
}

TEST_F(ShowTest, ADestroyedReceiverIsNotCalled) {
    receiver = Spawn<CountingReceiver>("Menu");
    Show::RegisterReceiver(receiver);
    // The registration is left in place, so Show has been given a receiver that is gone by the
    // time the full file would call it.
    engine::DestroyImmediate(receiver->gameObject());
    Show* show = Spawn<Show>("Show");
    show->Apply(kFull);  // must not touch the destroyed receiver
    EXPECT_TRUE(Show::Values().Show_Featured);
}

}  // namespace
}  // namespace hs
