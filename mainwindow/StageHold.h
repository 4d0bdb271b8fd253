#pragma once
// Where the window's stages may be held: each stage asks here at its named
// steps, and a hold a test has put in place keeps it there until the test
// lets go. The program puts none in place, and then nothing waits.
#include <functional>

class StageHold {
public:
    enum class Stage {
        Read,      // on the reading thread at each step it reports; on the window's at kEnded
        Placing,   // on the window's thread before each model and at each share of one
        Slice,     // on the slicing thread at each step a stage of the slice reports
        Save,      // the copy of a save, at each step
        Analysis,  // the volume analysis and the orientation, at each step
        Thumbnail, // on the picture's thread, before it draws
    };
    // The window looking at a read that has ended, before it moves on.
    static constexpr int kEnded = -1;

    virtual ~StageHold() = default;
    // `stage` is at `step`, on the thread it works on; returns when it may go
    // on. `stopped` answers true once the stage is cancelled or the program
    // ends: a hold lets go then. A hold on the window's thread keeps the
    // window answering meanwhile.
    virtual void reached(Stage stage, int step, const std::function<bool()>& stopped) = 0;
};

namespace stagehold {
// Puts a hold in place (tests); not owned.
void add(StageHold* hold);
// Takes it away; returns once no stage is inside it.
void remove(StageHold* hold);
// What the stages call: every hold in place is asked in turn.
void reach(StageHold::Stage stage, int step, const std::function<bool()>& stopped = {});
} // namespace stagehold
