// The live panel behind the server: one panel file's gauges and the aircraft
// model, run update by update, with the input of every client applied in the
// order it came, the pictures of each view drawn by the renderer, and what
// the gauges sent (key events, sound calls) as lines of the event log. No
// networking here: the server calls it from its one thread.
//
//   serve/live_panel.cpp      opening (the scene), the run loop, the log, the feed
//   serve/live_input.cpp      pointer events, hover, values set by hand
//   serve/live_views.cpp      where the gauges stand, each view's picture
//   serve/live_watch.cpp      --watch: modules loaded again on a rebuild
//   serve/session_record.*    the session as a scenario
//   serve/page_tables.*       the sliders and the tooltip texts
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "feed/feed_link.h"
#include "layout/panel_loader.h"
#include "layout/panel_screen.h"
#include "model/aircraft_model.h"
#include "panel/panel_host.h"
#include "render/image.h"
#include "render/panel_windows.h"
#include "render/renderer.h"
#include "serve/page_tables.h"
#include "serve/session_record.h"
#include "serve/sound_calls.h"

namespace panel_host {

struct LiveSetup {
    std::string panel_file;  // a panel configuration file
    std::string module_dir;  // where its modules are
    std::string sound_dir;   // the dist tree's SOUND/, whose WAV files the pages play
    HostOptions host_options;
    // Panel updates a second of model time: the simulator's rate.
    double updates_per_second = 18.0;
    // The clock's starting time, seconds since midnight.
    int clock_start_s = 12 * 3600;
    // Load a module again when its file changes (a rebuild), once the file
    // has stayed the same for a check, every kWatchEveryUpdates updates:
    // the panel stops, the module is unloaded and loaded, the panel starts;
    // the tokens and the model's state stay as they are. The modules then
    // run from copies in a folder of the server's own, so that a rebuild
    // can write their files.
    bool watch = false;
    // The whole panel's page: the pilot's screen of this size, every visible
    // window where the panel file puts it, as gauge-host --screen draws it.
    int screen_width = 1024;
    int screen_height = 768;
    // Simulator values from outside (--feed, --map): after each model step
    // the feed's last values go into the tokens it maps, and what the gauges
    // send goes back.
    std::optional<FeedSetup> feed;
};

// What a page shows: the whole panel (gauge -1), or one gauge drawn at
// width x height.
struct ViewKey {
    int gauge = -1;
    int width = 0;
    int height = 0;
    bool operator<(const ViewKey& other) const {
        return std::tie(gauge, width, height) < std::tie(other.gauge, other.width, other.height);
    }
    bool operator==(const ViewKey& other) const = default;
};

struct HoverAnswer {
    int cursor = -1;  // the row's Cursor... value; CursorNone outside every box
    std::string tooltip;
    std::string module;  // the gauge's module under the point; empty outside every gauge
    int row = -1;        // the child row a click there reaches, from 0; -1 for none
};

// A pointer event on a view, in the view's pixels.
struct PointerInput {
    enum class Kind { Down, Up } kind = Kind::Down;
    ViewKey view;
    int x = 0;
    int y = 0;
    int client = 0;  // who sent it: only the client holding a button releases it
    // A finger's press: it reaches the nearest clickable area within this
    // many view pixels when the point itself is in none; 0 for a pointer's.
    int reach = 0;
};

// Bounds of what the clients may queue between two updates.
inline constexpr std::size_t kMaxQueuedInputs = 256;
inline constexpr std::size_t kInputsPerUpdate = 32;
// Gauge views at once (gauge pages of distinct sizes; the whole panel is one more).
inline constexpr std::size_t kMaxViews = 16;
// How often --watch looks at the module files: twice a second.
inline constexpr int kWatchEveryUpdates = 9;
// Event-log lines a new client gets to see.
inline constexpr std::size_t kLogBacklog = 200;

struct LivePanelOpen;

// A view's picture as the live panel keeps it, drawn once per update:
// empty, with `error` saying why, when it cannot be drawn. `changes` counts
// the pictures the view has had: the same count, the same pixels.
struct LivePicture {
    const Image& image;
    long long changes = 0;
    std::string error;  // empty on success
    bool ok() const { return error.empty(); }
};

class LivePanel {
  public:
    // Loads the panel file's gauges, sets the scene (clock, tanks full,
    // heading 270, mixture rich), attaches the model and starts the panel.
    // On failure, no panel and the error in one line.
    static LivePanelOpen open(const LiveSetup& setup);
    ~LivePanel();

