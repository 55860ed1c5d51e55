// A sound goes to the PulseAudio server when one is wanted and answers, else
// to SDL's default device; one output only is ever started for it, and SDL's
// not at all where the server plays. The warning and the default sound
// ("dialog-warning", "bell") are event sounds of the desktop's sound theme,
// played by libcanberra, and silent when the desktop has event sounds
// switched off. Where the theme has no such sound, or libcanberra cannot
// play, the built-in tone plays; where no output takes even that, the front
// end rings its own bell, and the first time standard error says why.
// A server that stopped answering is not handed over to SDL, whose own
// connection to it would wait without end.
#include "platform/sound/sound_service.h"

#include "platform/sound/decoded_sound.h"
#include "platform/sound/default_tone.h"
#include "platform/sound/desktop_sound_settings.h"
#include "platform/sound/event_sounds.h"
#include "platform/sound/pulse_connection.h"
#include "platform/sound/pulse_playback.h"
#include "platform/sound/sdl_audio.h"
#include "platform/sound/sound_file_reader.h"
#include "platform/winapi.h"

#include <errno.h>

#include <cstdio>
#include <initializer_list>
#include <utility>

namespace platform {
namespace {

// How long closing gives a sound still playing and an output letting go.
constexpr std::chrono::milliseconds ClosingTime{900};

enum class Outcome {
    Heard,     // played to its end, or started when not waited for
    NotTaken,  // no output would play it
    Stalled,   // the output took it and stopped, or never answered
};

}  // namespace

struct SoundService::Outputs {
    void (*ringBell)(void*);
    void* bellContext;
    bool toldNoOutput = false;
    PulseConnection pulse;
    // On PipeWire, the stream for the next sound; goes before the connection.
    std::unique_ptr<Playback> openedAhead;
    SdlAudio sdl;
    EventSounds events;
    // Started without waiting for its end; goes before the outputs it plays on.
    std::unique_ptr<Playback> playing;
    bool playingOnSdl = false;

