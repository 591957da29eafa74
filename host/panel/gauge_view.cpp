// The read interface of a gauge (gauge_view.h) over the panel's inner
// records, and the two steps it lets a caller take: a generate for a new
// size, and calls straight into a module known to come from it.
#include "panel/gauge_view.h"

#include "panel/panel_state.h"

namespace panel_host {

namespace {

// Null stands for both a missing gauge and an index outside the chain, so callers need one test.
// The pointer goes into the gauge's own element list and is good only while that list stays in
// place.
const ElementState* element_in(const Gauge* gauge, int index) {
    if (gauge == nullptr || index < 0 || static_cast<std::size_t>(index) >= gauge->elements.size()) return nullptr;
    return &gauge->elements[static_cast<std::size_t>(index)];
}

}  // namespace

// gauge_ is looked up through state_, so state_ must stay declared first in the class. The lookup
// happens once; later calls read through the kept pointer.
GaugeView::GaugeView(const PanelHost& host, int gauge)
    : state_(&PanelAccess::of(host)), gauge_(state_->gauge_at(gauge)) {}

bool GaugeView::loaded() const { return gauge_ != nullptr && gauge_->loaded(); }

// The static empty string gives the returned reference something to refer to after the call when
// there is no gauge.
const std::string& GaugeView::name() const {
    static const std::string none;
    return gauge_ != nullptr ? gauge_->record.name : none;
}

const std::string& GaugeView::module_name() const {
    static const std::string none;
    return gauge_ != nullptr ? gauge_->module_name : none;
}

int GaugeView::background_width() const { return gauge_ != nullptr ? gauge_->background_width : 0; }

int GaugeView::background_height() const { return gauge_ != nullptr ? gauge_->background_height : 0; }

const std::map<UINT32, Bitmap>& GaugeView::bitmaps() const {
    static const std::map<UINT32, Bitmap> none;
    return gauge_ != nullptr ? gauge_->bitmaps : none;
}

// The pointer leads into the gauge's bitmap map, which kill_pass clears, so it must not be kept
// across a kill.
const Bitmap* GaugeView::bitmap(UINT32 id) const {
    if (gauge_ == nullptr) return nullptr;
    auto found = gauge_->bitmaps.find(id);
    return found != gauge_->bitmaps.end() ? &found->second : nullptr;
}

int GaugeView::element_count() const { return gauge_ != nullptr ? static_cast<int>(gauge_->elements.size()) : 0; }

// For an icon, shown.bitmap_id already includes the picture: first bitmap 100 showing picture 2
// gives 102.
PlacedElement GaugeView::element(int index) const {
    PlacedElement placed;
    const ElementState* element = element_in(gauge_, index);
    if (element == nullptr) return placed;
    const CheckedElement& record = element->record;
    placed.kind = record.kind;
    placed.position = record.position;
    placed.pivot = record.header->ofs;
    placed.shown = view_of(*state_, *element);
    placed.record = record.header;
    return placed;
}

const std::vector<CalibrationRow>& GaugeView::calibration(int index) const {
    static const std::vector<CalibrationRow> none;
    const ElementState* element = element_in(gauge_, index);
    return element != nullptr ? element->calibration : none;
}

// Tests loaded(), not just for null, so a gauge still held but unloaded gives no rows.
const std::vector<MouseRow>& GaugeView::mouse_rows() const {
    static const std::vector<MouseRow> none;
    return loaded() ? gauge_->record.child_rows : none;
}

void generate_for_new_size(PanelHost& host, int gauge) {
    PanelHost::State& state = PanelAccess::of(host);
    if (state.gauge_at(gauge) != nullptr) state.generate_one(gauge, kGeneratePhaseResize);
}

// Saves the caller's context before replacing it; a scope for gauge 2 opened inside one for gauge
// 1 hands back 1 when it ends.
ModuleCaller::ModuleCaller(PanelHost& host, int gauge) {
    CallContext& call = current_call();
    saved_host_ = call.host;
    saved_gauge_ = call.gauge;
    call = CallContext{&PanelAccess::of(host), gauge};
}

// Scopes must end in reverse order of their start, or an outdated context is put back.
ModuleCaller::~ModuleCaller() { current_call() = CallContext{saved_host_, saved_gauge_}; }

}  // namespace panel_host
