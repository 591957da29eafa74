// The panel's windows as the pilot sees them: each window on a canvas of
// its own (its colour, its background picture, its gauges over both), and
// the screen, the visible windows laid over the outside view.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "load/bitmap_resources.h"
#include "render/renderer.h"

namespace panel_host {

// What a window holds, in its own panel pixels.
struct WindowPicture {
    int width = 0;
    int height = 0;
    std::uint32_t colour = 0;         // 0xRRGGBB: the window where it has no picture
    const Bitmap* picture = nullptr;  // stretched over the whole window; its transparent colour is see-through
    std::vector<Placement> gauges;    // each with its width and height given
};

// A window laid on the screen: the picture, and its box in screen pixels.
struct ScreenWindow {
    int key = 0;  // which window: the painter keeps each window's frames under it
    const WindowPicture* window = nullptr;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class WindowPainter {
  public:
    explicit WindowPainter(PanelHost& host);
    ~WindowPainter();
    WindowPainter(const WindowPainter&) = delete;
    WindowPainter& operator=(const WindowPainter&) = delete;

    // The window drawn `width` x `height` pixels (0, 0: its own size),
    // everything in it scaled alike. A window without a picture is its
    // colour; one with a picture is the picture, transparent (alpha 0)
    // where the picture has the transparent colour, so the screen shows
    // through. At night (FrameOptions, or the panel light at 1) the colour
    // and the picture are tinted with the gauges. Each window `key` keeps
    // its gauges' frames from one call to the next.
    Frame draw(int key, const WindowPicture& window, int width, int height, const FrameOptions& options);
    // The same window with its gauges drawn from nothing, the kept frames
    // untouched: an incremental frame must equal it pixel for pixel.
    Frame draw_full(int key, const WindowPicture& window, int width, int height, const FrameOptions& options);

    // The screen of `width` x `height`: a flat sky over flat ground (at
    // night darkened by the host's own kNightTint, not the panel's), and
    // the windows over it in the order given, each drawn at its box's size;
    // `from_nothing`, their gauges drawn afresh, as draw_full.
    Frame screen(int width, int height, const std::vector<ScreenWindow>& windows, const FrameOptions& options,
                 bool from_nothing = false);

  private:
    Frame paint(int key, const WindowPicture& window, int width, int height, const FrameOptions& options, bool full);
    struct KeptWindow;
    // `left`, `top`: where the gauges' image's corner lies on the window.
    void redraw_under_gauges(KeptWindow& last, int key, const WindowPicture& window, const Frame& gauges, int left,
                             int top, std::uint32_t rgb);
    ImageResult picture_canvas(int key, const WindowPicture& window, int width, int height, bool night,
                               std::uint32_t tint);

    PanelHost& host_;
    std::map<int, std::unique_ptr<Renderer>> renderers_;
    struct KeptPicture {
        const Bitmap* bitmap = nullptr;
        Image plain;
        std::uint32_t tint = 0;  // of `dimmed`
        Image dimmed;
        // The picture as last stretched over the window: the same size and
        // light, the same pixels, so it is copied rather than drawn again.
        Image stretched;
        bool stretched_night = false;
        std::uint32_t stretched_tint = 0;
    };
    std::map<int, KeptPicture> pictures_;
    // Each window as last drawn, with what it was drawn from: drawn again
    // from the same and with no gauge repainted, it is the same pixels.
    struct KeptWindow {
        Image canvas;
        bool night = false;
        std::uint32_t tint = 0;
        const Bitmap* picture = nullptr;
        std::uint32_t colour = 0;
        std::vector<Placement> gauges;
    };
    std::map<int, KeptWindow> windows_;
    // The outside view as last drawn, for a screen of the same size and light.
    Image outside_;
    bool outside_night_ = false;
    // The screen as last composed, and its windows: which, where, and the
    // pixels each was pasted from.
    struct KeptScreenWindow {
        int key = 0;
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        bool operator==(const KeptScreenWindow&) const = default;
    };
    Image screen_;
    std::vector<KeptScreenWindow> screen_windows_;
};

// The outside view behind the windows: sky above the horizon, ground below.
inline constexpr std::uint32_t kSkyTop = 0x3E6FB0;
inline constexpr std::uint32_t kSkyHorizon = 0xB4CDE6;
inline constexpr std::uint32_t kGroundHorizon = 0x7A8A50;
inline constexpr std::uint32_t kGroundNear = 0x4E5C30;
inline constexpr double kHorizon = 0.45;  // of the screen's height, from the top

}  // namespace panel_host
