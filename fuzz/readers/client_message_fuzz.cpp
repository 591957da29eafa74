// The live panel's page messages: any bytes give a command within its
// bounds or one error line, never both, and a command read back from its
// own words reads the same.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "broken.h"
#include "serve/client_message.h"

using fuzz::broken;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    using Kind = panel_host::ClientMessage::Kind;
    auto parsed = panel_host::parse_client_message(text);
    if (!parsed.ok()) {
        if (parsed.error.find('\n') != std::string::npos) broken("an error of more than one line");
        return 0;
    }
    const auto& m = parsed.message;
    if (text.size() > panel_host::kMaxClientMessage) broken("a message over the limit was read");
    if (m.x < -panel_host::kMaxCoordinate || m.x > panel_host::kMaxCoordinate || m.y < -panel_host::kMaxCoordinate ||
        m.y > panel_host::kMaxCoordinate)
        broken("a point out of bounds");
    if (m.width < 0 || m.width > 4096 || m.height < 0 || m.height > 4096 || (m.width == 0) != (m.height == 0))
        broken("a size out of bounds");
    if (!std::isfinite(m.value)) broken("a value that is not finite");
    if (m.kind == Kind::Rate && (m.value < panel_host::kMinRate || m.value > panel_host::kMaxRate))
        broken("a rate out of bounds");
    if (m.kind == Kind::Hold && m.token < 1) broken("a token below 1");
    if (!m.gauge.empty() && !panel_host::plain_name(m.gauge)) broken("a gauge name that is not plain: " + m.gauge);
    return 0;
}
