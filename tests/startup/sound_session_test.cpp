// The program's sndPlaySound and MessageBeep reach the sound a SoundSession
// has bound, the innermost one while sessions nest, and nothing outside.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/modules/loaded_sound.h"
#include "platform/winapi.h"

namespace {

// Keeps each call as a line of text, in the order made, and gives every call the same fixed
// answer, so a test can check both which sound was reached and what came back.
class RecordedSound final : public platform::SoundCalls {
public:
    explicit RecordedSound(int answer) : answer_(answer) {}
    int PlayFile(const char* fileName, unsigned int flags) override {
        // A null name is written as "null", since a std::string can't be built from a null
        // pointer.
        calls.push_back(std::string("play ") + (fileName ? fileName : "null") + " " + std::to_string(flags));
        return answer_;
    }
    int Beep(unsigned int type) override {
        calls.push_back("beep " + std::to_string(type));
        return answer_;
    }
    std::vector<std::string> calls;

private:
    int answer_;
};

TEST(SoundSession, TheCallsReachTheInnermostBoundSoundAndNothingOutsideEverySession) {
    EXPECT_EQ(sndPlaySound("Oboe.Wav", SND_SYNC), FALSE) << "no sound bound: silent";
    EXPECT_EQ(MessageBeep(MB_OK), FALSE);
    // Declared outside the block, so both outlive the sessions bound to them and can still be read
    // afterwards.
    RecordedSound outer(TRUE), inner(TRUE);
    {
        const platform::SoundSession outerSession(outer);
        EXPECT_EQ(sndPlaySound("Oboe.Wav", SND_NODEFAULT), TRUE);
        {
            const platform::SoundSession innerSession(inner);
            EXPECT_EQ(MessageBeep(MB_ICONEXCLAMATION), TRUE);
        }
        // The inner session ended with its block, so this beep must land in outer again.
        EXPECT_EQ(MessageBeep(MB_OK), TRUE);
    }
    EXPECT_EQ(sndPlaySound("Trumpet.Wav", SND_SYNC), FALSE) << "the session is over";
    // Comparing whole lists also catches a stray call: the inner beep, or one made outside the
    // sessions, would be an extra entry.
    EXPECT_EQ(outer.calls, (std::vector<std::string>{"play Oboe.Wav " + std::to_string(SND_NODEFAULT),
                                                     "beep " + std::to_string(MB_OK)}));
    EXPECT_EQ(inner.calls, (std::vector<std::string>{"beep " + std::to_string(MB_ICONEXCLAMATION)}));
}

TEST(SoundSession, WhatTheBoundSoundAnswersIsWhatTheCallerGets) {
    RecordedSound unheard(FALSE);
    const platform::SoundSession session(unheard);
    EXPECT_EQ(sndPlaySound("Clarinet.Wav", SND_SYNC), FALSE);
    EXPECT_EQ(MessageBeep(MB_OK), FALSE);
    // FALSE is also the answer with no sound bound, so only the count shows that both calls
    // arrived.
    EXPECT_EQ(unheard.calls.size(), 2u);
}

}  // namespace
