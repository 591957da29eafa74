// A request's target: its path, its query and the query's parameters.
#include "serve/request_target.h"

namespace panel_host::serving {

// Both views point into the characters of `target`, which must outlive them. Only the first '?'
// divides: "/a?b?c" gives "/a" and "b?c".
RequestTarget split_target(std::string_view target) {
    auto question = target.find('?');
    if (question == std::string_view::npos) return {target, {}};
    return {target.substr(0, question), target.substr(question + 1)};
}

std::optional<std::string_view> query_value(std::string_view query, std::string_view key) {
    std::optional<std::string_view> found;
    for_each_parameter(query, [&](std::string_view parameter, std::string_view name) {
        // A bare key is as long as its parameter and is passed over: "mm&mm=82" gives "82" for
        // "mm". "mm=" does end the search, with an empty value.
        if (name == key && name.size() < parameter.size()) found = parameter.substr(name.size() + 1);
        return !found;
    });
    return found;
}

bool query_has(std::string_view query, std::string_view key) {
    bool found = false;
    for_each_parameter(query, [&](std::string_view, std::string_view name) {
        found = name == key;
        return !found;
    });
    return found;
}

}  // namespace panel_host::serving
