// The orchestra and scores for Csound, and its timing.
#include "bench/csound_comparison.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include "render/renderer.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_directory.h"

namespace {

constexpr int Repeats = 10;
constexpr int Rounds = 12;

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

// The score: the sine table, then the instruments one after another,
// repeats times over.
std::string Score(const Instrument* instruments, int count, int repeats) {
    std::ostringstream out;
    out << "f1 0 16384 10 1\n";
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

void WriteCsd(const std::filesystem::path& file, const std::string& orchestra, const std::string& score) {
    std::ofstream(file) << "<CsoundSynthesizer>\n<CsOptions>\n-n -d -m0\n</CsOptions>\n<CsInstruments>\n"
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

}  // namespace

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
        WriteCsd(scratch / ("empty" + std::to_string(s) + ".csd"), orchestra, Score(instruments, count, 0));
        WriteCsd(scratch / ("full" + std::to_string(s) + ".csd"), orchestra, Score(instruments, count, Repeats));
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
