#pragma once
// The gait lab of the headless runner: `zorbatek-sim gait --character PATH --motion Idle|Sprint ...`.

namespace app {

/// Run the gait lab with the arguments after "gait"; returns the process exit code.
int RunGaitLab(int argc, char** argv);

}  // namespace app
