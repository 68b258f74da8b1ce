/*
 * Checks the silent audio backend: how its sources keep time, how it reads WAV and Ogg Vorbis
 * headers, and how it loads clips from files. The source tests move a clock variable by hand, so
 * none of them waits for playback. The header tests build their input byte by byte with the
 * helpers here and then damage it. The load test writes real files and drains the main thread
 * queue itself to let the loads finish.
 */
#include "engine/audio/NullAudioBackend.h"

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/resources/Resources.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include <unistd.h>

using engine::AudioClip;
using engine::NullAudioBackend;

namespace {

class NullSourceTest : public testing::Test {
protected:
    // The backend reads now through the lambda, so a test advances playback by adding to it; the
    // clip lasts 2 seconds.
    NullAudioBackend backend{[this] { return now; }};
    std::unique_ptr<engine::IAudioSource> source = backend.CreateSource();
    std::shared_ptr<AudioClip> clip = std::make_shared<AudioClip>("Sounds/Two", 2.0f, 1, 22050);
    double now = 100;
};

TEST_F(NullSourceTest, OneShotAdvancesWithTheClockAndEnds) {
    source->Play();
    EXPECT_FALSE(source->IsPlaying());  // no clip: nothing to play
    source->SetClip(clip);
    source->Play();
    now += 0.5;
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_FLOAT_EQ(source->Time(), 0.5f);
    // The 0.5 s already played stay as they are; the next 0.5 s run at double rate, giving 0.5 +
    // 0.5 * 2 = 1.5.
    source->SetPitch(2);
    now += 0.5;
    EXPECT_FLOAT_EQ(source->Time(), 1.5f);
    // 0.6 s at double rate would reach 2.7, past the 2 s length, so the one-shot ends and its
    // position goes back to 0.
    now += 0.6;
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(source->Time(), 0);
    source->SetLoop(true);  // an ended one-shot does not come back by looping
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(NullSourceTest, LoopWrapsPauseHoldsStopRewinds) {
    source->SetClip(clip);
    source->SetLoop(true);
    source->Play();
    // 5.25 s is two full rounds of the 2 s clip plus 1.25.
    now += 5.25;
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_FLOAT_EQ(source->Time(), 1.25f);
    source->Pause();
    now += 10;
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_FLOAT_EQ(source->Time(), 1.25f);
    source->Play();  // resumes from where it was paused
    now += 0.25;
    EXPECT_FLOAT_EQ(source->Time(), 1.5f);
    source->Pause();
    source->UnPause();
    now += 0.25;
    EXPECT_FLOAT_EQ(source->Time(), 1.75f);
    source->Play();  // playing: restarts
    EXPECT_EQ(source->Time(), 0);
    source->SetTime(9);
    EXPECT_FLOAT_EQ(source->Time(), 0);  // clamped to the length, which wraps to 0 when looping
    source->SetTime(0.5f);
    now += 0.1;
    EXPECT_NEAR(source->Time(), 0.6f, 1e-5);
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(source->Time(), 0);
}

TEST_F(NullSourceTest, SettingsAreKeptAndSanitised) {
    source->SetGain(-1);
    EXPECT_EQ(source->Gain(), 0);
    source->SetGain(0.5f);
    EXPECT_EQ(source->Gain(), 0.5f);
    // A rate of 0 would never move the position, so it is raised to 0.01.
    source->SetPitch(0);
    EXPECT_EQ(source->Pitch(), 0.01f);
    source->SetClip(clip);
    EXPECT_EQ(source->Clip(), clip);
    source->Play();
    source->SetClip(nullptr);
    EXPECT_FALSE(source->IsPlaying());
}

// Builds a silent 16-bit PCM WAV with its 44-byte header. Numbers are little-endian; one frame is
// channels * 2 bytes.
std::string Wav(int channels, int rate, int frames) {
    auto u32 = [](std::string& s, std::uint32_t v) { for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff); };
    auto u16 = [](std::string& s, std::uint16_t v) { s += static_cast<char>(v & 0xff); s += static_cast<char>(v >> 8); };
    std::uint32_t data = static_cast<std::uint32_t>(frames * channels * 2);
    std::string s = "RIFF";
    // Bytes after this field: 4 for WAVE, 24 for the fmt chunk and 8 for the data header, then the
    // samples.
    u32(s, 36 + data);
    s += "WAVEfmt ";
    u32(s, 16);
    u16(s, 1);
    u16(s, static_cast<std::uint16_t>(channels));
    u32(s, static_cast<std::uint32_t>(rate));
    u32(s, static_cast<std::uint32_t>(rate * channels * 2));
    u16(s, static_cast<std::uint16_t>(channels * 2));
    u16(s, 16);
    s += "data";
    u32(s, data);
    s += std::string(data, '\0');
    return s;
}

// One Ogg page holding one packet.
std::string OggPage(std::uint64_t granule, const std::string& packet) {
    std::string p = "OggS";
    p += std::string(2, '\0');
    for (int i = 0; i < 8; ++i) p += static_cast<char>((granule >> (8 * i)) & 0xff);
    // Serial number, page sequence and checksum stay zero, so the page suits a reader that does
    // not verify checksums.
    p += std::string(12, '\0');
    p += static_cast<char>(1);
    // One segment length byte, which limits the packet to 254 bytes here; 255 would mean that it
    // continues.
    p += static_cast<char>(packet.size());
    return p + packet;
}

// A Vorbis identification packet: two channels at 48 kHz.
std::string OggId() {
    std::string id = std::string(1, '\1') + "vorbis" + std::string(4, '\0') + std::string(1, '\2');
    // Sample rate in little-endian order, at bytes 12 to 15; the channel count sits just before,
    // at byte 11.
    for (std::uint32_t v = 48000, i = 0; i < 4; ++i, v >>= 8) id += static_cast<char>(v & 0xff);
    return id + std::string(14, '\0');  // 30 bytes, as Vorbis writes it
}

TEST(NullAudioFacts, ReadsWavAndRejectsOtherBytes) {
    float length = 0;
    int channels = 0, rate = 0;
    ASSERT_TRUE(NullAudioBackend::ReadAudioFacts(Wav(2, 8000, 4000), length, channels, rate));
    EXPECT_FLOAT_EQ(length, 0.5f);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(rate, 8000);

    // Ogg Vorbis: the identification header of the first page, the sample count of the last.
    ASSERT_TRUE(NullAudioBackend::ReadAudioFacts(OggPage(0, OggId()) + OggPage(72000, std::string(30, 'x')), length, channels, rate));
    // The granule of the last page counts samples: 72000 / 48000 = 1.5.
    EXPECT_FLOAT_EQ(length, 1.5f);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(rate, 48000);

    EXPECT_FALSE(NullAudioBackend::ReadAudioFacts("not audio at all", length, channels, rate));
    // 20 bytes end right after the fmt chunk's header, before its first field.
    EXPECT_FALSE(NullAudioBackend::ReadAudioFacts(Wav(1, 8000, 10).substr(0, 20), length, channels, rate));
}

// Hostile headers: each must be read (or refused) at once. The reader runs on a helper thread so
// that a hang fails the case instead of the whole run.
TEST(NullAudioFacts, HostileHeadersAreReadOrRefusedWithoutHanging) {
    using namespace std::string_literals;
    // Makes just the header of a chunk, so the size it claims need not match what follows.
    auto chunk = [](const char* id, std::uint32_t size) {
        std::string c = id;
        for (int i = 0; i < 4; ++i) c += static_cast<char>((size >> (8 * i)) & 0xff);
        return c;
    };
    const std::string wav = Wav(1, 8000, 4000);  // RIFF header (12), fmt (24), data (8 + 8000)
    const std::string riff = wav.substr(0, 12), fmt = wav.substr(12, 24), data = wav.substr(36);
    std::string tornId = OggId();
    tornId[11] = 0;  // no channels
    // A reader that steps on by size + 8, plus 1 when the size is odd, wraps in 32 bits:
    // 0xfffffff7 + 8 + 1 and 0xfffffff8 + 8 give 0, 0xffffffff + 8 + 1 gives 8. For cut WAV data
    // the length comes from the bytes present: 4000 at 16000 per second are 0.25 s.
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
        // Compared only when ok. For Ogg it comes from the last page with a usable granule: 48000
        // gives 1 s although a page with the all-ones granule, which means none, follows.
        float length;
    } cases[] = {
        {"chunk size wrapping the offset to itself", "RIFF\0\0\0\0WAVEjunk\xf7\xff\xff\xff"s, false, 0},
        {"even size wrapping to itself", riff + chunk("junk", 0xfffffff8u) + fmt + data, false, 0},
        {"odd size wrapping to a few bytes on", riff + chunk("junk", 0xffffffffu) + fmt + data, false, 0},
        {"size past the end", riff + fmt + chunk("LIST", 0x7fffffffu) + data, false, 0},
        {"fmt chunk cut short", riff + fmt.substr(0, 14), false, 0},
        {"fmt chunk too small", riff + chunk("fmt ", 0) + chunk("data", 0), false, 0},
        {"data before fmt", riff + data + fmt, false, 0},
        {"no block size", riff + fmt.substr(0, 20) + "\0\0"s + fmt.substr(22) + data, false, 0},
        {"empty data", riff + fmt + chunk("data", 0), true, 0},
        {"data cut short (plays what is there)", riff + fmt + data.substr(0, 8 + 4000), true, 0.25f},
        {"header only", riff, false, 0},
        {"empty file", "", false, 0},
        {"Ogg cut inside its first page", (OggPage(0, OggId()) + OggPage(72000, "x")).substr(0, 57), false, 0},
        {"Ogg without channels", OggPage(0, tornId) + OggPage(72000, std::string(30, 'x')), false, 0},
        {"Ogg identification page only", OggPage(0, OggId()), true, 0},
        {"Ogg last page without a granule", OggPage(0, OggId()) + OggPage(48000, "x") + OggPage(~std::uint64_t(0), "y"), true, 1},
        {"Ogg cut inside its last page header", OggPage(0, OggId()) + OggPage(96000, "x") + "OggS\0\0\1"s, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        struct Result {
            bool ok;
            float length;
            int channels, rate;
        };
        // The task owns a copy of the bytes and the thread shares the task, so a reader that hangs
        // never touches a case that is gone.
        auto task = std::make_shared<std::packaged_task<Result()>>([bytes = c.bytes] {
            Result r{};
            r.ok = NullAudioBackend::ReadAudioFacts(bytes, r.length, r.channels, r.rate);
            return r;
        });
        auto result = task->get_future();
        // Detached because joining a hung thread would hang the test; the future of a
        // packaged_task does not block when destroyed.
        std::thread([task] { (*task)(); }).detach();
        if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "the header reader hangs";
            continue;
        }
        Result r = result.get();
        EXPECT_EQ(r.ok, c.ok);
        if (c.ok) {
            EXPECT_FLOAT_EQ(r.length, c.length);
        }
    }
}

