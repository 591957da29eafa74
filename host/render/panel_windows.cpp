// A window drawn on its own canvas (its colour, its background picture
// stretched and see-through where black, its gauges scaled with it), and
// the screen: a flat sky and ground with the windows laid over it.
#include "render/panel_windows.h"

#include <algorithm>
#include <cmath>

#include "common/pixel_box.h"
#include "render/panel_picture.h"

namespace panel_host {

namespace {

// Draws single windows and composes them into a screen, redoing as little as it can. Both draw
// calls go through paint, which draws the gauges first and uses their damage to choose between
// handing back the kept canvas, repairing parts of it, or building it anew. The screen in turn
// draws each window and uses the windows' damage, shifted to screen pixels, to repair its own kept
// image. Renderers, pictures and canvases are kept per window key, so a key has to go on meaning
// the same window. Kept images are shared with the frames handed out, so they are copied before
// being drawn on while shared.
int scaled(int value, double scale) { return static_cast<int>(std::lround(value * scale)); }

// Multiplies channel by channel, with 255 as one: 0x80 under a tint of 0x80 gives 128 * 128 / 255
// = 64, and a tint channel of 0xFF leaves its channel unchanged.
std::uint32_t tinted(std::uint32_t rgb, std::uint32_t tint) {
    std::uint32_t out = 0;
    for (int shift : {16, 8, 0}) out |= (((rgb >> shift) & 0xFF) * ((tint >> shift) & 0xFF) / 255) << shift;
    return out;
}

pixman_color_t colour_of(std::uint32_t rgb) {
    return pixman_color_t{static_cast<std::uint16_t>(((rgb >> 16) & 0xFF) * 0x101),
                          static_cast<std::uint16_t>(((rgb >> 8) & 0xFF) * 0x101),
                          static_cast<std::uint16_t>((rgb & 0xFF) * 0x101), 0xFFFF};
}

// `source` stretched over the whole of `into`, bilinear, as gauges are.
void stretch(Image& into, const Image& source) {
    pixman_f_transform forward, reverse;
    // Pixman wants the map from destination to source, so the enlargement is built first and then
    // inverted. A source 200 wide drawn 100 wide has a forward factor of 0.5 and a reverse of 2.
    pixman_f_transform_init_scale(&forward, double(into.width()) / source.width(),
                                  double(into.height()) / source.height());
    pixman_f_transform_invert(&reverse, &forward);
    pixman_transform fixed;
    pixman_transform_from_pixman_f_transform(&fixed, &reverse);
    pixman_image_set_transform(source.get(), &fixed);
    pixman_image_set_filter(source.get(), PIXMAN_FILTER_BILINEAR, nullptr, 0);
    // Bilinear sampling at the border reads past the source. Repeating the edge pixels keeps the
    // border from fading into transparency.
    pixman_image_set_repeat(source.get(), PIXMAN_REPEAT_PAD);
    pixman_image_composite32(PIXMAN_OP_OVER, source.get(), nullptr, into.get(), 0, 0, 0, 0, 0, 0, into.width(),
                             into.height());
    // The transform and repeat belong to the source image itself, which the caller keeps and may
    // draw again, so they are put back.
    pixman_image_set_transform(source.get(), nullptr);
    pixman_image_set_repeat(source.get(), PIXMAN_REPEAT_NONE);
}

// A vertical gradient from `top` to `bottom` over rows y1 .. y2 of `into`.
void gradient(Image& into, int y1, int y2, std::uint32_t top, std::uint32_t bottom) {
    // A one-row screen puts the horizon at row 0, since 0.45 rounds to 0. The sky is then skipped
    // here and the ground fills the row.
    if (y2 <= y1) return;
    // Both points have x = 0, so the colour changes only from row to row.
    pixman_point_fixed_t p1{0, pixman_int_to_fixed(y1)}, p2{0, pixman_int_to_fixed(y2)};
    pixman_gradient_stop_t stops[2] = {{pixman_int_to_fixed(0), colour_of(top)},
                                       {pixman_int_to_fixed(1), colour_of(bottom)}};
    pixman_image_t* fill = pixman_image_create_linear_gradient(&p1, &p2, stops, 2);
    // The source offset is y1 as well, because the gradient's points are given in rows of `into`
    // and not relative to the filled strip.
    pixman_image_composite32(PIXMAN_OP_SRC, fill, nullptr, into.get(), 0, y1, 0, 0, 0, y1, into.width(), y2 - y1);
    pixman_image_unref(fill);
}

// Each gauge scaled with the window, edges rounded so neighbours that
// touch in the window still touch; one wholly outside the window's
// `width` x `height` is not drawn.
std::vector<Placement> scaled_gauges(const WindowPicture& window, double sx, double sy, int width, int height) {
    std::vector<Placement> placed;
    for (const Placement& p : window.gauges) {
        int x = scaled(p.x, sx), y = scaled(p.y, sy);
        Placement q{p.gauge, x, y, std::max(1, scaled(p.x + p.width, sx) - x),
                    std::max(1, scaled(p.y + p.height, sy) - y)};
        if (q.x < width && q.y < height && q.x + q.width > 0 && q.y + q.height > 0) placed.push_back(q);
    }
    return placed;
}

bool same_places(const std::vector<Placement>& a, const std::vector<Placement>& b) {
    auto same_place = [](const Placement& p, const Placement& q) {
        return p.gauge == q.gauge && p.x == q.x && p.y == q.y && p.width == q.width && p.height == q.height;
    };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), same_place);
}

}  // namespace

