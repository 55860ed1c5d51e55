// The orchestra and scores for Csound, and its timing.
#include "bench/csound_comparison.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include "render/renderer.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_directory.h"

namespace {

constexpr int Repeats = 10;
constexpr int Rounds = 24;

// An envelope as a linseg: its first value held from 0 to its first point,
// then each segment, times in seconds.
std::string Linseg(const EnvelopePoint* points, int count) {
    std::ostringstream out;
    out << "linseg " << points[0].value;
    int previous = 0;
    if (points[0].time > 0) {
        out << ", " << points[0].time / 1000.0 << ", " << points[0].value;
        previous = points[0].time;
    }
    for (int j = 1; j < count; ++j) {
        out << ", " << (points[j].time - previous) / 1000.0 << ", " << points[j].value;
        previous = points[j].time;
    }
    return out.str();
}

// The orchestra: instrument k + 1 sums the partials of instruments[k], each
// normalised by the peak sum, as the renderer does.
std::string Orchestra(const Instrument* instruments, int count, int ksmps) {
    std::ostringstream out;
    out << "sr = " << SampleRate << "\nksmps = " << ksmps << "\nnchnls = 1\n0dbfs = 1\n";
    for (int k = 0; k < count; ++k) {
        const Instrument& instrument = instruments[k];
        int peakSum = 0;
        out << "instr " << k + 1 << "\n";
        std::string sum = "0";
        for (int p = 0; p < instrument.partialCount; ++p) {
            const Partial& partial = instrument.partials[p];
            int peak = 0;
            for (int j = 0; j < partial.ampPointCount; ++j) {
                peak = std::max<int>(peak, partial.ampPoints[j].value);
            }
            peakSum += peak;
            out << "ka" << p << " " << Linseg(partial.ampPoints, partial.ampPointCount) << "\n";
            out << "kf" << p << " " << Linseg(partial.freqPoints, partial.freqPointCount) << "\n";
            out << "a" << p << " oscili ka" << p << ", kf" << p << ", 1\n";
            sum += " + a" + std::to_string(p);
        }
        out << "out (" << sum << ") / " << std::max(peakSum, 1) << "\nendin\n";
    }
    return out.str();
}

// Table 1, the oscillators' sine.
const std::string SineTable = "f1 0 16384 10 1\n";

// The score: the sine table, then the instruments one after another,
// repeats times over.
std::string Score(const Instrument* instruments, int count, int repeats) {
    std::ostringstream out;
    out << SineTable;
    double start = 0.0;
    for (int r = 0; r < repeats; ++r) {
        for (int k = 0; k < count; ++k) {
            const double duration = instruments[k].duration / 1000.0;
            out << "i" << k + 1 << " " << start << " " << duration << "\n";
            start += duration;
        }
    }
    out << "e\n";
    return out.str();
}

// The options that time synthesis alone: no sound output, no displays, no messages.
const std::string NoOutput = "-n -d -m0";

void WriteCsd(const std::filesystem::path& file, const std::string& options, const std::string& orchestra,
              const std::string& score) {
    std::ofstream(file) << "<CsoundSynthesizer>\n<CsOptions>\n"
                        << options << "\n</CsOptions>\n<CsInstruments>\n"
                        << orchestra << "</CsInstruments>\n<CsScore>\n"
                        << score << "</CsScore>\n</CsoundSynthesizer>\n";
}

// Microseconds csound takes over the file, from start to exit; infinity when
// it fails.
double TimeCsound(const std::filesystem::path& csound, const std::filesystem::path& file) {
    ChildSetup setup;
    setup.output = "/dev/null";
    setup.errors = "/dev/null";
    const auto start = std::chrono::steady_clock::now();
    ChildProcess child({csound.string(), file.string()}, setup);
    const ExitStatus status = child.Wait();
    const double time = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    return status.code == 0 ? time : std::numeric_limits<double>::infinity();
}

// A 10 ms frame, in samples.
constexpr size_t FrameSamples = SampleRate / 100;

// Level of each frame (root mean square about the frame's mean, which
// leaves out the offset that truncation to bytes gives), in dB full scale.
std::vector<double> FrameLevels(const std::vector<double>& samples) {
    std::vector<double> levels;
    for (size_t begin = 0; begin + FrameSamples <= samples.size(); begin += FrameSamples) {
        double mean = 0.0;
        for (size_t i = begin; i < begin + FrameSamples; ++i) {
            mean += samples[i];
        }
        mean /= FrameSamples;
        double power = 0.0;
        for (size_t i = begin; i < begin + FrameSamples; ++i) {
            power += (samples[i] - mean) * (samples[i] - mean);
        }
        levels.push_back(10.0 * std::log10(power / FrameSamples + 1e-20));
    }
    return levels;
}

// Frequencies (Hz) of the strongest local maxima of the magnitude spectrum,
// in steps of 5 Hz up to 7 kHz, of 4096 samples from 100 ms on under a Hann
// window; the strongest first, at most count of them.
std::vector<int> StrongestPeaks(const std::vector<double>& samples, size_t count) {
    constexpr int Step = 5;
    constexpr int Highest = 7000;
    constexpr size_t Begin = SampleRate / 10;
    constexpr size_t Length = 4096;
    if (samples.size() < Begin + Length) {
        return {};
    }
    std::vector<double> magnitude;
    for (int f = 0; f <= Highest; f += Step) {
        const std::complex<double> turn = std::polar(1.0, -2.0 * M_PI * f / SampleRate);
        std::complex<double> rotation = 1.0;
        std::complex<double> sum = 0.0;
        for (size_t i = 0; i < Length; ++i) {
            const double window = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / Length);
            sum += window * samples[Begin + i] * rotation;
            rotation *= turn;
        }
        magnitude.push_back(std::abs(sum));
    }
    std::vector<std::pair<double, int>> peaks;
    for (size_t b = 1; b + 1 < magnitude.size(); ++b) {
        if (magnitude[b] > magnitude[b - 1] && magnitude[b] >= magnitude[b + 1]) {
            peaks.emplace_back(magnitude[b], static_cast<int>(b) * Step);
        }
    }
    std::sort(peaks.rbegin(), peaks.rend());
    std::vector<int> frequencies;
    for (size_t p = 0; p < peaks.size() && p < count; ++p) {
        frequencies.push_back(peaks[p].second);
    }
    return frequencies;
}

}  // namespace

