/*
 * Plays the host's part at the settings panel by tapping its buttons and dragging its sliders
 * through the UI. ForRound picks the settings for a round, SetUp opens the panel and enters them,
 * and PressStart needs the panel still open from that. BoardAsShown reads the whiteboard's labels
 * in whichever World it is given. Each call enters its World's scope and finds its object anew, so
 * nothing is kept between calls.
 */
#include "app/SettingsPanelPlay.h"

#include "match/GameSettingsHandler.h"
#include "match/WhiteBoardNetwork.h"
#include "platform/core/Format.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RichText.h"

namespace hs {

namespace {

// False for a missing or disabled button, which lets callers pass a lookup result unchecked and
// use the answer to end a loop.
bool Tap(ui::Button* button) {
    if (!button || !button->IsInteractable()) return false;
    ui::VirtualPointer().Tap(*button->gameObject());
    return true;
}

// Looks only at the panel's direct children. The result is null when none is named Start, or when
// the one that is has no Button.
ui::Button* StartButton(GameSettingsHandler& panel) {
    engine::Transform* t = panel.settingsPanel->transform();
    for (int i = 0; i < t->childCount(); ++i) {
        engine::GameObject* child = t->GetChild(i)->gameObject();
        if (child->name() == "Start") return child->GetComponent<ui::Button>();
    }
    return nullptr;
}

}  // namespace

// Rounds count from 1: odd ones play Basic, even ones Infection. Seven players get one hunter,
// eight get two. Maps go round in turn, so with 3 entries rounds 1 to 4 pick 0, 1, 2, 0. Without a
// panel the entry is 0.
SettingsPanelPlay::Choice SettingsPanelPlay::ForRound(engine::World& host, int round, int players) {
    engine::WorldScope scope(host);
    Choice choice;
    choice.mode = round % 2 == 0 ? "Infection" : "Basic";
    choice.hunters = players >= 8 ? 2 : 1;
    auto* panel = host.FindObjectOfType<GameSettingsHandler>(true);
    const int entries = panel ? static_cast<int>(panel->gameMapsSettings.size()) : 1;
    choice.mapEntry = (round - 1) % entries;
    return choice;
}

bool SettingsPanelPlay::SetUp(engine::World& host, const Choice& choice, const Say& say, std::string& failure) {
    engine::WorldScope scope(host);
    auto* panel = host.FindObjectOfType<GameSettingsHandler>(true);
    if (!panel || !panel->IsPanelReady()) {
        failure = "the host's settings panel is not ready";
        return false;
    }
    // The button toggles, so it is pressed only when the panel is closed; on an open panel it
    // would close it.
    if (!panel->IsPanelOpen()) panel->ToggleSettingsPanel();
    if (!panel->IsPanelOpen()) {
        failure = "the host's settings panel did not open";
        return false;
    }
    say("opens the settings panel");
    // Steps forward until the wanted mode shows, with at most one tap per mode so that an unknown
    // name cannot loop forever.
    for (std::size_t guard = 0; guard < panel->gameModes.size(); ++guard) {
        if (panel->gameModes[static_cast<std::size_t>(panel->CurrentGameModeIndex())].modeName == choice.mode) break;
        Tap(panel->gameModeNextButton.Get());
    }
    // Stops at the wanted count or once the button no longer takes a tap. At most one of the two
    // loops has work to do.
    while (panel->CurrentNumberOfHunters() < choice.hunters && Tap(panel->numberOfHuntersNextButton.Get())) {
    }
    while (panel->CurrentNumberOfHunters() > choice.hunters && Tap(panel->numberOfHuntersPreviousButton.Get())) {
    }
    panel->hunterWaitTimeSlider->Drag(choice.hunterWaitMinutes);
    panel->searchTimeSlider->Drag(choice.searchMinutes);
    // The range is checked before indexing, and the tap comes last, so an entry out of range fails
    // without touching a button.
    if (choice.mapEntry < 0 || choice.mapEntry >= static_cast<int>(panel->gameMapsSettings.size()) ||
        !Tap(panel->gameMapsSettings[static_cast<std::size_t>(choice.mapEntry)].SelectButton.Get())) {
        failure = Format("map entry {0} could not be chosen", choice.mapEntry);
        return false;
    }
    // Hunters, times and map are read back from the panel, so the line tells what it holds, not
    // what was asked for.
    say(Format("sets mode {0}, {1} hunter(s), wait {2} min, search {3} min, map {4}", choice.mode,
               panel->CurrentNumberOfHunters(), GameSettingsHandler::FormatMinutes(panel->hunterWaitTimeSlider->value()),
               GameSettingsHandler::FormatMinutes(panel->searchTimeSlider->value()), panel->CurrentSelectedMap()));
    return true;
}

bool SettingsPanelPlay::PressStart(engine::World& host, const Say& say, std::string& failure) {
    engine::WorldScope scope(host);
    auto* panel = host.FindObjectOfType<GameSettingsHandler>(true);
    say("presses start on the settings panel");
    // The order matters: the panel is dereferenced only after the null check.
    if (!panel || !panel->IsPanelOpen() || !Tap(StartButton(*panel))) {
        failure = "the panel's start button could not be pressed";
        return false;
    }
    return true;
}

std::string SettingsPanelPlay::BoardAsShown(engine::World& world) {
    engine::WorldScope scope(world);
    auto* board = world.FindObjectOfType<WhiteBoardNetwork>(true);
    if (!board) return "(no board)";
    std::string out;
    // Missing labels are skipped, and the separator is added only once there is text, so the
    // result never starts with one.
    for (ui::Label* label : {board->boardGameModeNameText.Get(), board->boardNumberOfHuntersText.Get(),
                             board->boardHunterWaitTimeText.Get(), board->boardSearchTimeText.Get(),
                             board->boardMapText.Get()}) {
        if (!label) continue;
        if (!out.empty()) out += " | ";
        out += ui::RichText::Visible(label->text());
    }
    return out;
}

}  // namespace hs