WindowPainter::WindowPainter(PanelHost& host) : host_(host) {}

WindowPainter::~WindowPainter() = default;

Frame WindowPainter::draw(int key, const WindowPicture& window, int width, int height, const FrameOptions& options) {
    return paint(key, window, width, height, options, false);
}

Frame WindowPainter::draw_full(int key, const WindowPicture& window, int width, int height,
                               const FrameOptions& options) {
    return paint(key, window, width, height, options, true);
}

Frame WindowPainter::paint(int key, const WindowPicture& window, int width, int height, const FrameOptions& options,
                           bool full) {
    Frame frame;
    if (width == 0 && height == 0) {
        width = window.width;
        height = window.height;
    }
    if (window.width < 1 || window.height < 1 || width < 1 || height < 1 || width > kMaxImageSide ||
        height > kMaxImageSide) {
        frame.error = "panel: a window of " + std::to_string(window.width) + "x" + std::to_string(window.height) +
                      " drawn " + std::to_string(width) + "x" + std::to_string(height) +
                      " pixels; a window is drawn 1 to " + std::to_string(kMaxImageSide) + " pixels a side";
        return frame;
    }
    const bool night = options.night || host_.token(kPanelLightToken) == 1.0;
    // The gauges first: when none repainted and the window is drawn as
    // last time, the window is the one kept from then.
    Frame gauges;
    std::vector<Placement> placed =
        scaled_gauges(window, double(width) / window.width, double(height) / window.height, width, height);
    // The gauges are drawn from the top-left corner of them all: a gauge
    // left of or above the window lies partly over its edge, and the
    // window's canvas clips it there.
    int left = 0, top = 0;
    for (const Placement& p : placed) left = std::min(left, p.x), top = std::min(top, p.y);
    if (!placed.empty()) {
        std::vector<Placement> from_corner = placed;
        for (Placement& p : from_corner) p.x -= left, p.y -= top;
        auto& renderer = renderers_[key];
        if (!renderer) renderer = std::make_unique<Renderer>(host_);
        gauges = full ? renderer->draw_full(from_corner, options) : renderer->draw(from_corner, options);
        if (!gauges.ok()) return gauges;
        frame.repainted = gauges.repainted;
        // The damage on the window's canvas, within it.
        std::vector<pixman_box32_t> within;
        for (pixman_box32_t box : gauges.damage) {
            box = pixman_box32_t{std::max(0, box.x1 + left), std::max(0, box.y1 + top), std::min(width, box.x2 + left),
                                 std::min(height, box.y2 + top)};
            if (box.x1 < box.x2 && box.y1 < box.y2) within.push_back(box);
        }
        gauges.damage = std::move(within);
    }
    KeptWindow& last = windows_[key];
    const bool as_before = !full && !last.canvas.empty() && last.canvas.width() == width &&
                           last.canvas.height() == height && last.night == night && last.tint == options.night_tint &&
                           last.picture == window.picture && last.colour == window.colour &&
                           same_places(placed, last.gauges);
    if (as_before && (placed.empty() || gauges.damage.empty())) {
        frame.image = last.canvas.share();
        return frame;
    }
    if (as_before && !placed.empty() && (window.picture == nullptr || !pictures_[key].stretched.empty())) {
        redraw_under_gauges(last, key, window, gauges, left, top,
                            night ? tinted(window.colour, options.night_tint) : window.colour);
        frame.image = last.canvas.share();
        frame.damage = std::move(gauges.damage);
        return frame;
    }
    ImageResult drawn =
        window.picture == nullptr
            ? ImageResult{filled(width, height, night ? tinted(window.colour, options.night_tint) : window.colour), {}}
            : picture_canvas(key, window, width, height, night, options.night_tint);
    frame.error = std::move(drawn.error);
    Image canvas = std::move(drawn.image);
    if (canvas.empty()) return frame;
    if (!placed.empty()) paste(canvas, gauges.image, left, top);
    frame.damage = {pixman_box32_t{0, 0, width, height}};
    // Drawn from nothing, the kept window stays as it was.
    if (!full)
        last = KeptWindow{canvas.share(), night, options.night_tint, window.picture, window.colour, std::move(placed)};
    frame.image = std::move(canvas);
    return frame;
}

