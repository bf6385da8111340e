// Times a disk-map program from its start to the moment its map is on the
// screen, from outside, the same way for every program: it starts the command
// and looks at a rectangle of the X screen every few milliseconds until the
// rectangle holds many distinct colours (a painted map of shaded tiles has
// hundreds; a window's plain panels and lists a few dozen at most).
//
//   map_shown X Y W H COLOURS TIMEOUT_S -- COMMAND [ARG...]
//
// Prints the milliseconds from the start to the first such look, and the
// colours seen then; status 1 when the time ran out first. The command is
// killed (its process group) when the map shows or the time runs out.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <unordered_set>

namespace {

size_t DistinctColours(Display* display, int x, int y, int w, int h) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(w),
                              static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!image) return 0;
    std::unordered_set<unsigned long> colours;
    // Every second pixel of every second line: enough to tell a map from a panel.
    for (int row = 0; row < h; row += 2)
        for (int column = 0; column < w; column += 2)
            colours.insert(XGetPixel(image, column, row));
    XDestroyImage(image);
    return colours.size();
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
    for (;;) {
        const size_t colours = DistinctColours(display, x, y, w, h);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (colours >= wanted) {
            std::printf("%.0f ms %zu colours\n", seconds * 1000, colours);
            status = 0;
            break;
        }
        if (seconds > timeout || waitpid(child, nullptr, WNOHANG) == child) {
            std::printf("no map after %.0f ms (%zu colours)\n", seconds * 1000, colours);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(-child, SIGTERM);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    return status;
}
