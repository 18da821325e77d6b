// The paint stroke a peer relays, read from any bytes. Decoding never
// throws; whatever decodes is exactly one message that encodes back to the
// same bytes; only finite floats decode; the host's check accepts only
// known numbers, and a receiver builds a command from anything that decodes.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "camouflage/NetworkPosePaintStroke.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

bool AllFinite(std::span<const std::uint8_t> bytes) {
    // Every field after the two numbers is four bytes; the int fields are
    // finite whatever they hold, so look only at the float offsets.
    static constexpr std::size_t kInts[] = {0, 4, 8, 12, 172};
    for (std::size_t at = 0; at < hs::NetworkPosePaintStroke::Bytes; at += 4) {
        bool isInt = false;
        for (std::size_t i : kInts) isInt = isInt || i == at;
        if (isInt) continue;
        float v;
        std::memcpy(&v, bytes.data() + 8 + at, 4);
        if (!std::isfinite(v)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const auto message = hs::DecodePosePaintStroke(bytes);
    const bool whole = size == hs::NetworkPosePaintStrokeMessage::Bytes;
    // A float that is not finite fails the read like a short message.
    Require(message.has_value() == (whole && AllFinite(bytes)));
    if (!message) return 0;
    const hs::PosePaintStrokeBytes again = hs::EncodePosePaintStroke(*message);
    Require(std::memcmp(again.bytes, data, size) == 0);
    Require(hs::MeasurePosePaintStroke(*message).Fits);
    const hs::NetworkPosePaintStroke& s = message->Stroke;
    if (s.IsWellFormed()) {
        Require((s.In3D == 0 || s.In3D == 1) && (s.Clip == 0 || s.Clip == 1));
        Require(s.Extrusions >= 0 && s.Extrusions <= 2 && s.BlendIndex >= 0 && s.BlendIndex <= 6);
    }
    hs::paint::CommandDecal command;
    s.FillCommand(command, nullptr);
    Require(command.extrusions == hs::paint::Extrusions::Point || command.extrusions == hs::paint::Extrusions::Line ||
            command.extrusions == hs::paint::Extrusions::Quad);
    return 0;
}
