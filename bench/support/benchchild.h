#pragma once

// What the benchmarks that measure a window against bare libvlc share: a
// display of their own (Xvfb), a test clip, and one measurement in a fresh
// child process whose result comes back through a pipe. The resident memory
// is residentmemory.h's.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace benchchild {

// An Xvfb of the size on a display number of its own: a server that cannot
// have the number it was given ends, and the next number is tried (asking the
// server to choose may hand out a number whose socket another server holds).
inline bool startDisplay(int width, int height, std::string *display, pid_t *server)
{
    const int first = 300 + int(getpid() % 500);
    for (int number = first; number < first + 40; ++number) {
        int channel[2];
        if (pipe(channel) != 0)
            return false;
        const pid_t child = fork();
        if (child == 0) {
            close(channel[0]);
            const std::string name = ":" + std::to_string(number);
            const std::string fd = std::to_string(channel[1]);
            const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
            execlp("Xvfb", "Xvfb", name.c_str(), "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                   "-nolisten", "tcp", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(channel[1]);
        // The server writes the number and then a newline, and ends if it
        // cannot write the newline: the pipe stays open until that came.
        char written[16] = {};
        size_t got = 0;
        while (child > 0 && got < sizeof written - 1 && !std::memchr(written, '\n', got)) {
            const ssize_t part = read(channel[0], written + got, sizeof written - 1 - got);
            if (part <= 0)
                break;
            got += size_t(part);
        }
        close(channel[0]);
        // A server that named its number and still runs serves it (one that
        // died right after, on a lock another server holds, does not).
        if (std::memchr(written, '\n', got) && std::atoi(written) == number && waitpid(child, nullptr, WNOHANG) == 0) {
            *server = child;
            *display = ":" + std::to_string(number);
            return true;
        }
        if (child > 0) {
            kill(child, SIGTERM);
            waitpid(child, nullptr, 0);
        }
    }
    return false;
}

// A test clip of that many seconds (1280x720 at 25 frames, a tone) at path,
// made with its folder.
inline bool makeClip(const std::string &folder, const std::string &path, int seconds)
{
    const std::string duration = std::to_string(seconds);
    const std::string command = "mkdir -p '" + folder +
        "' && ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=size=1280x720:rate=25:duration=" +
        duration + " -f lavfi -i sine=frequency=440:duration=" + duration +
        " -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -shortest '" + path + "'";
    return std::system(command.c_str()) == 0;
}

inline void stopDisplay(pid_t server)
{
    if (server > 0) {
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
    }
}

// Runs work in a fresh child (ended by an alarm after timeoutS) and returns
// what it produced; a default Sample when the child gave nothing.
template <class Sample>
Sample inChild(unsigned timeoutS, const std::function<Sample()> &work)
{
    int channel[2];
    if (pipe(channel) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        alarm(timeoutS);
        const Sample sample = work();
        const ssize_t written = write(channel[1], &sample, sizeof sample);
        _exit(written == ssize_t(sizeof sample) ? 0 : 1);
    }
    close(channel[1]);
    Sample sample;
    const bool sampleRead = child >= 0 && read(channel[0], &sample, sizeof sample) == ssize_t(sizeof sample);
    close(channel[0]);
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
    if (!sampleRead) {
        sample = {};
        // A child past its time ends by the alarm's signal.
        if (child > 0 && WIFSIGNALED(status))
            std::fprintf(stderr, "the measuring process ended by signal %d\n", WTERMSIG(status));
    }
    return sample;
}

} // namespace benchchild
