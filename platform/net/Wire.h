#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hs::net {

using Bytes = std::vector<std::uint8_t>;

// Little-endian writer of our own wire format. Every value has a fixed size
// except blobs and texts, which carry a 32-bit length first.
class WireWriter {
public:
    WireWriter() = default;
    // Writes into `reuse`'s storage, emptied first, so that a steady stream
    // of messages needs no new buffers.
    explicit WireWriter(Bytes reuse) : bytes_(std::move(reuse)) { bytes_.clear(); }

    void U8(std::uint8_t v) { bytes_.push_back(v); }
    void U16(std::uint16_t v);
    void U32(std::uint32_t v);
    void U64(std::uint64_t v);
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void I64(std::int64_t v) { U64(static_cast<std::uint64_t>(v)); }
    void F32(float v);
    void F64(double v);
    void Bool(bool v) { U8(v ? 1 : 0); }
    void Blob(std::span<const std::uint8_t> data);
    void Text(std::string_view text);
    void Raw(std::span<const std::uint8_t> data);
    void Words(std::span<const std::uint32_t> words);

    // Room for `bytes` more; repeated calls still grow geometrically.
    void Reserve(std::size_t bytes);
    std::size_t Size() const { return bytes_.size(); }
    const Bytes& Data() const { return bytes_; }
    Bytes Take() { return std::move(bytes_); }

private:
    Bytes bytes_;
};

// Reader that never reads past its end: the first short or malformed read
// marks the reader failed, and every later read returns zero values. The
// caller checks Ok() (and usually AtEnd()) once after decoding a message.
class WireReader {
public:
    explicit WireReader(std::span<const std::uint8_t> data) : data_(data) {}

    std::uint8_t U8() { return Take(1) ? data_[pos_++] : 0; }
    std::uint16_t U16();
    std::uint32_t U32();
    std::uint64_t U64();
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    std::int64_t I64() { return static_cast<std::int64_t>(U64()); }
    // NaN and infinities fail the reader.
    float F32();
    double F64();
    bool Bool();
    // Blobs and texts longer than maxLength fail the reader.
    Bytes Blob(std::size_t maxLength);
    std::string Text(std::size_t maxLength);
    std::span<const std::uint8_t> Raw(std::size_t count);
    bool Words(std::size_t count, std::vector<std::uint32_t>& out);
    // A count read from the wire that must leave at least minBytesEach per item.
    std::uint32_t Count(std::size_t minBytesEach);

    void Fail() { ok_ = false; }
    bool Ok() const { return ok_; }
    bool AtEnd() const { return pos_ == data_.size(); }
    std::size_t Remaining() const { return ok_ ? data_.size() - pos_ : 0; }

private:
    bool Take(std::size_t count) {
        if (ok_ && data_.size() - pos_ >= count) return true;
        ok_ = false;
        return false;
    }

    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace hs::net