std::vector<float> RenderWithCsound(const Instrument* instruments, int count, int position, int ksmps) {
    const std::filesystem::path csound = FindProgram("csound");
    if (csound.empty()) {
        return {};
    }
    const ScratchDirectory scratch(ScratchDirectory::Use::Aside);
    const std::filesystem::path output = scratch / "note.raw";
    std::ostringstream score;
    score << SineTable << "i" << position + 1 << " 0 " << instruments[position].duration / 1000.0 << "\ne\n";
    // Raw 32-bit floats in the machine's own order, without a header.
    WriteCsd(scratch / "note.csd", "-d -m0 -h -f -o " + output.string(), Orchestra(instruments, count, ksmps),
             score.str());
    if (TimeCsound(csound, scratch / "note.csd") == std::numeric_limits<double>::infinity()) {
        return {};
    }
    const std::vector<unsigned char> bytes = ReadBytes(output);
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::copy_n(bytes.data(), samples.size() * sizeof(float), reinterpret_cast<unsigned char*>(samples.data()));
    return samples;
}

SoundLikeness CompareSounds(const std::vector<uint8_t>& ours, const std::vector<float>& theirs) {
    std::vector<double> ourValues;
    for (const uint8_t byte : ours) {
        ourValues.push_back(byte / 127.0 - 1.0);
    }
    const std::vector<double> theirValues(theirs.begin(), theirs.end());
    SoundLikeness likeness;
    likeness.ourSamples = ours.size();
    likeness.theirSamples = theirs.size();
    const std::vector<double> ourLevels = FrameLevels(ourValues);
    const std::vector<double> theirLevels = FrameLevels(theirValues);
    constexpr double Audible = -40.0;
    for (size_t f = 0; f < ourLevels.size() && f < theirLevels.size(); ++f) {
        if (ourLevels[f] > Audible || theirLevels[f] > Audible) {
            likeness.worstFrameDb = std::max(likeness.worstFrameDb, std::abs(ourLevels[f] - theirLevels[f]));
        }
    }
    // Twice as many of theirs, so that two peaks of about the same strength
    // ranked either way round still count.
    const std::vector<int> theirPeaks = StrongestPeaks(theirValues, 2 * ComparedPeaks);
    for (const int peak : StrongestPeaks(ourValues, ComparedPeaks)) {
        likeness.peaksShared += std::any_of(theirPeaks.begin(), theirPeaks.end(),
                                            [peak](int their) { return std::abs(their - peak) <= 10; });
    }
    return likeness;
}

CsoundTimes MeasureCsound(const Instrument* instruments, int count) {
    CsoundTimes times;
    const std::filesystem::path csound = FindProgram("csound");
    if (csound.empty()) {
        times.why = "not on the PATH; bench/setup-csound installs it";
        return times;
    }
    const ScratchDirectory scratch(ScratchDirectory::Use::Aside);
    const int ksmpsValues[] = {1, 22};
    double best[2][2];  // [ksmps][empty, full]
    for (int s = 0; s < 2; ++s) {
        const std::string orchestra = Orchestra(instruments, count, ksmpsValues[s]);
        WriteCsd(scratch / ("empty" + std::to_string(s) + ".csd"), NoOutput, orchestra, Score(instruments, count, 0));
        WriteCsd(scratch / ("full" + std::to_string(s) + ".csd"), NoOutput, orchestra,
                 Score(instruments, count, Repeats));
        best[s][0] = best[s][1] = std::numeric_limits<double>::infinity();
    }
    // Empty and full scores in turn, so that load from elsewhere falls on both.
    for (int round = 0; round < Rounds; ++round) {
        for (int s = 0; s < 2; ++s) {
            best[s][0] = std::min(best[s][0], TimeCsound(csound, scratch / ("empty" + std::to_string(s) + ".csd")));
            best[s][1] = std::min(best[s][1], TimeCsound(csound, scratch / ("full" + std::to_string(s) + ".csd")));
        }
    }
    if (best[0][1] == std::numeric_limits<double>::infinity() ||
        best[1][1] == std::numeric_limits<double>::infinity()) {
        times.why = "csound failed on the generated score";
        return times;
    }
    times.ran = true;
    times.rounds = Rounds;
    times.ksmps1 = (best[0][1] - best[0][0]) / Repeats;
    times.ksmps22 = (best[1][1] - best[1][0]) / Repeats;
    return times;
}
