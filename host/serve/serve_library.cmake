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

# Every page, script and style sheet in web/ is built in, under its own name.
file(GLOB serve_web_pages CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/serve/web/*.html
    ${CMAKE_CURRENT_SOURCE_DIR}/serve/web/*.js
    ${CMAKE_CURRENT_SOURCE_DIR}/serve/web/*.css)
list(SORT serve_web_pages)
add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/web_pages.cpp
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/serve/embed_pages.py
            ${CMAKE_CURRENT_BINARY_DIR}/web_pages.cpp ${serve_web_pages}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/serve/embed_pages.py ${serve_web_pages}
    COMMENT "The live panel's pages")

host_layer(serve BELOW scenario SOURCES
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
    serve/live_messages.cpp
    serve/web_server.cpp
    serve/live_server.cpp
    serve/ws_client.cpp
    serve/request_target.cpp
    serve/pairing.cpp
    serve/qr_code.cpp
    ${CMAKE_CURRENT_BINARY_DIR}/web_pages.cpp)
target_include_directories(host_serve SYSTEM PRIVATE ${serve_boost_include})
target_compile_definitions(host_serve PRIVATE
    BOOST_ASIO_NO_DEPRECATED
    BOOST_BEAST_USE_STD_STRING_VIEW)
if(GAUGE_TARGET_WIN32)
    target_compile_definitions(host_serve PRIVATE _WIN32_WINNT=0x0601 WIN32_LEAN_AND_MEAN)
    # The cross compiler's -O3 inlines Beast's own inflate tables into the
    # server and then misreads their bounds (a known GCC 12 false positive).
    target_compile_options(host_serve PRIVATE -Wno-array-bounds)
    # bcrypt: the pairing token's random bytes.
    target_link_libraries(host_serve PUBLIC ws2_32 mswsock bcrypt)
else()
    find_package(Threads REQUIRED)
    target_link_libraries(host_serve PUBLIC Threads::Threads)
    # The pairing address as a QR code in the terminal (natively only: the
    # Windows program prints the address alone).
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(GAUGE_QRENCODE IMPORTED_TARGET GLOBAL libqrencode)
    if(NOT GAUGE_QRENCODE_FOUND)
        message(FATAL_ERROR "libqrencode not found: run scripts/setup.sh (libqrencode-dev)")
    endif()
    target_link_libraries(host_serve PRIVATE PkgConfig::GAUGE_QRENCODE)
    target_compile_definitions(host_serve PRIVATE GAUGE_HAVE_QRENCODE)
endif()
