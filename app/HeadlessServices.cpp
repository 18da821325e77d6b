/*
 * Sets up a phone's app services in its World and tells, as lines of text, what they decided.
 * Install registers the headless back ends and settings first and then builds the game objects
 * that use them. After that the object is polled: TakeNewLines compares the services' present
 * state with the reported fields and returns what is new, pressing the consent button on the way.
 * AwaitStartup does the waiting at the start, stepping the Sim and answering consent itself; the
 * consent line it causes stays in pending_ until the next TakeNewLines.
 */
#include "app/HeadlessServices.h"

#include <chrono>
#include <thread>

#include "platform/engine/GameObject.h"
#include "platform/engine/Sim.h"
#include "platform/engine/World.h"
#include "platform/mobile/AdsMediationServiceHeadless.h"
#include "platform/mobile/NotificationServiceHeadless.h"
#include "platform/mobile/StoreReviewServiceHeadless.h"
#include "platform/ui/Button.h"
#include "services/AdsController.h"
#include "services/AdsMediation.h"
#include "services/ConsentManager.h"
#include "services/GameLink.h"
#include "services/LocalTime.h"
#include "services/NotificationManager.h"
#include "services/Show.h"
#include "services/VersionChecker.h"

namespace hs {

void HeadlessServices::Install(engine::World& world, const std::string& remoteConfigUrl) {
    engine::WorldScope scope(world);
    world_ = &world;
    if (world.application().version.empty()) world.application().version = "1.0.0";
    if (world.application().identifier.empty()) world.application().identifier = "hideseek.headless";

    mediation_ = std::make_shared<mobile::AdsMediationServiceHeadless>(world);
    mobile::AdsMediationService::Install(world, mediation_);
    notifications_ = std::make_shared<mobile::NotificationServiceHeadless>();
    mobile::NotificationService::Install(world, notifications_);
    mobile::StoreReviewService::Install(world, std::make_shared<mobile::StoreReviewServiceHeadless>());

    // Settings from the environment come first: a placeholder fills a unit only where the
    // environment left it empty, while a non-empty remoteConfigUrl replaces the environment's
    // address.
    AdsMediationSettings units = AdsMediationSettings::FromEnvironment();
    if (units.interstitialUnitID.empty()) units.interstitialUnitID = PlaceholderInterstitialUnit;
    if (units.rewardedUnitID.empty()) units.rewardedUnitID = PlaceholderRewardedUnit;
    AdsMediation::Configure(units);
    RemoteConfigSettings config = RemoteConfigSettings::FromEnvironment();
    if (!remoteConfigUrl.empty()) config.ServerLink = remoteConfigUrl;
    Show::Configure(config);

    show_ = world.CreateGameObject("Show")->AddComponent<Show>();

    // The consent panel with one button of each answer, hidden until asked.
    engine::GameObject* adsObject = world.CreateGameObject("AdsController");
    // The object stays inactive while it is put together, and is switched on once the consent
    // manager has its panel and both buttons and the AdsController has its consent manager.
    // Activating it earlier could start a component with a link still unset.
    adsObject->SetActive(false);
    engine::GameObject* panel = world.CreateGameObject("ConsentPanel", adsObject->transform());
    panel->SetActive(false);
    consent_ = adsObject->AddComponent<ConsentManager>();
    consent_->consentPanelAndroid = panel;
    consent_->agreeButton.push_back(world.CreateGameObject("Agree", panel->transform())->AddComponent<ui::Button>());
    consent_->disagreeButton.push_back(
        world.CreateGameObject("Disagree", panel->transform())->AddComponent<ui::Button>());
    ads_ = adsObject->AddComponent<AdsMediation>();
    adsObject->AddComponent<AdsController>()->consentManager = consent_.Get();
    adsObject->SetActive(true);

    world.CreateGameObject("NotificationManager")->AddComponent<NotificationManager>();
}

bool HeadlessServices::ConfigurationDecided() const {
    return show_ && (show_->Successes() > 0 || show_->Failures() > 0);
}

// Dereferences show_ without a check, so it may be called only after show_ was tested, as
// TakeNewLines does.
std::string HeadlessServices::DescribeConfiguration() const {
    const Show::Statics& v = Show::Values();
    auto onOff = [](bool on) { return on ? "on" : "off"; };
    std::string text = std::string("ads ") + onOff(v.Show_Ads) + ", promotion " + onOff(v.Show_Featured);
    if (v.Show_Featured)
        text += " (" + v.app1_name.value_or("?") + ", " + v.app2_name.value_or("?") + ", " +
                v.app3_name.value_or("?") + ")";
    // Parsed again from the raw text for the version line alone; the values above come from Show.
    // A version that cannot be compared reads as up to date.
    RemoteConfig read = RemoteConfig::Parse(show_->longStringFromFile);
    if (show_->Successes() > 0) {
        if (read.versionLineInvalid)
            text += ", the version line is not a version (the rest is not applied)";
        else if (read.latestVersion)
            text += ", latest version " + *read.latestVersion +
                    (VersionChecker::IsNewerVersion(*read.latestVersion).value_or(false) ? " (an update is offered)"
                                                                                         : " (up to date)");
        else
            text += ", the file ends before the version line";
    }
    return text + ", store link " + GameLink::Get();
}

std::vector<std::string> HeadlessServices::TakeNewLines() {
    std::vector<std::string> lines;
    if (!world_) return lines;
    engine::WorldScope scope(*world_);
    // A rise in the success count gives one line, however many fetches it covers. A failure is
    // told once, and not at all after a success.
    if (show_ && show_->Successes() > reportedSuccesses_) {
        reportedSuccesses_ = show_->Successes();
        lines.push_back("remote configuration fetched: " + DescribeConfiguration());
    } else if (show_ && show_->Failures() > 0 && !reportedFailure_ && show_->Successes() == 0) {
        reportedFailure_ = true;
        lines.push_back("remote configuration not fetched (" + show_->LastError() +
                        "): " + DescribeConfiguration() + "; retrying every 10 s");
    }
    // Runs before pending_ is emptied so the consent line goes out in this same call, ahead of the
    // ads line it may lead to.
    AnswerConsent();
    lines.insert(lines.end(), pending_.begin(), pending_.end());
    pending_.clear();
    if (ads_ && ads_->init && !reportedAds_) {
        reportedAds_ = true;
        lines.push_back(std::string("ads ready to load (personalised: ") +
                        (mediation_->HasUserConsent().value_or(false) ? "yes" : "no") + ")");
    }
    // A change of count is what triggers the line. A drop to zero is remembered silently, so
    // counts of 3, 0 and 3 on successive calls give two lines.
    if (notifications_ && notifications_->Pending().size() != reportedReminders_) {
        reportedReminders_ = notifications_->Pending().size();
        if (reportedReminders_ > 0)
            lines.push_back(std::to_string(reportedReminders_) + " reminders planned, the first for " +
                            LocalTime::Format(notifications_->Pending().front().Notification.FireTime));
    }
    return lines;
}

void HeadlessServices::AnswerConsent() {
    if (!world_ || reportedConsent_) return;
    engine::WorldScope scope(*world_);
    if (!consent_ || !consent_->consentPanel || !consent_->consentPanel->activeSelf()) return;
    // Set before the click, so the answer is given once even if the click leads back here.
    reportedConsent_ = true;
    pending_.push_back("privacy consent asked; the player agrees");
    consent_->agreeButton.front()->onClick.Invoke();
}

bool HeadlessServices::ConsentResolved() const { return ads_ && ads_->init; }

bool HeadlessServices::AwaitStartup(engine::testing::Sim& sim, const std::vector<HeadlessServices*>& phones,
                                          double realSeconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    auto decided = [&] {
        for (const HeadlessServices* phone : phones)
            if (!phone->ConfigurationDecided() || !phone->ConsentResolved()) return false;
        return true;
    };
    while (!decided()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // One frame of simulated time goes by per pass and at least 1 ms of real time, which
        // leaves the network fetch room to finish. With the default of 10 s that is at most about
        // 10,000 frames, or 167 simulated seconds.
        sim.Step(1.0 / 60.0);
        for (HeadlessServices* phone : phones) phone->AnswerConsent();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace hs
