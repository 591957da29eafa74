// The read interface the other layers draw a gauge from, on the dials
// fixture: the elements as the update pass placed them, the bitmaps the
// install pass loaded, a needle's calibration rows with their directions
// from its pivot, the mouse rows; and nothing of a gauge that is not loaded.
#include <gtest/gtest.h>

#include <string>

#include "fixture_events.h"
#include "panel/gauge_view.h"
#include "panel/panel_host.h"

namespace {

using panel_host::GaugeView;
using panel_host::PanelHost;

int load_dials(PanelHost& host) {
    auto outcome = host.load(std::string(GAUGE_MODULE_DIR) + "/host_dials" + GAUGE_MODULE_SUFFIX);
    EXPECT_TRUE(outcome.ok()) << outcome.error;
    return outcome.gauge;
}

TEST(GaugeView, ShowsTheGaugeAsTheHostPlacedIt) {
    PanelHost host;
    int dials = load_dials(host);
    ASSERT_GE(dials, 0);
    host.start();
    host.set_token(DIALS_TOKEN(1), 5.0);
    host.set_token(DIALS_TOKEN(6), 2.0);
    host.set_token(DIALS_TOKEN(8), 3.0);
    host.update();

    const GaugeView view(host, dials);
    EXPECT_TRUE(view.loaded());
    EXPECT_EQ(view.name(), "dials");
    EXPECT_EQ(view.module_name(), "host_dials");
    EXPECT_EQ(view.background_width(), 100);
    EXPECT_EQ(view.background_height(), 80);
    ASSERT_EQ(view.element_count(), 9);

    // The rising needle, pivot (50, 40), its bitmap's pivot pixel (2, 2):
    // half way from 0 to 90 degrees at 5.
    auto needle = view.element(1);
    EXPECT_EQ(needle.kind, static_cast<UINT32>(ELEMENT_TYPE_NEEDLE));
    EXPECT_EQ(needle.position.x, 50);
    EXPECT_EQ(needle.position.y, 40);
    EXPECT_EQ(needle.pivot.x, 2);
    EXPECT_EQ(needle.pivot.y, 2);
    EXPECT_NEAR(needle.shown.needle_degrees, 45.0, 1e-9);
    EXPECT_TRUE(needle.shown.visible);
    EXPECT_NE(needle.record, nullptr);
    // Rows at (90, 40), (50, 80), (10, 40): east, south and west of the pivot.
    const auto& rows = view.calibration(1);
    ASSERT_EQ(rows.size(), 3u);
    const double values[] = {0.0, 10.0, 20.0}, directions[] = {0.0, 90.0, 180.0};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].value, values[i]);
        EXPECT_NEAR(rows[i].direction_degrees, directions[i], 1e-12) << "row " << i;
    }
    EXPECT_EQ(rows[1].point.x, 50);
    EXPECT_EQ(rows[1].point.y, 80);
    EXPECT_TRUE(view.calibration(6).empty()) << "an icon has no calibration";

    // The icon of pictures 0x2000 ..: picture 2 at value 2; the slider at x
    // scale 2 moved by 6 at value 3.
    auto icon = view.element(6);
    EXPECT_EQ(icon.shown.picture, 2);
    EXPECT_EQ(icon.shown.bitmap_id, 0x2002u);
    EXPECT_EQ(icon.position.x, 10);
    auto slider = view.element(8);
    EXPECT_EQ(slider.kind, static_cast<UINT32>(ELEMENT_TYPE_SLIDER));
    EXPECT_EQ(slider.shown.offset_x, 6.0);
    EXPECT_EQ(slider.position.y, 70);

    EXPECT_EQ(view.bitmaps().size(), 8u);
    ASSERT_NE(view.bitmap(0x1100), nullptr);
    EXPECT_EQ(view.bitmap(0x1100)->width, 44);
    EXPECT_EQ(view.bitmap(0x1100)->height, 5);
    EXPECT_EQ(view.bitmap(0x4000), nullptr);

    // Four child rows in table order; the parent row is not among them.
    const auto& mouse = view.mouse_rows();
    ASSERT_EQ(mouse.size(), 4u);
    EXPECT_EQ(mouse[1].box.x, 50);
    EXPECT_EQ(mouse[1].cursor, CursorUpArrow);
}

TEST(GaugeView, AGaugeNotLoadedShowsNothing) {
    PanelHost host;
    int dials = load_dials(host);
    ASSERT_GE(dials, 0);
    host.start();
    ASSERT_TRUE(host.unload(dials));
    for (int gauge : {dials, dials + 1, -1}) {
        const GaugeView view(host, gauge);
        EXPECT_FALSE(view.loaded()) << gauge;
        EXPECT_EQ(view.element_count(), 0) << gauge;
        EXPECT_EQ(view.element(0).kind, 0u) << gauge;
        EXPECT_TRUE(view.calibration(1).empty()) << gauge;
        EXPECT_TRUE(view.bitmaps().empty()) << gauge;
        EXPECT_TRUE(view.mouse_rows().empty()) << gauge;
        EXPECT_EQ(view.background_width(), 0) << gauge;
    }
}

}  // namespace
