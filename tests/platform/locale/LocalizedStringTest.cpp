/*
 * Checks strings that resolve again by themselves when the selected locale changes, first as a
 * plain LocalizedString and then inside the LocalizeStringEvent component. A string built from a
 * table and key binds to the current World's service, listens to its locale event and passes each
 * new text to its own listeners. The component does the same for its OnUpdateString listeners, but
 * only while it is enabled. Either side may be destroyed first, so each has to let go of the
 * other.
 */
#include "platform/locale/LocalizedString.h"

#include "LocaleFixture.h"
#include "platform/locale/LocalizeStringEvent.h"

namespace hs::locale {
namespace {

using LocalizedStringTest = LocaleFixture;

TEST_F(LocalizedStringTest, FollowsTheSelectedLocaleWithItsOwnCopyOfTheArguments) {
    settings.SetSelectedLocale(en);
    LocalizedString live("T", "Hello");
    {
        std::string name = "Sara";
        live.SetArguments(MakeArguments(name));
    }  // the argument outlives the caller's string
    std::vector<std::string> seen;
    live.StringChanged().AddListener([&](const std::string& text) { seen.push_back(text); });
    // Adding a listener sends nothing by itself; this refresh produces the first text, and the
    // locale change after it the second.
    live.RefreshString();
    settings.SetSelectedLocale(arSa);
    EXPECT_EQ(seen, (std::vector<std::string>{"Hello, Sara!", "مرحباً، Sara!"}));
    EXPECT_EQ(live.GetLocalizedString(), "مرحباً، Sara!");
}

// The destructor has to take the string off the service's event, or the next locale change would
// call into a destroyed object. The listener count shows that nothing stays registered.
TEST_F(LocalizedStringTest, StopsFollowingWhenGone) {
    int calls = 0;
    {
        LocalizedString live("T", "Hello");
        live.StringChanged().AddListener([&](const std::string&) { ++calls; });
    }
    settings.SetSelectedLocale(arSa);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(settings.SelectedLocaleChanged.GetRuntimeListenerCount(), 0);
}

// A default-constructed string has no service, and setting a reference does not give it one. The
// second string is bound but has an empty key. Both resolve to empty text.
TEST_F(LocalizedStringTest, UnboundOrEmptyResolvesToNothing) {
    LocalizedString unbound;
    unbound.SetReference("T", "Hello");
    EXPECT_FALSE(unbound.IsBound());
    EXPECT_EQ(unbound.GetLocalizedString(), "");
    LocalizedString empty("T", "");
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.GetLocalizedString(), "");
}

// The service goes first here. The string must then count as unbound, so that its own destruction
// does not try to unsubscribe from a service that no longer exists.
TEST_F(LocalizedStringTest, OutlivingItsServiceIsSafe) {
    auto live = std::make_unique<LocalizedString>();
    {
        auto service = std::make_unique<LocalizationSettings>();
        live->Bind(*service);
    }
    EXPECT_FALSE(live->IsBound());
    live.reset();
}

class LocalizeStringEventTest : public LocaleFixture {
protected:
    LocalizeStringEvent* MakeEvent(std::vector<std::string>& log) {
        auto* go = world.CreateGameObject("Label");
        // The object is made inactive before the component is added, so enabling, which refreshes
        // at once, waits until the reference, arguments and listeners are in place.
        go->SetActive(false);
        auto* event = go->AddComponent<LocalizeStringEvent>();
        event->StringReference().SetReference("T", "Hello");
        event->StringReference().SetArguments(MakeArguments("Omar"));
        // The scene's binding of the label, then a listener added by code.
        event->OnUpdateString.AddPersistentListener([&log](const std::string& t) { log.push_back("label:" + t); });
        event->OnUpdateString.AddListener([&log](const std::string& t) { log.push_back("code:" + t); });
        return event;
    }
};

TEST_F(LocalizeStringEventTest, TheLabelBindingRunsBeforeListenersAddedByCode) {
    settings.SetSelectedLocale(en);
    std::vector<std::string> log;
    auto* event = MakeEvent(log);
    event->gameObject()->SetActive(true);  // enabling refreshes at once
    EXPECT_EQ(log, (std::vector<std::string>{"label:Hello, Omar!", "code:Hello, Omar!"}));
}

TEST_F(LocalizeStringEventTest, UpdatesOnLocaleChangeOnlyWhileEnabled) {
    settings.SetSelectedLocale(en);
    std::vector<std::string> log;
    auto* event = MakeEvent(log);
    event->gameObject()->SetActive(true);
    // Enabling has already logged the English text; clearing it leaves only what the locale change
    // produces.
    log.clear();
    settings.SetSelectedLocale(arSa);
    EXPECT_EQ(log, (std::vector<std::string>{"label:مرحباً، Omar!", "code:مرحباً، Omar!"}));
    log.clear();
    event->SetEnabled(false);
    settings.SetSelectedLocale(en);
    EXPECT_TRUE(log.empty());
    // The change to English went by while the component was disabled, so enabling has to resolve
    // again or the label would keep the Arabic text.
    event->SetEnabled(true);
    EXPECT_EQ(log.front(), "label:Hello, Omar!");
}

TEST_F(LocalizeStringEventTest, SetEntryRefreshesWhileEnabled) {
    settings.SetSelectedLocale(en);
    std::vector<std::string> log;
    auto* event = MakeEvent(log);
    event->gameObject()->SetActive(true);
    log.clear();
    event->SetEntry("T", "OnlyEnglish");
    EXPECT_EQ(log, (std::vector<std::string>{"label:Only in English", "code:Only in English"}));
}

}  // namespace
}  // namespace hs::locale
