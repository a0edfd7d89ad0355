// The one table idiom: constant rows of a key and its value, searched by
// key. A search gives an optional, never a row to dereference blindly, and
// a compile-time check proves that a table misses none of its keys.
#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <optional>

namespace quentora {

template <typename Key, typename Value>
struct Row {
    Key key;
    Value value;
};

template <typename Key, typename Value, std::size_t N>
using Table = std::array<Row<Key, Value>, N>;

// Any range of rows: a Table, or a span of one.
template <typename Rows, typename Key>
constexpr auto look_up(const Rows& rows, Key key)
    -> std::optional<decltype(std::begin(rows)->value)> {
    for (const auto& row : rows)
        if (row.key == key) return row.value;
    return std::nullopt;
}

template <typename Key, typename Value, std::size_t N>
constexpr std::size_t rows_for(const Table<Key, Value, N>& table, Key key) {
    std::size_t count = 0;
    for (const Row<Key, Value>& row : table) count += row.key == key ? 1 : 0;
    return count;
}

// Every key that `is_key` accepts among the 256 values of a byte-sized key
// has exactly one row, and no row holds another key.
template <typename Key, typename Value, std::size_t N, typename IsKey>
constexpr bool has_one_row_for_each(const Table<Key, Value, N>& table, IsKey is_key) {
    std::size_t keys = 0;
    for (int value = 0; value < 256; ++value) {
        const Key key = static_cast<Key>(value);
        if (!is_key(key)) continue;
        ++keys;
        if (rows_for(table, key) != 1) return false;
    }
    return keys == N;
}

// A dense enumeration from its first value (0) to `last`.
template <typename Key>
constexpr auto up_to(Key last) {
    return [last](Key key) { return static_cast<int>(key) <= static_cast<int>(last); };
}

}  // namespace quentora
