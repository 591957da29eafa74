// The server's text messages, each written by one JSON writer in the order
// the page has always read its fields.
#include "serve/live_messages.h"

#include <map>

#include "common/sim_values.h"
#include "serve/json_writer.h"

namespace panel_host {

namespace {

// The feed's state for the page: null without one. The page says when it
// is stale (the panel keeps its last values) and what it refused.
void write_feed(JsonWriter& json, const LivePanel& panel) {
    const FeedLink* feed = panel.feed();
    if (feed == nullptr) {
        json.null();
        return;
    }
    FeedStatus status = feed->status(panel.feed_seconds());
    json.begin_object();
    json.key("source").string(feed->source());
    json.key("state").string(feed_state_name(status.state));
    json.key("lines").integer(status.lines);
    json.key("refused").integer(status.bad_lines);
    json.key("last_refused").string(status.last_bad);
    json.key("problem").string(status.problem);
    json.key("since_line_s").integer(static_cast<long long>(status.seconds_since_line));
    json.end();
}

void write_values(JsonWriter& json, const std::map<SINT32, double>& values) {
    json.begin_object();
    for (const auto& [token, value] : values) json.key(std::to_string(token)).number(value);
    json.end();
}

}  // namespace

std::string hello_message(const LivePanel& panel, int client, const ViewKey& view, bool recording) {
    JsonWriter json;
    json.begin_object();
    json.key("t").string("hello");
    json.key("client").integer(client);
    json.key("width").integer(view.width);
    json.key("height").integer(view.height);
    json.key("gauges").begin_array();
    const auto& placed = panel.placed();
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const Placement& p = panel.placements()[i];
        json.begin_object();
        json.key("module").string(placed[i].line.module);
        json.key("gauge").string(placed[i].line.gauge);
        json.key("x").integer(p.x);
        json.key("y").integer(p.y);
        json.key("width").integer(p.width);
        json.key("height").integer(p.height);
        json.key("background_width").integer(panel.host().background_width(p.gauge));
        json.key("background_height").integer(panel.host().background_height(p.gauge));
        json.end();
    }
    json.end();
    json.key("sliders").begin_array();
    for (const Slider& s : sliders()) {
        json.begin_object();
        json.key("token").integer(s.token);
        json.key("label").string(s.label);
        json.key("min").number(s.minimum);
        json.key("max").number(s.maximum);
        json.key("step").number(s.step);
        json.end();
    }
    json.end();
    json.key("cursors").begin_object();
    for (const CursorName& c : cursor_names()) json.key(std::to_string(c.cursor)).string(c.css);
    json.end();
    json.key("session").string(panel.session());
    // The windows of the screen, in the panel file's order: each with the
    // key that opens it where the simulator has one (Shift and the
    // window's number plus one, for Window00 to Window08).
    json.key("windows").begin_array();
    const auto& windows = panel.layout().windows;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (!panel.screen_window(static_cast<int>(i))) continue;
        const PanelWindow& w = windows[i];
        json.begin_object();
        json.key("index").integer(static_cast<long long>(i));
        json.key("section").string(w.section);
        json.key("title").string(w.title);
        json.key("ident").string(w.ident);
        json.key("key").integer(w.number < 9 ? w.number + 1 : 0);
        const PixelBox& box = panel.window_boxes()[i];
        json.key("x").integer(box.x);
        json.key("y").integer(box.y);
        json.key("width").integer(box.width);
        json.key("height").integer(box.height);
        // Its size in the panel file's units (size_mm), which the page at
        // true size takes as millimetres.
        json.key("panel_width").integer(w.width);
        json.key("panel_height").integer(w.height);
        json.end();
    }
    json.end();
    // The key events by number, so that the event log names each.
    json.key("events").begin_array();
    for (const SimEvent& e : sim_events()) {
        json.begin_object();
        json.key("number").integer(e.number);
        json.key("name").string(e.name);
        json.key("meaning").string(e.meaning);
        json.end();
    }
    json.end();
    json.key("log").strings(panel.backlog());
    json.key("recording").boolean(recording);
    json.end();
    return json.take();
}

std::string state_message(const LivePanel& panel, const ServerCounts& counts) {
    JsonWriter json;
    json.begin_object();
    json.key("t").string("state");
    json.key("update").integer(panel.update_number());
    json.key("paused").boolean(panel.paused());
    json.key("night").boolean(panel.night());
    json.key("rate").number(counts.updates_per_second);
    json.key("clients").integer(static_cast<long long>(counts.clients));
    json.key("dropped_inputs").integer(panel.dropped_inputs());
    json.key("refused").integer(counts.refused);
    json.key("malformed").integer(counts.malformed);
    if (counts.wire_bytes >= 0) json.key("wire_bytes").integer(counts.wire_bytes);
    json.key("running").boolean(panel.aircraft().state().running);
    json.key("session").string(panel.session());
    json.key("phase").string(panel.phase());
    json.key("windows").begin_array();
    for (std::size_t i = 0; i < panel.layout().windows.size(); ++i)
        if (panel.window_open(static_cast<int>(i))) json.integer(static_cast<long long>(i));
    json.end();
    // Each token as the gauges read it: the model's, or what a feed or a
    // hand brought over it.
    std::map<SINT32, double> tokens = panel.aircraft().tokens();
    for (auto& [token, value] : tokens) value = panel.host().token(token);
    for (const auto& slider : sliders()) tokens[slider.token] = panel.host().token(slider.token);
    tokens[sim_token::PanelLight] = panel.host().token(sim_token::PanelLight);
    json.key("tokens");
    write_values(json, tokens);
    json.key("held");
    write_values(json, panel.held_values());
    json.key("feed");
    write_feed(json, panel);
    json.end();
    return json.take();
}

std::string log_message(const std::vector<std::string>& lines) {
    JsonWriter json;
    json.begin_object().key("t").string("log").key("lines").strings(lines).end();
    return json.take();
}

std::string sound_message(const std::vector<std::string>& files) {
    JsonWriter json;
    json.begin_object().key("t").string("sound").key("files").strings(files).end();
    return json.take();
}

std::string hover_message(const HoverAnswer& answer) {
    JsonWriter json;
    json.begin_object().key("t").string("hover").key("cursor").integer(answer.cursor);
    json.key("tooltip").string(answer.tooltip);
    json.key("module").string(answer.module).key("row").integer(answer.row).end();
    return json.take();
}

std::string error_message(const std::string& what) {
    JsonWriter json;
    json.begin_object().key("t").string("error").key("what").string(what).end();
    return json.take();
}

}  // namespace panel_host
