// Times a disk-map program from its start to the moment its map is on the
// screen, from outside, the same way for every program: it starts the command
// and looks at a rectangle of the X screen every few milliseconds until the
// rectangle holds many distinct colours (a painted map of shaded tiles has
// hundreds; a window's plain panels and lists a few dozen at most).
//
//   map_shown X Y W H COLOURS TIMEOUT_S -- COMMAND [ARG...]
//
// COLOURS 0 asks for the moment the rectangle took the look it keeps to the
// end instead: it is watched for TIMEOUT_S seconds, and the time given is
// that of the first look equal to the last one with no other look between
// (for a map whose tiles are too many and too small to show many colours).
//
// Prints the milliseconds from the start to the first such look, and the
// colours seen then; status 1 when the time ran out first. The command is
// killed (its process group) when the map shows or the time runs out; one
// that ends by itself (a key sent to a program already running) is waited for.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <unordered_set>

namespace {

struct Look {
    size_t colours = 0;
    size_t hash = 0; // of every pixel
};

Look LookAt(Display* display, int x, int y, int w, int h) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(w),
                              static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!image) return {};
    Look look;
    look.hash = std::hash<std::string_view>{}(
        std::string_view(image->data, static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(h)));
    std::unordered_set<unsigned long> colours;
    // Every second pixel of every second line: enough to tell a map from a panel.
    for (int row = 0; row < h; row += 2)
        for (int column = 0; column < w; column += 2)
            colours.insert(XGetPixel(image, column, row));
    XDestroyImage(image);
    look.colours = colours.size();
    return look;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 9 || std::string(argv[7]) != "--") {
        std::fprintf(stderr, "usage: map_shown X Y W H COLOURS TIMEOUT_S -- COMMAND [ARG...]\n");
        return 2;
    }
    const int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
    const int w = std::atoi(argv[3]), h = std::atoi(argv[4]);
    const size_t wanted = static_cast<size_t>(std::atol(argv[5]));
    const double timeout = std::atof(argv[6]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "map_shown: no X display\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        execvp(argv[8], argv + 8);
        _exit(127);
    }
    setpgid(child, child);
    int status = 1;
    size_t lastHash = 0;
    double settledAt = 0; // when the look last changed
    for (;;) {
        const Look look = LookAt(display, x, y, w, h);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (wanted > 0 && look.colours >= wanted) {
            std::printf("%.0f ms %zu colours\n", seconds * 1000, look.colours);
            status = 0;
            break;
        }
        if (wanted == 0 && look.hash != lastHash) {
            lastHash = look.hash;
            settledAt = seconds;
        }
        // A command that only starts the map elsewhere (a key press sent to
        // a program already running) ends at once: the look goes on.
        if (seconds > timeout) {
            if (wanted == 0) {
                std::printf("%.0f ms settled, %zu colours\n", settledAt * 1000, look.colours);
                status = 0;
            } else {
                std::printf("no map after %.0f ms (%zu colours)\n", seconds * 1000, look.colours);
            }
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(-child, SIGTERM);
    waitpid(child, nullptr, 0); // reaps it whether it ended by itself or not
    XCloseDisplay(display);
    return status;
}
