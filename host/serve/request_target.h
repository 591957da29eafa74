// A request's target as the server reads it: the path before its '?' and
// the query after it, and the query's parameters (`key=value` or a bare
// `key`, apart by '&'). Nothing is decoded: a parameter is compared as sent.
#pragma once

#include <optional>
#include <string_view>

namespace panel_host::serving {

struct RequestTarget {
    std::string_view path;
    std::string_view query;  // empty without a '?'
};

RequestTarget split_target(std::string_view target);

// Calls `each(parameter, key)` for every parameter of the query in its
// order, empty ones passed over; stops early when `each` returns false.
template <typename Each>
void for_each_parameter(std::string_view query, Each each) {
    while (!query.empty()) {
        auto amp = query.find('&');
        std::string_view parameter = query.substr(0, amp);
        if (!parameter.empty() && !each(parameter, parameter.substr(0, parameter.find('=')))) return;
        if (amp == std::string_view::npos) return;
        query.remove_prefix(amp + 1);
    }
}

// The value of the first `key=VALUE` parameter; none for a bare `key`.
std::optional<std::string_view> query_value(std::string_view query, std::string_view key);

// Whether a parameter names `key`, with a value or without ("mm", "mm=82").
bool query_has(std::string_view query, std::string_view key);

}  // namespace panel_host::serving