// Drawn again only where the gauges changed: the window's own picture or
// colour there, the gauges over it.
void WindowPainter::redraw_under_gauges(KeptWindow& last, int key, const WindowPicture& window, const Frame& gauges,
                                        int left, int top, std::uint32_t rgb) {
    if (last.canvas.shared()) last.canvas = last.canvas.copy();
    const Image* picture = window.picture != nullptr ? &pictures_[key].stretched : nullptr;
    pixman_color_t colour = colour_of(rgb);
    for (const pixman_box32_t& box : gauges.damage) {
        int x = box.x1, y = box.y1, w = box.x2 - box.x1, h = box.y2 - box.y1;
        if (picture != nullptr)
            pixman_image_composite32(PIXMAN_OP_SRC, picture->get(), nullptr, last.canvas.get(), x, y, 0, 0, x, y, w, h);
        else
            pixman_image_fill_boxes(PIXMAN_OP_SRC, last.canvas.get(), &colour, 1, &box);
        pixman_image_composite32(PIXMAN_OP_OVER, gauges.image.get(), nullptr, last.canvas.get(), x - left, y - top, 0,
                                 0, x, y, w, h);
    }
}

// The window's picture stretched over a canvas of its size, dimmed at
// night; the picture as an image, dimmed and stretched, is kept for the
// window's next frames. An error when the picture cannot be used.
ImageResult WindowPainter::picture_canvas(int key, const WindowPicture& window, int width, int height, bool night,
                                          std::uint32_t tint) {
    KeptPicture& kept = pictures_[key];
    if (kept.bitmap != window.picture || kept.plain.empty()) {
        ImageResult picture = image_of_bitmap(*window.picture, true);
        if (!picture.ok()) return ImageResult{Image(), "panel: the window's picture: " + picture.error};
        kept = KeptPicture{};
        kept.bitmap = window.picture;
        kept.plain = std::move(picture.image);
    }
    if (night && (kept.dimmed.empty() || kept.tint != tint)) {
        kept.dimmed = dimmed(kept.plain, tint);
        kept.tint = tint;
    }
    if (kept.stretched.empty() || kept.stretched.width() != width || kept.stretched.height() != height ||
        kept.stretched_night != night || (night && kept.stretched_tint != tint)) {
        kept.stretched = Image(width, height);
        stretch(kept.stretched, night ? kept.dimmed : kept.plain);
        kept.stretched_night = night;
        kept.stretched_tint = tint;
    }
    return ImageResult{kept.stretched.copy(), {}};
}