TEST(NullAudioLoad, FinishesOnTheMainThreadWithTheFileFacts) {
    auto old = engine::Resources::Roots();
    auto dir = std::filesystem::temp_directory_path() / ("zorbatek-audio-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "Sounds");
    std::ofstream(dir / "Sounds" / "Beep.wav", std::ios::binary) << Wav(1, 16000, 8000);
    std::ofstream(dir / "Sounds" / "Junk.wav", std::ios::binary) << "junk";
    // The length is passed because the bytes hold zeros, at which a plain C string would end.
    std::ofstream(dir / "Sounds" / "Wrap.wav", std::ios::binary) << std::string("RIFF\0\0\0\0WAVEjunk\xf7\xff\xff\xff", 20);
    engine::Resources::AddRootFront(dir.string());

    NullAudioBackend backend;
    engine::LogCapture log;
    auto missing = backend.LoadClipAsync("Sounds/Nothing");
    // A missing or refused path is settled when the call returns, without draining the queue.
    EXPECT_TRUE(missing->IsDone());
    EXPECT_EQ(missing->Asset(), nullptr);
    auto refused = backend.LoadClipAsync("../Sounds/Beep");
    EXPECT_TRUE(refused->IsDone());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "refused"));

    auto beep = backend.LoadClipAsync("Sounds/Beep");
    auto junk = backend.LoadClipAsync("Sounds/Junk");
    auto wrap = backend.LoadClipAsync("Sounds/Wrap");
    // The loads finish through the main thread queue, so sleeping alone would not complete them.
    // The limit of 500 rounds ends the wait if one never does.
    for (int i = 0; i < 500 && !(beep->IsDone() && junk->IsDone() && wrap->IsDone()); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        engine::MainThreadQueue::Drain();
    }
    ASSERT_TRUE(beep->IsDone());
    auto clip = std::dynamic_pointer_cast<AudioClip>(beep->Asset());
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Name(), "Sounds/Beep");
    EXPECT_FLOAT_EQ(clip->Length(), 0.5f);
    EXPECT_EQ(clip->Channels(), 1);
    EXPECT_EQ(junk->Asset(), nullptr);
    ASSERT_TRUE(wrap->IsDone());
    EXPECT_EQ(wrap->Asset(), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "is not a WAV or Ogg Vorbis file"));

    // The roots are shared by the whole process, so later tests would otherwise search the removed
    // directory.
    engine::Resources::SetRoots(old);
    std::filesystem::remove_all(dir);
}

TEST(AudioBackendInstall, NullServesUntilABackendIsSet) {
    engine::AudioBackend::Set(nullptr);
    EXPECT_STREQ(engine::AudioBackend::Get().BackendName(), "null");
    EXPECT_TRUE(engine::AudioBackend::Get().ResetDevice());
}

}  // namespace