    // One panel update: the queued input, the hand-set values, the model's
    // step, the host's update; then the new key events and sound calls into
    // the log. Does nothing but apply input while paused.
    void tick();
    // One update while paused.
    void step();
    void set_paused(bool paused) { paused_ = paused; }
    bool paused() const { return paused_; }
    // The model's flight profile begins (the take-off roll once the engine
    // runs with the throttle at least three quarters open).
    void fly();
    // Day or night: the panel light (token 10).
    void set_night(bool night);
    bool night() const;

    // With LiveSetup::watch: checks the module files now; the number of
    // modules loaded again.
    int check_modules();
    // A gauge loaded again has a new index: the view of the old one as a
    // view of the new, if it moved.
    std::optional<ViewKey> moved(const ViewKey& view) const;

    // Queues a pointer event for the next update. False when the queue is
    // full: the event is dropped and counted.
    bool queue(const PointerInput& input);
    long long dropped_inputs() const { return dropped_inputs_; }
    // A client went away: a button it holds is released.
    void client_gone(int client);

    // A value set by hand wins over the model until released.
    bool hold_value(SINT32 token, double value);
    void release_value(SINT32 token);
    const std::map<SINT32, double>& held_values() const { return held_values_; }

    HoverAnswer hover(const ViewKey& view, int x, int y) const;

    // The windows of the screen (not a virtual cockpit's textures, not one
    // of size 0) opened and closed as the pilot does: one the panel file
    // hides (visible=0) starts closed. False for a window that is none of
    // the screen's.
    bool set_window(int window, bool open);
    bool window_open(int window) const;
    bool screen_window(int window) const;
    // Where each window of the layout stands on the whole panel's picture.
    const std::vector<PixelBox>& window_boxes() const { return boxes_; }

    // The session's word: a page that connects again compares it with the
    // one it had, to tell a server started again (a new session) from the
    // same one.
    const std::string& session() const { return session_; }
    // Where the model's flight stands: "on the ground", "take-off armed"
    // (fly pressed; it waits for the engine and the throttle), "rolling",
    // "flying".
    std::string phase() const;

    // The view's current picture, drawn once per update (its renderer keeps
    // what does not change); the image stays the view's until the next
    // update draws it again or the view is let go.
    LivePicture picture(const ViewKey& view);
    // The same picture drawn from nothing.
    ImageResult full_picture(const ViewKey& view);
    // The view of one gauge at a size (0: its box on the panel), or nothing
    // when there is no such gauge or the size is out of bounds.
    std::optional<ViewKey> gauge_view(const std::string& name, int width, int height) const;
    ViewKey panel_view() const { return ViewKey{-1, setup_.screen_width, setup_.screen_height}; }
    // Drops views no client has used since `keep` was last called for them.
    void forget_views(const std::vector<ViewKey>& keep);

    // New event-log lines since the last take, and the backlog for a new client.
    std::vector<std::string> take_log();
    std::vector<std::string> backlog() const { return {backlog_.begin(), backlog_.end()}; }
    // WAV files to play (names inside the sound folder) since the last take.
    std::vector<std::string> take_sounds();

    int update_number() const { return updates_; }
    // Counts what changes a picture (updates, day and night, a module
    // loaded again): the same count, the same pictures.
    long long revision() const { return revision_; }
    PanelHost& host() { return *host_; }
    const PanelHost& host() const { return *host_; }
    const AircraftModel& aircraft() const { return *aircraft_; }
    const PanelLayout& layout() const { return layout_; }
    const std::vector<PlacedGauge>& placed() const { return placed_; }
    // Where each placed gauge stands on the screen of the whole panel's
    // picture (none, 0 x 0, in a window the screen does not show).
    const std::vector<Placement>& placements() const { return placements_; }
    const LiveSetup& setup() const { return setup_; }
    // The WAV files of the sound folder, the only files served besides the pages.
    const std::set<std::string>& sound_files() const { return sounds_.wav_files(); }

