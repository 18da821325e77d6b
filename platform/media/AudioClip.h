#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace hs::engine {
class World;
}

namespace hs::media {

// A sound asset. Only what playback needs headless: a name and how long it
// lasts. Clips are shared assets, not scene objects: hold them by pointer.
class AudioClip {
public:
    // A negative or non-finite length is taken as 0.
    AudioClip(std::string name, float lengthSeconds);

    const std::string& name() const { return name_; }
    float length() const { return length_; }

private:
    std::string name_;
    float length_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

// The clips of one World by name, as the game's scenes and templates name
// them. Adding a name again replaces that clip for later lookups.
class AudioClipTable {
public:
    static AudioClipTable& Of(engine::World& world);

    AudioClipPtr Add(std::string name, float lengthSeconds);
    // nullptr when there is none.
    AudioClipPtr Find(std::string_view name) const;
    int count() const { return static_cast<int>(clips_.size()); }

private:
    std::map<std::string, AudioClipPtr, std::less<>> clips_;
};

}  // namespace hs::media
