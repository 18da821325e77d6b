#pragma once

#include <string>
#include <vector>

namespace hs::engine {

// What the app says about itself, and what the game asked of the device.
// Each World keeps one (World::application()); the app fills it at start.
struct ApplicationInfo {
    std::string productName;
    std::string version;
    std::string identifier;          // the store's bundle id
    std::string platform = "Headless";
    bool isMobilePlatform = false;
#ifdef HS_DEVELOPMENT_BUILD
    bool isDevelopmentBuild = true;
#else
    bool isDevelopmentBuild = false;
#endif
    int targetFrameRate = -1;        // -1: the platform's default
    // The device's time zone as an offset from UTC (local = UTC + offset).
    int utcOffsetMinutes = 0;
    std::vector<std::string> openedUrls;  // headless: recorded, not opened
};

// The current World's application, for game code.
class Application {
public:
    static const std::string& productName();
    static const std::string& version();
    static const std::string& identifier();
    static const std::string& platform();
    static bool isMobilePlatform();
    static bool isDevelopmentBuild();
    static int targetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);
    static bool isFocused();
    static void OpenURL(std::string url);
    // Runs OnApplicationQuit and ends the World's frames (World::Quit).
    static void Quit();
};

}  // namespace hs::engine