    // The feed attached, or null.
    const FeedLink* feed() const { return feed_.get(); }
    double feed_seconds() const;

    // The session as a scenario: the scene, then every update with the
    // input and hand-set values it took, ending in `expect picture` of the
    // panel as it stands now. `picture_file` names the picture the caller
    // writes beside the scenario; with a feed, `feed_file` the recorded
    // feed (feed_record()) it replays.
    std::string scenario(const std::string& picture_file, const std::string& feed_file = "") const;
    // What the feed brought, one line per update since the start ("" an
    // update that brought nothing), as a recorded feed: replayed, it sets
    // the same values at the same updates.
    std::string feed_record() const;

  private:
    LivePanel() = default;
    void apply(const PointerInput& input);
    void one_update();
    void take_sounds_and_events();
    struct ViewPicture;
    // Draws the view's picture; false when nothing was repainted and the
    // picture stays as it was.
    bool draw(const ViewKey& view, ViewPicture& v, bool full);
    void note_line(const std::string& line);
    // A point of a view as a gauge and a point in its background pixels.
    std::optional<std::pair<int, PIXPOINT>> locate(const ViewKey& view, int x, int y) const;
    // A finger's point: its own when a click there reaches an area, else the
    // nearest point of the nearest clickable area within `reach` view pixels.
    std::optional<std::pair<int, PIXPOINT>> locate_touch(const ViewKey& view, int x, int y, int reach) const;

    LiveSetup setup_;
    std::unique_ptr<PanelHost> host_;
    std::unique_ptr<AircraftModel> aircraft_;
    PanelLayout layout_;
    std::vector<PlacedGauge> placed_;
    std::vector<Placement> placements_;
    std::vector<int> shown_;       // the windows on the screen, lowest first
    std::vector<PixelBox> boxes_;  // each window's box on the screen, by window
    void place_gauges(std::size_t from);

    struct ViewPicture {
        // Shared with a drawing from nothing of the same view, which keeps
        // their frames as they are and so runs no gauge's generate again.
        std::shared_ptr<Renderer> renderer;      // a gauge's page
        std::shared_ptr<WindowPainter> painter;  // the whole panel's
        Image picture;
        int drawn_at = -1;  // the revision it shows
        bool night = false;
        long long changes = 0;
        std::string error;
    };
    std::map<ViewKey, ViewPicture> views_;

    // A file's modification time and size: either changing is a rebuild.
    struct FileStamp {
        std::filesystem::file_time_type time{};
        std::uintmax_t size = 0;
        bool present = false;
        bool operator==(const FileStamp& other) const = default;
    };
    static FileStamp file_stamp(const std::string& path);
    // The module files as last seen, by placed gauge.
    struct ModuleFile {
        std::string path;
        FileStamp stamp;
        bool changed = false;  // seen changing at the last check
    };
    std::vector<ModuleFile> module_files_;
    std::string shadow_dir_;  // where watched modules run from
    // Copies the module folder into a new shadow_dir_; what failed, or empty.
    std::string copy_modules();
    void watch_files();
    std::map<int, int> moved_;  // old gauge index -> new, of the gauges loaded again
    void reload(std::size_t placed);

    std::string session_;
    bool paused_ = false;
    int updates_ = 0;
    int revision_ = 0;  // counts what changes a picture: updates, day and night
    std::deque<PointerInput> inputs_;
    long long dropped_inputs_ = 0;
    int holder_ = -1;  // the client whose button is down
    std::map<SINT32, double> held_values_;

    std::deque<std::string> backlog_;
    std::vector<std::string> new_lines_;
    std::vector<std::string> new_sounds_;
    SoundCalls sounds_;

    std::unique_ptr<FeedLink> feed_;
    std::chrono::steady_clock::time_point opened_at_;
    long long feed_lines_seen_ = 0;
    void record_feed();

    // The record: scenario lines since the scene was set.
    SessionRecord record_;
};

struct LivePanelOpen {
    std::unique_ptr<LivePanel> panel;
    std::string error;  // empty on success
    bool ok() const { return error.empty(); }
};

}  // namespace panel_host