Frame WindowPainter::screen(int width, int height, const std::vector<ScreenWindow>& windows,
                            const FrameOptions& options, bool from_nothing) {
    Frame frame;
    if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide) {
        frame.error = "panel: a screen of " + std::to_string(width) + "x" + std::to_string(height) +
                      " pixels; a screen is 1 to " + std::to_string(kMaxImageSide) + " pixels a side";
        return frame;
    }
    const bool night = options.night || host_.token(kPanelLightToken) == 1.0;
    // The panel's tint is its lighting: the outside is darkened as the host
    // dims, whatever the panel's light.
    auto outside = [&](std::uint32_t rgb) { return night ? tinted(rgb, kNightTint) : rgb; };
    bool changed = from_nothing || screen_.empty();
    if (outside_.empty() || outside_.width() != width || outside_.height() != height || outside_night_ != night) {
        outside_ = Image(width, height);
        int horizon = static_cast<int>(std::lround(height * kHorizon));
        gradient(outside_, 0, horizon, outside(kSkyTop), outside(kSkyHorizon));
        gradient(outside_, horizon, height, outside(kGroundHorizon), outside(kGroundNear));
        outside_night_ = night;
        changed = true;
    }
    // Each window drawn (a window kept as it was comes back with the same
    // pixels); the screen composed again only when one of them or their
    // places changed.
    std::vector<Frame> drawn;
    std::vector<KeptScreenWindow> now;
    for (const ScreenWindow& w : windows) {
        drawn.push_back(from_nothing ? draw_full(w.key, *w.window, w.width, w.height, options)
                                     : draw(w.key, *w.window, w.width, w.height, options));
        if (!drawn.back().ok()) return std::move(drawn.back());
        frame.repainted += drawn.back().repainted;
        now.push_back(KeptScreenWindow{w.key, w.x, w.y, w.width, w.height});
    }
    changed = changed || now != screen_windows_;
    if (!changed) {
        // The same windows in the same places: composed again only where
        // one of them changed, every window over the outside there in turn.
        if (screen_.shared()) screen_ = screen_.copy();
        for (std::size_t i = 0; i < windows.size(); ++i)
            for (const pixman_box32_t& box : drawn[i].damage) {
                const int wx = windows[i].x, wy = windows[i].y;
                PixelBox on_screen = PixelBox::between(box.x1 + wx, box.y1 + wy, box.x2 + wx, box.y2 + wy)
                                         .clipped_to(PixelBox{0, 0, width, height});
                if (on_screen.empty()) continue;
                const int x = on_screen.x, y = on_screen.y, w = on_screen.width, h = on_screen.height;
                pixman_image_composite32(PIXMAN_OP_SRC, outside_.get(), nullptr, screen_.get(), x, y, 0, 0, x, y, w, h);
                for (std::size_t j = 0; j < windows.size(); ++j)
                    pixman_image_composite32(PIXMAN_OP_OVER, drawn[j].image.get(), nullptr, screen_.get(),
                                             x - windows[j].x, y - windows[j].y, 0, 0, x, y, w, h);
                frame.damage.push_back(pixman_box32_t{x, y, x + w, y + h});
            }
        frame.image = screen_.share();
        return frame;
    }
    frame.damage = {pixman_box32_t{0, 0, width, height}};
    Image view = outside_.copy();
    for (std::size_t i = 0; i < windows.size(); ++i) paste(view, drawn[i].image, windows[i].x, windows[i].y);
    if (!from_nothing) {
        screen_ = view.share();
        screen_windows_ = std::move(now);
    }
    frame.image = std::move(view);
    return frame;
}

}  // namespace panel_host
