// The state of one scenario run, which every command acts on: the panel
// and what the run named, placed and attached to it, the sound log, the
// run's own record and pictures, and the count of its assertions.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "common/output_file.h"
#include "feed/feed_link.h"
#include "layout/panel_file.h"
#include "layout/panel_loader.h"
#include "model/aircraft_model.h"
#include "model/run_observer.h"
#include "panel/panel_host.h"
#include "render/panel_windows.h"
#include "render/renderer.h"
#include "scenario/scenario.h"

namespace panel_host {

// `snapshot LABEL`: every gauge of the panel drawn alone, kept for `sheet`.
struct Snapshot {
    std::string label;
    std::vector<std::pair<std::string, Image>> gauges;  // module, picture
};

struct RunState {
    RunState(const std::string& folder, const ScenarioOptions& options, std::ostream& out);

    // The scenario and where its report goes.
    std::string scenario_folder;  // relative paths in it start here
    ScenarioOptions options;
    std::ostream& out;
    ScenarioResult result;
    std::string where;  // of the step running: "file:line"

    // The panel and what the run named on it.
    HostOptions host_options;                              // `repeat`, before the host is made
    std::unique_ptr<PanelHost> host;                       // made when a line first needs it
    std::unique_ptr<AircraftModel> aircraft;               // once `aircraft` attached it
    std::unique_ptr<FeedLink> feed;                        // once `feed` attached one
    std::size_t feed_sound_seen = 0;                       // sound calls the feed was told of
    std::chrono::steady_clock::time_point next_update_at;  // a live feed's pace
    std::vector<std::unique_ptr<RunObserver>> observers;   // told what the run sends and runs
    std::string modules_line_dir;                          // from a `modules` line
    std::map<std::string, int> gauges;                     // alias -> gauge
    PanelLayout layout;                                    // of a `panel` line
    std::vector<PlacedGauge> panel_placed;                 // its gauges
    std::map<std::string, Placement> placed;               // by alias, from `place` lines and the panel file

    // The stand-in sound libraries' log.
    std::string sound_log;
    std::size_t sound_seen = 0;  // lines already asserted on

    // The run's own record: every key event and sound call with the update
    // it came in (`log FILE`), progress, files written.
    int update_number = 0;
    std::unique_ptr<OutputFile> event_log;  // put in place when the run ends well
    std::string event_log_where;            // of the `log` line
    std::size_t log_sound_seen = 0;
    std::map<int, int> events_by_gauge;
    int sound_calls = 0;
    bool progress = false;
    std::vector<std::string> outputs;

    // Pictures: the renderer once a frame is drawn, `frames` and `snapshot`.
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<WindowPainter> painter;  // a panel file's windows
    int screen_width = 0;                    // `screen`: the whole panel drawn as the pilot's screen
    int screen_height = 0;
    std::string frames_folder;
    int frames_every = 0;  // 0: no frames
    int frames_written = 0;
    std::vector<Snapshot> snapshots;

    PanelHost& panel();
    int gauge(const std::string& alias) const { return gauges.at(alias); }
    // The element, or a stop naming the elements the gauge has.
    ElementView element(const std::string& alias, int index);
    // The host's module name of a gauge, "(host)" for events of its own.
    std::string gauge_label(int gauge);
    // Counts an assertion; a failed one is reported as "WHERE: what".
    void check(bool ok, const std::string& what);

    // A module file by the name a scenario gives it.
    std::string module_path(const std::string& module) const;
    // The folder of bare module names.
    std::string module_dir() const;
    // Where a relative output file goes.
    std::string output_path(const std::string& file) const;
    // Sound calls logged since the last sound assertion.
    std::vector<std::string> new_sound_lines() const;

    // Makes the run the host's key handler, for its record, its aircraft
    // and its observers.
    void take_key_events();
    // After every line and every update.
    void record();
    // The feed's clock: the updates run so far at the simulator's rate.
    double feed_seconds() const { return update_number / kFeedUpdatesPerSecond; }
    // Around each update: the feed's lines in before it (with a live
    // source at the simulator's rate), what the gauges sent out after it.
    void feed_before_update();
    void feed_after_update();
    void show_progress(int done, int total);
    // Once the run has ended without an error: the log under its own name.
    // The error ("WHERE: PATH: cannot be written (why)") or empty.
    std::string finish_log();
    // Then the frames of an earlier run past the last of this one's go.
    void finish_frames();

    // A frame of the named gauges (all loaded ones when none is named).
    Image frame(const std::vector<std::string>& names, const FrameOptions& options);
    void write_picture(const Image& image, const std::string& file, bool listed = true);
    void write_frame_if_due();

  private:
    std::vector<Placement> placements(const std::vector<std::string>& names);
};

}  // namespace panel_host
