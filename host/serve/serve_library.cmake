# The live panel's server. Boost.Beast and Asio are header-only: natively
# from the distribution's /usr/include; for win32 the cross compiler gets a
# folder of its own holding only a link to the distribution's boost/, so no
# other host header can reach the Windows build.
find_path(GAUGE_BOOST_INCLUDE boost/beast.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
if(NOT GAUGE_BOOST_INCLUDE)
    message(FATAL_ERROR "Boost.Beast not found in /usr/include: run scripts/setup.sh (libboost-dev)")
endif()
set(serve_boost_include ${GAUGE_BOOST_INCLUDE})
if(GAUGE_TARGET_WIN32)
    set(serve_boost_include ${CMAKE_BINARY_DIR}/boost_include)
    file(MAKE_DIRECTORY ${serve_boost_include})
    file(CREATE_LINK ${GAUGE_BOOST_INCLUDE}/boost ${serve_boost_include}/boost SYMBOLIC)
endif()

set(serve_web_pages
    ${CMAKE_CURRENT_SOURCE_DIR}/serve/web/panel.html
    ${CMAKE_CURRENT_SOURCE_DIR}/serve/web/live.js
    ${CMAKE_CURRENT_SOURCE_DIR}/serve/web/live.css)
add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/web_pages.cpp
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/serve/embed_pages.py
            ${CMAKE_CURRENT_BINARY_DIR}/web_pages.cpp ${serve_web_pages}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/serve/embed_pages.py ${serve_web_pages}
    COMMENT "The live panel's pages")

# What does not need the network library, apart: its tests build quickly.
add_library(panel_live STATIC
    serve/live_panel.cpp
    serve/live_input.cpp
    serve/live_views.cpp
    serve/live_watch.cpp
    serve/page_tables.cpp
    serve/session_record.cpp
    serve/sound_calls.cpp
    serve/frame_stream.cpp
    serve/client_message.cpp
    serve/json_writer.cpp
    serve/live_messages.cpp)
target_link_libraries(panel_live PUBLIC panel_host)
target_compile_options(panel_live PRIVATE -Wall -Wextra -Werror)

add_library(panel_serve STATIC
    serve/web_server.cpp
    serve/live_server.cpp
    serve/ws_client.cpp
    serve/serve_command.cpp
    ${CMAKE_CURRENT_BINARY_DIR}/web_pages.cpp)
target_link_libraries(panel_serve PUBLIC panel_live)
target_include_directories(panel_serve SYSTEM PRIVATE ${serve_boost_include})
target_compile_options(panel_serve PRIVATE -Wall -Wextra -Werror)
target_compile_definitions(panel_serve PRIVATE
    GAUGE_DEFAULT_DIST_DIR="${GAUGE_TEST_PATH_PREFIX}${GAUGE_DIST_DIR}"
    GAUGE_DEFAULT_MODULE_DIR="${GAUGE_TEST_PATH_PREFIX}${CMAKE_BINARY_DIR}/modules"
    BOOST_ASIO_NO_DEPRECATED
    BOOST_BEAST_USE_STD_STRING_VIEW)
if(GAUGE_TARGET_WIN32)
    target_compile_definitions(panel_serve PRIVATE _WIN32_WINNT=0x0601 WIN32_LEAN_AND_MEAN)
    # The cross compiler's -O3 inlines Beast's own inflate tables into our
    # file and then misreads their bounds (a known GCC 12 false positive).
    target_compile_options(panel_serve PRIVATE -Wno-array-bounds)
    target_link_libraries(panel_serve PUBLIC ws2_32 mswsock)
else()
    find_package(Threads REQUIRED)
    target_link_libraries(panel_serve PUBLIC Threads::Threads)
endif()
