#pragma once
// The bits of one trivially copyable value as another type of the same size: std::bit_cast,
// which not every standard library the program is built with provides yet.

#include <cstring>
#include <type_traits>

template <typename To, typename From>
To bitCopy(const From& from) {
    static_assert(sizeof(To) == sizeof(From), "bitCopy needs types of the same size");
    static_assert(std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
    To to;
    std::memcpy(&to, &from, sizeof(To));
    return to;
}
