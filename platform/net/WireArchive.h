#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/net/Wire.h"

// A wire message has one Serialize(archive, message) that writes, reads and
// measures it, by the archive it is given: the writer and the measurer get a
// const message, the reader one to fill. Limits are stated once, in the
// Serialize: the reader fails past them and the measurer says the message
// does not fit, so a sender can refuse at once what a receiver would drop.
//
//   template <typename A, typename M>
//   void Serialize(A& a, M& m) {
//       a.I32(m.Player);
//       a.Text(m.Name, MaxNameBytes);
//   }
namespace hs::net {

struct MessageSize {
    std::size_t Bytes = 0;  // as encoded
    bool Fits = true;       // within every limit, so that it decodes
};

class WriteArchive {
public:
    static constexpr bool Reading = false;
    explicit WriteArchive(WireWriter& w) : w_(w) {}

    void U8(std::uint8_t v) { w_.U8(v); }
    void U16(std::uint16_t v) { w_.U16(v); }
    void U32(std::uint32_t v) { w_.U32(v); }
    void I32(std::int32_t v) { w_.I32(v); }
    void I64(std::int64_t v) { w_.I64(v); }
    void F32(float v) { w_.F32(v); }
    void F64(double v) { w_.F64(v); }
    void Bool(bool v) { w_.Bool(v); }
    void Text(const std::string& v, std::size_t) { w_.Text(v); }
    void Blob(const Bytes& v, std::size_t) { w_.Blob(v); }
    void Raw(std::span<const std::uint8_t> v) { w_.Raw(v); }
    // An enumeration in one byte, from 0 to `last`.
    template <typename E>
    void Enum(E v, E) { w_.U8(static_cast<std::uint8_t>(v)); }
    // The number of items that follow, each at least minBytesEach long.
    void Count(std::size_t n, std::size_t, std::size_t) { w_.U32(static_cast<std::uint32_t>(n)); }
    template <typename T>
    void Items(const std::vector<T>& items, std::size_t maxCount, std::size_t minBytesEach) {
        Count(items.size(), maxCount, minBytesEach);
    }
    void Check(bool) {}
    bool Ok() const { return true; }

private:
    WireWriter& w_;
};

class ReadArchive {
public:
    static constexpr bool Reading = true;
    explicit ReadArchive(WireReader& r) : r_(r) {}

    void U8(std::uint8_t& v) { v = r_.U8(); }
    void U16(std::uint16_t& v) { v = r_.U16(); }
    void U32(std::uint32_t& v) { v = r_.U32(); }
    void I32(std::int32_t& v) { v = r_.I32(); }
    void I64(std::int64_t& v) { v = r_.I64(); }
    void F32(float& v) { v = r_.F32(); }
    void F64(double& v) { v = r_.F64(); }
    void Bool(bool& v) { v = r_.Bool(); }
    void Text(std::string& v, std::size_t maxBytes) { v = r_.Text(maxBytes); }
    void Blob(Bytes& v, std::size_t maxBytes) { v = r_.Blob(maxBytes); }
    void Raw(std::span<std::uint8_t> v) {
        auto raw = r_.Raw(v.size());
        if (raw.size() == v.size()) std::copy(raw.begin(), raw.end(), v.begin());
    }
    template <typename E>
    void Enum(E& v, E last) {
        std::uint8_t raw = r_.U8();
        Check(raw <= static_cast<std::uint8_t>(last));
        v = static_cast<E>(raw);
    }
    void Count(std::size_t& n, std::size_t maxCount, std::size_t minBytesEach) {
        n = r_.Count(minBytesEach);
        Check(n <= maxCount);
        if (!r_.Ok()) n = 0;
    }
    template <typename T>
    void Items(std::vector<T>& items, std::size_t maxCount, std::size_t minBytesEach) {
        std::size_t n = 0;
        Count(n, maxCount, minBytesEach);
        items.resize(n);
    }
    void Check(bool condition) {
        if (!condition) r_.Fail();
    }
    bool Ok() const { return r_.Ok(); }

private:
    WireReader& r_;
};

class MeasureArchive {
public:
    static constexpr bool Reading = false;
    // `header`: bytes a message has before its fields.
    explicit MeasureArchive(std::size_t header = 0) { size_.Bytes = header; }

    void U8(std::uint8_t) { size_.Bytes += 1; }
    void U16(std::uint16_t) { size_.Bytes += 2; }
    void U32(std::uint32_t) { size_.Bytes += 4; }
    void I32(std::int32_t) { size_.Bytes += 4; }
    void I64(std::int64_t) { size_.Bytes += 8; }
    void F32(float v) { Add(4, std::isfinite(v)); }
    void F64(double v) { Add(8, std::isfinite(v)); }
    void Bool(bool) { size_.Bytes += 1; }
    void Text(const std::string& v, std::size_t maxBytes) { Add(4 + v.size(), v.size() <= maxBytes); }
    void Blob(const Bytes& v, std::size_t maxBytes) { Add(4 + v.size(), v.size() <= maxBytes); }
    void Raw(std::span<const std::uint8_t> v) { size_.Bytes += v.size(); }
    template <typename E>
    void Enum(E v, E last) {
        Add(1, static_cast<std::uint8_t>(v) <= static_cast<std::uint8_t>(last));
    }
    void Count(std::size_t n, std::size_t maxCount, std::size_t) { Add(4, n <= maxCount); }
    template <typename T>
    void Items(const std::vector<T>& items, std::size_t maxCount, std::size_t minBytesEach) {
        Count(items.size(), maxCount, minBytesEach);
    }
    void Check(bool condition) { size_.Fits = size_.Fits && condition; }
    bool Ok() const { return true; }

    MessageSize Size() const { return size_; }

private:
    void Add(std::size_t bytes, bool fits) {
        size_.Bytes += bytes;
        Check(fits);
    }
    MessageSize size_;
};

// A map as a count and its entries, each key once; `entry(a, key, value)`
// serializes one.
template <typename A, typename Map, typename Entry>
void SerializeEntries(A& a, Map& map, std::size_t maxCount, std::size_t minBytesEach, Entry&& entry) {
    if constexpr (A::Reading) {
        std::size_t n = 0;
        a.Count(n, maxCount, minBytesEach);
        for (std::size_t i = 0; i < n && a.Ok(); ++i) {
            typename Map::key_type key{};
            typename Map::mapped_type value{};
            entry(a, key, value);
            // A key twice would make two messages of one: refused.
            a.Check(map.emplace(std::move(key), std::move(value)).second);
        }
    } else {
        a.Count(map.size(), maxCount, minBytesEach);
        for (const auto& [key, value] : map) entry(a, key, value);
    }
}

// An optional flag in one byte: 0 none, 1 false, 2 true.
template <typename A, typename O>
void SerializeOptionalBool(A& a, O& v) {
    if constexpr (A::Reading) {
        std::uint8_t raw = 0;
        a.U8(raw);
        a.Check(raw <= 2);
        v = raw == 0 ? std::nullopt : std::optional<bool>(raw == 2);
    } else {
        a.U8(static_cast<std::uint8_t>(v ? (*v ? 2 : 1) : 0));
    }
}

}  // namespace hs::net
