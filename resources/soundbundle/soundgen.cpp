// Build-time tool: draws one short sound as raw 16-bit mono PCM at 44.1 kHz
// (little-endian), which the build then encodes with ffmpeg. A sound is a row
// of equally long notes, each a soft bell tone that fades out.
//
// soundgen <out.pcm> <note length ms> <note>...
//   note: a pitch C0..B8 with an optional # or b ("G#5", "Bb4"), several
//   pitches joined by '+' for a chord ("C6+E6"), or '-' for a rest.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kSampleRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kAttackSeconds = 0.005;
constexpr double kPeak = 0.45;  // of full scale, shared by the voices of a chord

// Frequency of a pitch such as "A4" (440 Hz) or "C#5"; negative when it is not one.
double frequencyOf(const std::string &pitch)
{
    static const int semitoneOfLetter[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (pitch.size() < 2 || pitch[0] < 'A' || pitch[0] > 'G')
        return -1;
    int semitone = semitoneOfLetter[pitch[0] - 'A'];
    size_t pos = 1;
    if (pitch[pos] == '#') {
        ++semitone;
        ++pos;
    } else if (pitch[pos] == 'b') {
        --semitone;
        ++pos;
    }
    if (pos + 1 != pitch.size() || pitch[pos] < '0' || pitch[pos] > '8')
        return -1;
    const int octave = pitch[pos] - '0';
    const int fromA4 = (octave - 4) * 12 + semitone - 9;
    return 440.0 * std::pow(2.0, fromA4 / 12.0);
}

bool parseNote(const std::string &note, std::vector<double> &frequencies)
{
    frequencies.clear();
    if (note == "-")
        return true;
    size_t start = 0;
    while (start <= note.size()) {
        const size_t plus = note.find('+', start);
        const std::string pitch = note.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        const double frequency = frequencyOf(pitch);
        if (frequency <= 0)
            return false;
        frequencies.push_back(frequency);
        if (plus == std::string::npos)
            break;
        start = plus + 1;
    }
    return !frequencies.empty();
}

void appendNote(std::vector<int16_t> &samples, const std::vector<double> &frequencies, int noteSamples)
{
    const double decayPerSecond = 6.0;
    for (int i = 0; i < noteSamples; ++i) {
        const double t = double(i) / kSampleRate;
        double value = 0;
        for (double f : frequencies)  // fundamental with a quiet octave for a bell colour
            value += std::sin(2 * kPi * f * t) + 0.3 * std::sin(4 * kPi * f * t);
        if (!frequencies.empty())
            value /= frequencies.size() * 1.3;
        const double attack = t < kAttackSeconds ? t / kAttackSeconds : 1.0;
        // The last 3 ms fade to silence so notes join without a click.
        const double tail = std::min(1.0, double(noteSamples - i) / (0.003 * kSampleRate));
        const double envelope = attack * std::exp(-decayPerSecond * t) * tail;
        samples.push_back(int16_t(std::lround(value * envelope * kPeak * 32767)));
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: soundgen <out.pcm> <note length ms> <note>...\n");
        return 2;
    }
    const int noteMs = std::atoi(argv[2]);
    if (noteMs <= 0 || noteMs > 5000) {
        std::fprintf(stderr, "soundgen: bad note length '%s'\n", argv[2]);
        return 2;
    }
    const int noteSamples = kSampleRate * noteMs / 1000;
    std::vector<int16_t> samples;
    std::vector<double> frequencies;
    for (int i = 3; i < argc; ++i) {
        if (!parseNote(argv[i], frequencies)) {
            std::fprintf(stderr, "soundgen: bad note '%s'\n", argv[i]);
            return 2;
        }
        appendNote(samples, frequencies, noteSamples);
    }

    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    for (int16_t sample : samples) {
        const unsigned char bytes[2] = {static_cast<unsigned char>(uint16_t(sample) & 0xff),
                                        static_cast<unsigned char>(uint16_t(sample) >> 8)};
        out.write(reinterpret_cast<const char *>(bytes), 2);
    }
    out.close();
    if (!out) {
        std::fprintf(stderr, "soundgen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
