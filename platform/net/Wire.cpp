/*
 * Encodes values into a growing byte vector, lowest byte first, and decodes the same layout
 * whatever the host's byte order. The writer has no failure state; the reader checks the remaining
 * length before it touches the data and turns a short or unacceptable value into a lasting
 * failure. Composite values are built from the fixed-size ones, so they share that check.
 */
#include "platform/net/Wire.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace hs::net {

void WireWriter::U16(std::uint16_t v) {
    bytes_.push_back(static_cast<std::uint8_t>(v));
    bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
}

void WireWriter::U32(std::uint32_t v) {
    std::size_t at = bytes_.size();
    bytes_.resize(at + 4);
    // 0x11223344 goes out as 44 33 22 11.
    for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void WireWriter::U64(std::uint64_t v) {
    std::size_t at = bytes_.size();
    bytes_.resize(at + 8);
    for (int i = 0; i < 8; ++i) bytes_[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void WireWriter::F32(float v) { U32(std::bit_cast<std::uint32_t>(v)); }
void WireWriter::F64(double v) { U64(std::bit_cast<std::uint64_t>(v)); }

void WireWriter::Blob(std::span<const std::uint8_t> data) {
    U32(static_cast<std::uint32_t>(data.size()));
    Raw(data);
}

void WireWriter::Text(std::string_view text) {
    Blob({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

void WireWriter::Raw(std::span<const std::uint8_t> data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }

void WireWriter::Words(std::span<const std::uint32_t> words) {
    std::size_t at = bytes_.size();
    // Reserve at least doubles the capacity when it must grow, so a run of small appends does not
    // reallocate each time.
    Reserve(4 * words.size());
    bytes_.resize(at + 4 * words.size());
    if constexpr (std::endian::native == std::endian::little) {
        // Memory already has the wire's byte order here, so one copy does; an empty span may carry
        // a null pointer, which memcpy must not get.
        if (!words.empty()) std::memcpy(bytes_.data() + at, words.data(), 4 * words.size());
    } else {
        for (std::uint32_t w : words)
            for (int i = 0; i < 4; ++i) bytes_[at++] = static_cast<std::uint8_t>(w >> (8 * i));
    }
}

void WireWriter::Reserve(std::size_t bytes) {
    std::size_t need = bytes_.size() + bytes;
    // With 100 bytes of capacity, all used, and 8 more wanted, this asks for 200 rather than 108.
    if (need > bytes_.capacity()) bytes_.reserve(std::max(need, 2 * bytes_.capacity()));
}

std::uint16_t WireReader::U16() {
    if (!Take(2)) return 0;
    std::uint16_t v = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
}

std::uint32_t WireReader::U32() {
    if (!Take(4)) return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(data_[pos_ + i]) << (8 * i);
    pos_ += 4;
    return v;
}

std::uint64_t WireReader::U64() {
    if (!Take(8)) return 0;
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(data_[pos_ + i]) << (8 * i);
    pos_ += 8;
    return v;
}

// No peer has a use for NaN or infinity, and game code would carry them into
// its arithmetic: such a value fails the read like a short one.
float WireReader::F32() {
    // After a short read U32 gives 0, which is finite: 0 is returned and the reader stays failed.
    float v = std::bit_cast<float>(U32());
    if (std::isfinite(v)) return v;
    Fail();
    return 0;
}

double WireReader::F64() {
    double v = std::bit_cast<double>(U64());
    if (std::isfinite(v)) return v;
    Fail();
    return 0;
}

bool WireReader::Bool() {
    std::uint8_t v = U8();
    if (v > 1) Fail();
    return v == 1;
}

std::span<const std::uint8_t> WireReader::Raw(std::size_t count) {
    if (!Take(count)) return {};
    // The result is a view into the reader's input, so it lasts no longer than that buffer.
    auto out = data_.subspan(pos_, count);
    pos_ += count;
    return out;
}

Bytes WireReader::Blob(std::size_t maxLength) {
    std::uint32_t length = U32();
    if (length > maxLength) {
        Fail();
        return {};
    }
    auto raw = Raw(length);
    return Bytes(raw.begin(), raw.end());
}

std::string WireReader::Text(std::size_t maxLength) {
    std::uint32_t length = U32();
    if (length > maxLength) {
        Fail();
        return {};
    }
    auto raw = Raw(length);
    return std::string(reinterpret_cast<const char*>(raw.data()), raw.size());
}

bool WireReader::Words(std::size_t count, std::vector<std::uint32_t>& out) {
    // Dividing the bytes left avoids the overflow that 4 * count could have; a failed reader has
    // none left, so a nonzero count stops here before the resize.
    if (count > Remaining() / 4) {
        Fail();
        return false;
    }
    out.resize(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = U32();
    return ok_;
}

std::uint32_t WireReader::Count(std::size_t minBytesEach) {
    std::uint32_t n = U32();
    // With 10 bytes left and 4 per item, 2 items pass and 3 fail. A minimum of 0 skips this test.
    if (minBytesEach > 0 && n > Remaining() / minBytesEach) {
        Fail();
        return 0;
    }
    return n;
}

}  // namespace hs::net
