#pragma once

#include <functional>
#include <string>

namespace hs {

namespace engine {
class World;
}

// What a phone's main menu shows, said when it changes: the splash screen
// and the panels open under it. On a first launch the phone answers the
// menu as a person would: it accepts the terms and confirms its name in the
// welcome panel.
class MenuStates {
public:
    using Say = std::function<void(const std::string&)>;

    // Called after each of the phone's frames, in its World.
    void Observe(engine::World& world, const Say& say);

    // The splash is gone and the main panel is open.
    static bool AtMainPanel(engine::World& world);

    // The menu's state as Observe says it ("" outside the menu).
    static std::string Describe(engine::World& world);

private:
    static void AnswerFirstLaunch(engine::World& world);

    std::string last_;
};

}  // namespace hs
