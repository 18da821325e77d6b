#pragma once

#include <cstring>
#include <type_traits>

#include "platform/net/Wire.h"

namespace hs::net {

// The per-tick input record a peer hands to its runner in the input
// callback. Any trivially copyable record of up to MaxBytes fits.
class NetworkInput {
public:
    static constexpr std::size_t MaxBytes = 512;

    template <typename T>
    void Set(const T& record) {
        static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= MaxBytes, "input records are small plain structs");
        bytes_.resize(sizeof(T));
        std::memcpy(bytes_.data(), &record, sizeof(T));
    }
    // False when nothing was set or the record has another size.
    template <typename T>
    bool TryGet(T& out) const {
        return TryRead(&bytes_, out);
    }
    // The same for a record held elsewhere (null: nothing set).
    template <typename T>
    static bool TryRead(const Bytes* record, T& out) {
        if (record == nullptr || record->size() != sizeof(T)) return false;
        std::memcpy(&out, record->data(), sizeof(T));
        return true;
    }
    bool IsSet() const { return !bytes_.empty(); }
    const Bytes& Data() const { return bytes_; }
    void Assign(Bytes bytes) { bytes_ = std::move(bytes); }
    void Clear() { bytes_.clear(); }

private:
    Bytes bytes_;
};

}  // namespace hs::net
