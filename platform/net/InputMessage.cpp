/*
 * Encodes, decodes and measures an input message by running the one Serialize over three archives,
 * so what is written, read and counted follows the same field order and limits.
 */
#include "platform/net/InputMessage.h"

namespace hs::net::peer {

Bytes EncodeInput(const InputMessage& message) {
    WireWriter w;
    WriteKind(w, InputMessage::Id);
    WriteArchive a(w);
    Serialize(a, message);
    return w.Take();
}

std::optional<InputMessage> DecodeInput(std::span<const std::uint8_t> bytes) {
    WireReader r(bytes);
    if (!ReadKind(r, InputMessage::Id)) return std::nullopt;
    InputMessage m;
    ReadArchive a(r);
    Serialize(a, m);
    if (!r.Ok() || !r.AtEnd()) return std::nullopt;
    return m;
}

MessageSize Measure(const InputMessage& message) {
    MeasureArchive a(2);
    Serialize(a, message);
    return a.Size();
}

}  // namespace hs::net::peer
