#pragma once

#include <deque>

namespace hs::net {

// Client: how many of its latest records each input message carries. The
// host echoes the send time of the newest input message it has, so each
// echo names one message that arrived and the records in it. A tick counts
// as missed when, once echoes a little past it have come back, none of the
// messages of that tick or the three after it (what four copies cover) was
// echoed. From that share the copies grow toward the most a message holds,
// so that few ticks lose every copy, and fall back to four on a clean link.
// The share does not depend on the copies in use, so the choice is steady.
// The runner labels its input a tick further ahead for each added copy, so
// that the later copies still reach the host before their tick.
class InputRedundancy {
public:
    static constexpr int BaseCopies = 4;
    static constexpr int MaxCopies = 8;

    // A message sent at `sendTime` whose newest record is for `tick`.
    void Sent(double sendTime, int tick);
    // A state message echoed `sendTime` (0: nothing yet).
    void Echoed(double sendTime);
    void Reset();

    int Copies() const { return copies_; }

private:
    struct Message {
        double sendTime;
        int tick;
        bool echoed;
    };
    void Judge();
    void Choose();

    std::deque<Message> sent_;
    int newestEchoedTick_ = 0;
    double newestEchoTime_ = 0;
    double missed_ = 0;
    int copies_ = BaseCopies;
};

}  // namespace hs::net
