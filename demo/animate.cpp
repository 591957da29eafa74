// gauge-animate: turns the frames a demo run wrote (PNG pictures of one
// size, in name order) into one animated WebP, with libwebp's animation
// encoder.
//
//   gauge-animate --delay MS [--quality Q] [--width W] OUT.webp FRAME.png ...
//
// --width scales every frame to W pixels wide, keeping its shape.
//
// The animation is written whole or not at all (host/common/output_file.h):
// a failed run leaves nothing that could pass for a finished animation, and
// an animation that stood under the name stays. Only regular files are
// read. Every failure is one line naming the file and what is wrong, exit
// status 2.
#include <png.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "common/file_checks.h"
#include "common/output_file.h"
#include "common/printable.h"

namespace {

// Limits the sides of each frame read and also the value of --width.
constexpr int kMaxSide = 4096;
// With the longest delay, 10000 frames of 60000 ms end at 600,000,000 ms, which still fits the int
// timestamp in main.
constexpr std::size_t kMaxFrames = 10000;

// Decoded pixels, four bytes each in the order R, G, B, A, with no padding between rows.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// Carries one finished error line from any depth up to the handler in main, which prints it and
// returns 2.
struct Failure {
    std::string line;
};

// Throwing instead of exiting lets the guards on the way up free the libpng and libwebp objects.
[[noreturn]] void fail(const std::string& line) { throw Failure{line}; }

Picture read_picture(const std::string& path) {
    // No larger than a picture of kMaxSide a side could be.
    if (auto why = panel_host::unreadable_file(path, "PNG picture", 256u << 20); !why.empty()) fail(path + ": " + why);
    // libpng's simplified interface requires the structure to be zeroed and its version set before
    // the first call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // This reads only the header, so the size can be checked before any memory is reserved for
    // pixels.
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0)
        fail(path + ": not a readable PNG picture (" + image.message + ")");
    std::unique_ptr<png_image, void (*)(png_image*)> guard(&image, png_image_free);
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide)
        fail(path + ": " + std::to_string(image.width) + "x" + std::to_string(image.height) +
             " is not a picture size this tool takes (1 to " + std::to_string(kMaxSide) + " a side)");
    // Asks libpng to convert every kind of PNG to 8-bit RGBA. It must be set before
    // PNG_IMAGE_SIZE, which works from it: 640x480 needs 1,228,800 bytes.
    image.format = PNG_FORMAT_RGBA;
    Picture picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgba.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows packed without gaps, as the import in main expects.
    if (png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr) == 0)
        fail(path + ": cannot be read to its end (" + image.message + ")");
    return picture;
}

int usage(const std::string& why) {
    std::cerr << "gauge-animate: " << panel_host::printable_message(why) << "\n"
              << "usage: gauge-animate --delay MS [--quality Q] [--width W] OUT.webp FRAME.png ...\n";
    return 2;
}

// Returns the number, or -1 for anything malformed or out of range, which works because no caller
// passes a negative low. errno is cleared first since strtol sets it on overflow but never resets
// it. Empty text needs its own test, as its end pointer already stands on the terminator; "12x"
// fails because the pointer stops at the x.
int parse_whole(const std::string& text, int low, int high) {
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || value < low || value > high) return -1;
    return static_cast<int>(value);
}

}  // namespace

