// The OpenAL backend against OpenAL Soft's wave-file output, so no sound card is needed: a clip
// decoded off the main thread plays into the file, which must then hold non-silent samples.
#include "engine/audio/openal/OpenAlBackend.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/resources/Resources.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using namespace engine;

namespace {

class OpenAlBackendTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = fs::temp_directory_path() / ("zb_openal_" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "Sounds");
        wavOut_ = (dir_ / "out.wav").string();
        std::ofstream conf(dir_ / "alsoft.conf");
        conf << "[general]\ndrivers=wave\n[wave]\nfile=" << wavOut_ << "\n";
        conf.close();
        // Read by OpenAL Soft once, at its first call.
        setenv("ALSOFT_CONF", (dir_ / "alsoft.conf").string().c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);
        WriteTone((dir_ / "Sounds" / "Tone.wav").string(), 0.5f);
        std::ofstream(dir_ / "Sounds" / "Broken.wav") << "not audio at all";
    }
    static void TearDownTestSuite() { if (!getenv("ZB_KEEP")) fs::remove_all(dir_); }

    void SetUp() override {
        saved_ = Resources::Roots();
        Resources::SetRoots({dir_.string()});
    }
    void TearDown() override { Resources::SetRoots(saved_); }

    static void WriteTone(const std::string& file, float seconds) {
        SF_INFO info{};
        info.samplerate = 22050;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
        ASSERT_NE(f, nullptr);
        std::vector<short> s(size_t(seconds * 22050));
        for (size_t i = 0; i < s.size(); ++i) s[i] = short(12000 * std::sin(2 * 3.14159265 * 440 * double(i) / 22050));
        sf_writef_short(f, s.data(), sf_count_t(s.size()));
        sf_close(f);
    }

    static std::shared_ptr<AudioClip> LoadNow(OpenAlBackend& b, const char* path) {
        auto req = b.LoadClipAsync(path);
        for (int i = 0; i < 500 && !req->IsDone(); ++i) {
            MainThreadQueue::Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(req->IsDone());
        return std::dynamic_pointer_cast<AudioClip>(req->Asset());
    }

    static inline fs::path dir_;
    static inline std::string wavOut_;
    std::vector<std::string> saved_;
};

TEST_F(OpenAlBackendTest, PlaysAClipIntoTheWaveOutput) {
    {
        OpenAlBackend backend;
        ASSERT_TRUE(backend.Open());
        auto clip = LoadNow(backend, "Sounds/Tone");
        ASSERT_NE(clip, nullptr);
        EXPECT_NEAR(clip->Length(), 0.5f, 0.01f);
        EXPECT_EQ(clip->Channels(), 1);
        EXPECT_EQ(clip->Frequency(), 22050);

        auto src = backend.CreateSource();
        src->SetClip(clip);
        src->Play();
        EXPECT_TRUE(src->IsPlaying());
        // Wait for the mixer to get well into the clip (a loaded machine may take far longer
        // than the clip lasts), so the file then holds enough of the tone.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (src->IsPlaying() && src->Time() < 0.25f && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(src->Time() >= 0.25f || !src->IsPlaying()) << "the mixer did not advance in 30 s";
        // The source is freed before the device closes, so the file gets everything mixed.
    }
    SF_INFO info{};
    SNDFILE* f = sf_open(wavOut_.c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr) << "OpenAL's wave output wrote no file";
    // The wave output writes floats; read them as such (short reads of float data are not scaled).
    std::vector<float> s(size_t(info.frames) * size_t(info.channels));
    sf_readf_float(f, s.data(), info.frames);
    sf_close(f);
    int loud = 0;
    for (float v : s) loud += std::fabs(v) > 0.03f;
    EXPECT_GT(loud, 1000) << "the output holds " << s.size() << " samples, nearly all silent";
}

TEST_F(OpenAlBackendTest, SourceStateFollowsTheContract) {
    OpenAlBackend backend;
    ASSERT_TRUE(backend.Open());
    auto clip = LoadNow(backend, "Sounds/Tone");
    ASSERT_NE(clip, nullptr);
    auto src = backend.CreateSource();

    src->Play();  // no clip: nothing
    EXPECT_FALSE(src->IsPlaying());

    src->SetGain(-1);
    EXPECT_EQ(src->Gain(), 0.0f);
    src->SetGain(1);
    src->SetPitch(0);
    EXPECT_FLOAT_EQ(src->Pitch(), 0.01f);
    src->SetPitch(1);
    src->SetLoop(true);
    EXPECT_TRUE(src->Loop());

    src->SetClip(clip);
    src->SetTime(0.25f);
    EXPECT_NEAR(src->Time(), 0.25f, 0.01f);
    src->Play();
    EXPECT_TRUE(src->IsPlaying());
    src->Pause();
    EXPECT_FALSE(src->IsPlaying());
    float held = src->Time();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_NEAR(src->Time(), held, 1e-4f);
    src->UnPause();
    EXPECT_TRUE(src->IsPlaying());
    src->Stop();
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_EQ(src->Time(), 0.0f);
    EXPECT_TRUE(backend.ResetDevice());
}

TEST_F(OpenAlBackendTest, MissingRefusedAndBrokenClipsFinishWithoutAsset) {
    OpenAlBackend backend;
    ASSERT_TRUE(backend.Open());
    EXPECT_EQ(LoadNow(backend, "Sounds/Nothing"), nullptr);
    EXPECT_EQ(LoadNow(backend, "../Sounds/Tone"), nullptr);
    EXPECT_EQ(LoadNow(backend, "Sounds/Broken"), nullptr);
}

// No device is a normal machine: one info line, no error. OpenAL Soft reads its drivers once per
// process, so the case runs in a fresh child process (a death test run in the thread-safe style
// re-executes this binary for the one test).
TEST(OpenAlBackendNoDevice, OpeningLogsTheSilentFallbackAtInfo) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
            setenv("ALSOFT_CONF", "/dev/null", 1);
            LogCapture log;
            OpenAlBackend backend;
            bool opened = backend.Open();
            bool quiet = log.Count(LogLevel::Error) == 0 && log.Contains(LogLevel::Info, "no audio output device");
            std::fprintf(stderr, "opened=%d quiet=%d\n", int(opened), int(quiet));
            std::_Exit(!opened && quiet ? 0 : 1);
        },
        testing::ExitedWithCode(0), "opened=0 quiet=1");
}

}  // namespace
