// The server's own pages (host/serve/web/), built into the program: nothing
// else of the file system is served but the sound folder's WAV files.
#pragma once

#include <string_view>

namespace panel_host {

struct WebPage {
    std::string_view name;          // the file's name in host/serve/web/
    std::string_view content_type;  // as the response names it
    std::string_view body;
};

// The page of that file name, or null.
const WebPage* find_web_page(std::string_view name);

}  // namespace panel_host