int main(int argc, char** argv) {
    int delay_ms = -1;
    int quality = 80;
    int scaled_width = 0;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--delay" || arg == "--quality" || arg == "--width") {
            if (i + 1 >= argc) return usage(arg + " needs a value");
            int low = arg == "--quality" ? 0 : 1;
            int high = arg == "--delay" ? 60000 : arg == "--quality" ? 100 : kMaxSide;
            // Stepping i here consumes the value, so "--delay -5" is reported as out of range and
            // not as an unknown option.
            int value = parse_whole(argv[++i], low, high);
            if (value < 0) return usage(arg + " " + argv[i] + " is out of range");
            (arg == "--delay" ? delay_ms : arg == "--quality" ? quality : scaled_width) = value;
        } else if (!arg.empty() && arg[0] == '-') {
            return usage("unknown option " + arg);
        } else {
            // Options may stand between the names; the first name is the output and the rest are
            // frames in playing order.
            files.push_back(arg);
        }
    }
    if (delay_ms < 0) return usage("--delay is needed");
    if (files.size() < 2) return usage("an output file and at least one frame are needed");
    if (files.size() - 1 > kMaxFrames) return usage("more than " + std::to_string(kMaxFrames) + " frames");
    const std::string out = files.front();
    try {
        // Read ahead of the loop because the encoder needs the canvas size when it is created.
        Picture first = read_picture(files[1]);
        WebPAnimEncoderOptions options;
        if (!WebPAnimEncoderOptionsInit(&options)) fail("gauge-animate: libwebp is of another version");
        // Zero makes the animation repeat without end.
        options.anim_params.loop_count = 0;
        options.allow_mixed = 0;
        // Height follows the width in proportion, rounded down: 1280x720 at width 640 becomes
        // 640x360. A very flat frame, such as 4096x1 at width 100, would come to 0 and is raised
        // to 1.
        const int out_width = scaled_width > 0 ? scaled_width : first.width;
        const int out_height =
            std::max(1, static_cast<int>(static_cast<long long>(first.height) * out_width / first.width));
        std::unique_ptr<WebPAnimEncoder, void (*)(WebPAnimEncoder*)> encoder(
            WebPAnimEncoderNew(out_width, out_height, &options), WebPAnimEncoderDelete);
        if (!encoder) fail(out + ": the encoder could not be set up");
        WebPConfig config;
        if (!WebPConfigInit(&config)) fail("gauge-animate: libwebp is of another version");
        config.lossless = 0;
        config.quality = static_cast<float>(quality);
        int timestamp = 0;
        const int width = first.width, height = first.height;
        for (std::size_t i = 1; i < files.size(); ++i) {
            // The first picture is moved in, not decoded again; the others are read one per turn,
            // so the decoded frames are never all in memory together.
            Picture picture = i == 1 ? std::move(first) : read_picture(files[i]);
            if (picture.width != width || picture.height != height)
                fail(files[i] + ": " + std::to_string(picture.width) + "x" + std::to_string(picture.height) +
                     ", where the first frame is " + std::to_string(width) + "x" + std::to_string(height));
            WebPPicture frame;
            if (!WebPPictureInit(&frame)) fail("gauge-animate: libwebp is of another version");
            // Keeps the imported pixels as ARGB, the form the animation encoder works with.
            frame.use_argb = 1;
            frame.width = picture.width;
            frame.height = picture.height;
            // Frees the frame's pixels at the end of each turn, also when a later step throws.
            std::unique_ptr<WebPPicture, void (*)(WebPPicture*)> frame_guard(&frame, WebPPictureFree);
            if (!WebPPictureImportRGBA(&frame, picture.rgba.data(), picture.width * 4))
                fail(files[i] + ": could not be taken into a frame");
            // Comparing widths is enough: with an unchanged width the computed height equals the
            // original one.
            if (out_width != picture.width && !WebPPictureRescale(&frame, out_width, out_height))
                fail(files[i] + ": could not be scaled to " + std::to_string(out_width) + " pixels wide");
            // The timestamp is when the frame starts, so a frame's duration is known only from the
            // next one.
            if (!WebPAnimEncoderAdd(encoder.get(), &frame, timestamp, &config))
                fail(files[i] + ": the encoder refused the frame (" + WebPAnimEncoderGetError(encoder.get()) + ")");
            timestamp += delay_ms;
        }
        // A null frame marks the end and so gives the last frame its duration: three frames at 100
        // ms start at 0, 100 and 200, and this closes at 300.
        WebPAnimEncoderAdd(encoder.get(), nullptr, timestamp, nullptr);
        WebPData data;
        WebPDataInit(&data);
        if (!WebPAnimEncoderAssemble(encoder.get(), &data))
            fail(out + ": the animation could not be assembled (" + WebPAnimEncoderGetError(encoder.get()) + ")");
        // The assembled bytes belong to the caller and must outlive the write below.
        std::unique_ptr<WebPData, void (*)(WebPData*)> data_guard(&data, WebPDataClear);
        std::string error =
            panel_host::write_file(out, std::string_view(reinterpret_cast<const char*>(data.bytes), data.size));
        if (!error.empty()) fail(error);
        // The output name is not counted as a frame, and the size is rounded down to whole KiB.
        std::cout << panel_host::printable_message(out) << ": " << files.size() - 1 << " frames, " << data.size / 1024
                  << " KiB\n";
    } catch (const Failure& failure) {
        std::cerr << panel_host::printable_message(failure.line) << "\n";
        return 2;
    }
    return 0;
}
