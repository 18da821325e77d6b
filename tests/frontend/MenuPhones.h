/*
 * Drives the main menu the way players do, by taps and typed text on simulated phones that share
 * one GameRoomOnSim. Time advances in that room, through Run, RunUntil or StepFrames, while work
 * on a single phone goes through In, which runs a callable with that phone's world current. A test
 * adds phones, brings them to the main panel or opens a panel directly, presses controls, then
 * lets the room run until the outcome shows. Ads and toasts are read back per phone from its Phone
 * record.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/GameText.h"
#include "foundation/ToastMessage.h"
#include "frontend/CreateRoomPanelHandler.h"
#include "frontend/JoinRoomPanelHandler.h"
#include "frontend/MainMenuManager.h"
#include "frontend/SplashScreenHandler.h"
#include "frontend/UserNameManager.h"
#include "platform/ui/FindChild.h"
#include "platform/engine/GameObject.h"
#include "platform/mobile/AdsMediationServiceHeadless.h"
#include "platform/mobile/HapticServiceHeadless.h"
#include "platform/ui/PointerEvents.h"
#include "services/AdsController.h"
#include "services/AdsMediation.h"
#include "services/Show.h"
#include "tests/support/GameRoomOnSim.h"
#include "tests/support/PhoneAdServices.h"
#include "tests/support/ToastWatch.h"

namespace hs::test {

// Phones in the main menu of the game's own scenes, their network ready,
// each with headless ads (a rewarded ad grants its reward after a second)
// and the menu's room panels at hand.
class MenuPhones : public ::testing::Test {
protected:
    struct Phone {
        // Points at a world obtained from the room, so a Phone is usable only while the room
        // lives.
        engine::World* world = nullptr;
        // Stays null on a phone added without ads, and Shows then answers 0.
        std::shared_ptr<mobile::AdsMediationServiceHeadless> mediation;
        testsupport::ToastWatch toastWatch;
        // Grows when Toasts is called: the watch hands over the new toasts and their texts are
        // kept here.
        std::vector<std::string> toasts;
    };

    // The record sits behind a unique_ptr, so the returned reference stays valid when later phones
    // make the vector grow. A failed sign-in is recorded as a test failure but does not stop the
    // set-up.
    Phone& AddPhone(const std::string& name, bool withAds = true) {
        auto phone = std::make_unique<Phone>();
        phone->world = &room.AddPhone(name);
        EXPECT_TRUE(room.SignIn(*phone->world)) << name << " signs in";
        if (withAds) InstallAds(*phone);
        phones.push_back(std::move(phone));
        return *phones.back();
    }

    // The services are installed with the phone's world current. The wait runs the whole room, so
    // a phone added late costs the earlier ones 1.5 s too.
    void InstallAds(Phone& phone) {
        engine::World& world = *phone.world;
        engine::WorldScope scope(world);
        phone.mediation = testing::PhoneAdServices::Install(world).ads;
        Run(1.5);  // initialised, both ads loaded
    }

    void Run(double seconds) { room.Run(seconds); }

    // The plain auto return type drops references, so a callable that returns one hands its caller
    // a copy.
    template <class F>
    auto In(Phone& phone, F&& f) {
        return room.In(*phone.world, std::forward<F>(f));
    }

    // The true argument also finds a panel that is still hidden, which it is until the menu opens
    // it.
    CreateRoomPanelHandler* CreatePanel(Phone& phone) {
        return In(phone, [&] { return phone.world->FindObjectOfType<CreateRoomPanelHandler>(true); });
    }
    JoinRoomPanelHandler* ListPanel(Phone& phone) {
        return In(phone, [&] { return phone.world->FindObjectOfType<JoinRoomPanelHandler>(true); });
    }
    // The menu opens a panel by showing its root.
    template <class Panel>
    Panel* Open(Phone& phone, Panel* panel) {
        In(phone, [&] { panel->gameObject()->SetActive(true); });
        room.sim.StepFrames(1, testing::GameRoomOnSim::Frame);  // its Start
        return panel;
    }

    // A first launch's way to the main panel: the splash goes, the player
    // agrees to the terms and types a name on the welcome panel.
    bool ToMainPanel(Phone& phone, const std::string& name) {
        // Answers false when the splash is still up after 25 s, or when the main panel is not
        // active at the end.
        auto button = [](engine::GameObject* panel, const char* buttonName) {
            return ui::FindChildByName(*panel->transform(), buttonName)->gameObject();
        };
        if (!room.RunUntil([&] {
                return In(phone, [&] {
                    auto* splash = phone.world->FindObjectOfType<SplashScreenHandler>(true);
                    return splash && !splash->gameObject()->activeInHierarchy();
                });
            }, 25))
            return false;
        In(phone, [&] {
            MainMenuManager* menu = MainMenuManager::Instance();
            // The terms come before the welcome check, because agreeing can be what brings the
            // welcome panel up. A panel that is not showing is skipped.
            if (menu->m_TermsPanel->activeSelf()) Tap(button(menu->m_TermsPanel.Get(), "Btn_Agree"));
            UserNameManager* names = menu->m_UserNameManager.Get();
            if (names->welcomePanel->activeSelf()) {
                Type(names->welcomeInputField.Get(), name);
                Tap(button(names->welcomePanel.Get(), "Btn_Go"));
            }
        });
        return In(phone, [&] { return MainMenuManager::Instance()->m_MainPanel->activeSelf(); });
    }
    // The main panel's button named so; the panel it opens gets its first frame.
    void TapMainPanel(Phone& phone, const char* buttonName) {
        In(phone, [&] {
            Tap(ui::FindChildByName(*MainMenuManager::Instance()->m_MainPanel->transform(), buttonName)->gameObject());
        });
        room.sim.StepFrames(1, testing::GameRoomOnSim::Frame);
    }

    // The assertion leaves only Tap itself: a null target fails the test, yet the caller carries
    // on.
    static void Tap(engine::GameObject* target) {
        ASSERT_NE(target, nullptr);
        ui::VirtualPointer().Tap(*target);
    }
    // Clearing first makes the text replace what the field held. The field is activated before
    // typing and deactivated after it, so the edit has a beginning and an end.
    static void Type(ui::InputField* input, const std::string& text) {
        input->SetText("");
        input->ActivateInputField();
        input->Type(text);
        input->DeactivateInputField();
    }
    void Press(Phone& phone, engine::GameObject* button) {
        In(phone, [&] { Tap(button); });
    }

    // Every toast the phone has shown so far, in order.
    const std::vector<std::string>& Toasts(Phone& phone) {
        // Reading the toasts also collects them. The result refers to the phone's own list, which
        // a later call can extend.
        In(phone, [&] {
            for (ToastMessage* toast : phone.toastWatch.NewOn(*phone.world))
                phone.toasts.push_back(testsupport::ToastWatch::TextOf(*toast));
        });
        return phone.toasts;
    }
    std::string LastToast(Phone& phone) {
        const auto& all = Toasts(phone);
        return all.empty() ? std::string() : all.back();
    }
    std::string Text(Phone& phone, std::string_view key) {
        return In(phone, [&] { return GameText::Get(key); });
    }
    // Counts calls by their recorded text: the placement "INTER" looks for "Show(INTER)".
    int Shows(Phone& phone, const char* placement) {
        return phone.mediation ? phone.mediation->CountOf(std::string("Show(") + placement + ")") : 0;
    }
    // Leaves the room for a fresh main menu, its network ready again.
    bool BackToMenu(Phone& phone) {
        // Two waits of up to 20 s follow one another. The finished task alone is not enough: the
        // scene must be MainMenu and a runner must be in the session lobby before menu steps can
        // go on.
        tasks::Task<void> back = In(phone, [&] { return Flow(phone).ReturnToMainMenuWithLoading(0); });
        return room.RunUntil([&] { return back.IsCompleted(); }, 20) && room.RunUntil([&] {
            return In(phone, [&] {
                net::NetworkRunner* runner = Flow(phone).Runner();
                return phone.world->GetActiveScene().name() == "MainMenu" && runner && runner->IsInSessionLobby();
            });
        }, 20);
    }
    FusionRoomFlow& Flow(Phone& phone) { return room.Flow(*phone.world); }
    // Having no runner counts as not being in a room.
    bool InRoom(Phone& phone) {
        return In(phone, [&] {
            net::NetworkRunner* runner = Flow(phone).Runner();
            return runner && runner->IsInSession();
        });
    }

    // Declared before the phones so that it is destroyed after them, as their records point into
    // it.
    testing::GameRoomOnSim room;
    std::vector<std::unique_ptr<Phone>> phones;
};

}  // namespace hs::test
