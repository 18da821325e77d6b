/*
 * Stands between runners and the local cloud so that calls can be delayed without changing their
 * order. A HeldTransport passes opens, sends and closes to Ask, which queues them during isolated
 * frames and otherwise empties the queue before running the new call. Transport and queued calls
 * share a Link, whose cloudSide appears once the open has run; receiving reads cloudSide directly
 * and is not queued.
 */
#include "platform/net/HeldTraffic.h"

#include <utility>

namespace hs::net::testing {

struct HeldTraffic::Link {
    std::unique_ptr<Transport> cloudSide;  // null until the open is handed over
    // Set as soon as the runner closes, even if the cloud hears of it later, so further sends are
    // ignored and a second Close asks nothing.
    bool closed = false;
};

namespace {

class HeldTransport final : public Transport {
public:
    HeldTransport(std::shared_ptr<HeldTraffic> traffic, std::shared_ptr<HeldTraffic::Link> link)
        : traffic_(std::move(traffic)), link_(std::move(link)) {}
    // The close may only be queued here; the queued call shares the Link, which keeps cloudSide
    // alive until it runs.
    ~HeldTransport() override { Close(); }

    void Send(Channel channel, Bytes bytes) override {
        if (link_->closed) return;
        traffic_->Ask({link_, HeldTraffic::Kind::Send, channel, std::move(bytes)});
    }
    std::vector<TransportEvent> Receive() override {
        return link_->cloudSide ? link_->cloudSide->Receive() : std::vector<TransportEvent>{};
    }
    bool IsConnected() const override { return link_->cloudSide ? link_->cloudSide->IsConnected() : !link_->closed; }
    int LocalId() const override { return link_->cloudSide ? link_->cloudSide->LocalId() : 0; }
    void Close() override {
        if (link_->closed) return;
        link_->closed = true;
        traffic_->Ask({link_, HeldTraffic::Kind::Close, Channel::Reliable, {}});
    }

private:
    std::shared_ptr<HeldTraffic> traffic_;
    std::shared_ptr<HeldTraffic::Link> link_;
};

}  // namespace

HeldTraffic::HeldTraffic(LocalCloud& cloud, const engine::testing::Sim& sim) : cloud_(cloud), sim_(sim) {}

std::unique_ptr<Transport> HeldTraffic::Connect() {
    auto link = std::make_shared<Link>();
    Ask({link, Kind::Open, Channel::Reliable, {}});
    // shared_from_this requires that a shared_ptr already owns this object.
    return std::make_unique<HeldTransport>(shared_from_this(), std::move(link));
}

void HeldTraffic::Ask(Call call) {
    if (sim_.framesIsolated()) {
        held_.push_back(std::move(call));
        return;
    }
    // Whatever was kept went first.
    Release();
    Run(call);
}

void HeldTraffic::Release() {
    std::vector<Call> calls;
    // Swapped out first, so a call queued while these run joins a fresh list and cannot invalidate
    // the loop.
    calls.swap(held_);
    for (Call& call : calls) Run(call);
}

void HeldTraffic::Run(Call& call) {
    Link& link = *call.link;
    switch (call.kind) {
        case Kind::Open: link.cloudSide = cloud_.Connect(); break;
        case Kind::Send:
            if (link.cloudSide) link.cloudSide->Send(call.channel, std::move(call.bytes));
            break;
        case Kind::Close:
            if (link.cloudSide) link.cloudSide->Close();
            break;
    }
}

}  // namespace hs::net::testing