    Outcome Play(std::unique_ptr<SoundSource> sound, bool waitForEnd);
    // Waits for playback to end (until cutOffAt) and lets its output go.
    bool Finish(std::unique_ptr<Playback> playback, bool onSdl, SoundClock::time_point cutOffAt);
    // The first of the event sounds the theme chain has, in the order given.
    // False only when nothing at all was heard; with event sounds switched
    // off nothing is meant to be, so that is true.
    bool PlayEventSound(std::initializer_list<const char*> eventIds, bool waitForEnd);
    void NothingHeard(Outcome outcome);
    // On PipeWire, opens the stream for the next sound, of that format.
    void OpenAhead(const SoundFormat& format);
    void DropConnection();
};

// The format of the files the program writes, which its first press plays.
constexpr SoundFormat ProgramFiles{22050, 1, SampleFormat::Unsigned8};

Outcome SoundService::Outputs::Play(std::unique_ptr<SoundSource> sound, bool waitForEnd) {
    if (playing) Finish(std::move(playing), playingOnSdl, SoundClock::time_point::max());
    std::unique_ptr<Playback> playback;
    bool onSdl = false;
    SoundFormat format;
    if (PulseAudioWanted()) {
        switch (pulse.Connect()) {
        case PulseConnection::State::NotAnswering:
            return Outcome::Stalled;
        case PulseConnection::State::Ready:
            format = sound->Format();
            playback = PlayOnPulseServer(pulse, sound, openedAhead);
            if (playback) break;
            if (!sound) {
                DropConnection();
                return Outcome::Stalled;
            }
            // The server is the output, and it refuses the format.
            return Outcome::NotTaken;
        case PulseConnection::State::NoServer:
            break;
        }
    }
    if (!playback) {
        playback = sdl.Play(std::move(sound));
        if (!playback) return Outcome::NotTaken;
        onSdl = true;
    }
    if (!onSdl) OpenAhead(format);
    if (!waitForEnd) {
        playing = std::move(playback);
        playingOnSdl = onSdl;
        return Outcome::Heard;
    }
    return Finish(std::move(playback), onSdl, SoundClock::time_point::max()) ? Outcome::Heard : Outcome::Stalled;
}

void SoundService::Outputs::OpenAhead(const SoundFormat& format) {
    if (pulse.OnPipeWire() && !openedAhead) openedAhead = OpenAheadOnPulseServer(pulse, format);
}

void SoundService::Outputs::DropConnection() {
    openedAhead.reset();
    pulse.Drop();
}

bool SoundService::Outputs::Finish(std::unique_ptr<Playback> playback, bool onSdl, SoundClock::time_point cutOffAt) {
    const bool heard = playback->WaitForEnd(cutOffAt);
    if (onSdl) {
        sdl.CloseInBackground(std::move(playback));
    } else {
        playback.reset();
        // Whatever stopped it, the next sound finds a connection of its own.
        if (!heard) DropConnection();
    }
    return heard;
}

bool SoundService::Outputs::PlayEventSound(std::initializer_list<const char*> eventIds, bool waitForEnd) {
    const DesktopSoundSettings settings = ReadDesktopSoundSettings();
    if (!settings.eventSounds) return true;
    // libcanberra plays on the same server, and would wait half a minute for one that stopped answering.
    if (PulseAudioWanted() && pulse.Check() == PulseConnection::State::NotAnswering) {
        NothingHeard(Outcome::Stalled);
        return false;
    }
    for (const char* eventId : eventIds) {
        const EventSoundOutcome outcome = events.Play(eventId, settings.themeName, waitForEnd);
        if (outcome == EventSoundOutcome::Played) return true;
        if (outcome == EventSoundOutcome::NotPlayable) break;
    }
    const Outcome tone = Play(InMemory(DefaultTone()), waitForEnd);
    if (tone == Outcome::Heard) return true;
    NothingHeard(tone);
    return false;
}

void SoundService::Outputs::NothingHeard(Outcome outcome) {
    if (outcome == Outcome::NotTaken && !toldNoOutput) {
        toldNoOutput = true;
        std::fprintf(stderr, "%s: no sound: no sound server answers and no sound device opens\n",
                     program_invocation_name);
    }
    ringBell(bellContext);
}

SoundService::SoundService(void (*ringBell)(void* bellContext), void* bellContext)
    : outputs_(std::make_unique<Outputs>(ringBell, bellContext)) {}

SoundService::~SoundService() {
    const SoundClock::time_point cutOffAt = SoundClock::now() + ClosingTime;
    outputs_->events.WaitForPrevious(cutOffAt);
    if (outputs_->playing) outputs_->Finish(std::move(outputs_->playing), outputs_->playingOnSdl, cutOffAt);
    outputs_->sdl.SetLastWait(cutOffAt);
}

void SoundService::Prepare() {
    if (PulseAudioWanted()) {
        const PulseConnection::State state = outputs_->pulse.Connect();
        if (state == PulseConnection::State::Ready) outputs_->OpenAhead(ProgramFiles);
        if (state != PulseConnection::State::NoServer) return;
    }
    outputs_->sdl.Start();
}

int SoundService::PlayFile(const char* fileName, unsigned int flags) {
    if (!fileName) return FALSE;
    // A warning still playing ends first, as sounds of the device's own do.
    outputs_->events.WaitForPrevious();
    Outcome outcome = Outcome::NotTaken;
    // Streamed as it plays, to its end, in the same small memory whatever its length.
    if (auto sound = OpenSoundFile(fileName)) {
        outcome = outputs_->Play(std::move(sound), true);
        if (outcome == Outcome::Heard) return TRUE;
    }
    // A file no output takes is as good as one that cannot be decoded; an output that stalls would only stall again.
    if (outcome == Outcome::NotTaken && !(flags & SND_NODEFAULT)) outputs_->PlayEventSound({"bell"}, true);
    return FALSE;
}

int SoundService::Beep(unsigned int type) {
    // Like the warning sound of a desktop, it plays on while the caller goes on.
    const bool heard = type == MB_ICONEXCLAMATION ? outputs_->PlayEventSound({"dialog-warning", "bell"}, false)
                                                  : outputs_->PlayEventSound({"bell"}, false);
    return heard ? TRUE : FALSE;
}

}  // namespace platform
