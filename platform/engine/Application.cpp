/*
 * Gives game code static access to the current World's application record. Info() looks that World
 * up on each call and nothing is cached, so answers follow a change of World. Focus and quitting
 * go to the World itself.
 */
#include "platform/engine/Application.h"

#include "platform/engine/World.h"

namespace hs::engine {

namespace {
ApplicationInfo& Info() { return World::Current().application(); }
}  // namespace

// The reference points into the World's record, so copy the string to keep it longer.
const std::string& Application::productName() { return Info().productName; }
const std::string& Application::version() { return Info().version; }
const std::string& Application::identifier() { return Info().identifier; }
const std::string& Application::platform() { return Info().platform; }
bool Application::isMobilePlatform() { return Info().isMobilePlatform; }
bool Application::isDevelopmentBuild() { return Info().isDevelopmentBuild; }
int Application::targetFrameRate() { return Info().targetFrameRate; }
void Application::SetTargetFrameRate(int framesPerSecond) { Info().targetFrameRate = framesPerSecond; }
bool Application::isFocused() { return World::Current().isFocused(); }
void Application::OpenURL(std::string url) { Info().openedUrls.push_back(std::move(url)); }
void Application::Quit() { World::Current().Quit(); }

}  // namespace hs::engine
