// The gait lab of the headless runner: one GaitRun from start to end as fast as the machine
// goes, printing a sample per second and a summary. It repeats exactly for a given seed.
#include "app/GaitLab.h"

#include "app/GaitRun.h"
#include "app/RunnerSupport.h"
#include "engine/core/Log.h"

#include <cstdio>
#include <string>

namespace app {
namespace {

constexpr const char* kProgram = "zorbatek-sim gait";
constexpr double kDefaultSeconds = 10;

void Usage(FILE* to) { GaitUsage(to, kProgram); }

}  // namespace

int RunGaitLab(int argc, char** argv) {
    GaitOptions o;
    for (int i = 1; i < argc; ++i) {
        const int at = i;
        switch (ParseGaitOption(argc, argv, i, o)) {
            case GaitArg::Taken: break;
            case GaitArg::Help: Usage(stdout); return 0;
            case GaitArg::Bad: return BadOptionValue(kProgram, argv[at], i > at ? argv[i] : nullptr, GaitOptionValid(argv[at]));
            case GaitArg::NotMine: return UnknownOption(kProgram, argv[at], Usage);
        }
    }
    if (!o.seconds) o.seconds = kDefaultSeconds;

    engine::Log::SetStderr(!o.json, engine::LogLevel::Warning);
    Reporter report(o.json, false, 2);
    GaitRun run(o, report);
    if (!run.Setup()) return 1;
    while (!run.Done()) run.Step();
    run.Summary();
    return run.Ok() ? 0 : 1;
}

}  // namespace app
