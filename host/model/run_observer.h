// What a model behind the panel is told of a scenario run, and what it adds
// to the run's summary. The runner knows the models it attaches only
// through this: it names no gauge, module or unit of theirs.
#pragma once

#include <string>
#include <vector>

#include "panel/panel_host.h"

namespace panel_host {

class RunObserver {
  public:
    virtual ~RunObserver() = default;
    // Every key event a gauge sends, once the host's key handler took it.
    virtual void key_event(const KeyEvent& event) = 0;
    // After every scenario line and every panel update; `updates` is the
    // number of panel updates run so far.
    virtual void settled(int updates) = 0;
    // Lines of the run's summary, without their indent.
    virtual std::vector<std::string> summary() const = 0;
};

}  // namespace panel_host
