#pragma once

#include <deque>
#include <utility>

namespace hs::net {

// How far ahead of the newest state a client labels its input: the state's
// tick plus the measured round trip, plus the spread of the way down, which
// the way up is taken to share (the trip only times the fastest input to
// arrive). Both are taken over the last two seconds, so a record that took a
// slow path still reaches the host before the host runs its tick. The lead
// grows at once and shrinks only by whole ticks, so the client's ticks
// neither skip nor repeat on a jittery link.
class InputLead {
public:
    // A state message of `stateTick` applied at `now` (clock seconds) that
    // echoes our input's send time `echo` (0: none yet).
    void Observe(double now, int stateTick, double echo, int tickRate);
    // Whether a round trip was timed yet: until then the lead says nothing
    // of how late the host reads what we label.
    bool Known() const { return echo_ > 0; }
    // Ticks to add to the clock's seconds times the tick rate: the tick to
    // label input with at time t is floor(t * rate + Ticks()).
    double Ticks() const { return lead_; }

    static constexpr double WindowSeconds = 2;

private:
    // The highest (or lowest) value seen over the window, of samples that
    // come in time order.
    class WindowExtreme {
    public:
        explicit WindowExtreme(bool highest) : highest_(highest) {}
        double Add(double now, double value);

    private:
        bool highest_;
        std::deque<std::pair<double, double>> kept_;
    };

    double echo_ = 0;
    double roundTrip_ = 0;
    WindowExtreme highestLead_{true};
    WindowExtreme freshestState_{true};
    WindowExtreme stalestState_{false};
    double lead_ = 0;
    bool started_ = false;
};

}  // namespace hs::net
