#include "mainwindow/StageHold.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {
struct Holds {
    std::mutex lock;
    std::condition_variable left;
    std::vector<StageHold*> inPlace; // guarded by lock
    // Guarded by lock; once per stage inside, with the thread it waits on.
    std::vector<std::pair<StageHold*, std::thread::id>> inUse;
};

Holds& holds()
{
    // Never destroyed: a reading thread may still ask as the program ends.
    static Holds* const all = new Holds;
    return *all;
}
} // namespace

namespace stagehold {

void add(StageHold* hold)
{
    const std::lock_guard<std::mutex> guard(holds().lock);
    holds().inPlace.push_back(hold);
}

void remove(StageHold* hold)
{
    Holds& all = holds();
    std::unique_lock<std::mutex> guard(all.lock);
    all.inPlace.erase(std::remove(all.inPlace.begin(), all.inPlace.end(), hold), all.inPlace.end());
    // A stage of this thread inside it is the caller's own: it leaves once this returns.
    const std::thread::id self = std::this_thread::get_id();
    all.left.wait(guard, [&] {
        return std::none_of(all.inUse.begin(), all.inUse.end(),
                            [&](const auto& use) { return use.first == hold && use.second != self; });
    });
}

void reach(StageHold::Stage stage, int step, const std::function<bool()>& stopped)
{
    Holds& all = holds();
    std::vector<StageHold*> asked;
    {
        const std::lock_guard<std::mutex> guard(all.lock);
        if (all.inPlace.empty())
            return;
        asked = all.inPlace;
        for (StageHold* hold : asked)
            all.inUse.emplace_back(hold, std::this_thread::get_id());
    }
    const std::function<bool()> never = [] { return false; };
    for (StageHold* hold : asked) {
        bool still = false;
        {
            // One taken away while an earlier one held the stage is not asked.
            const std::lock_guard<std::mutex> guard(all.lock);
            still = std::find(all.inPlace.begin(), all.inPlace.end(), hold) != all.inPlace.end();
        }
        if (still)
            hold->reached(stage, step, stopped ? stopped : never);
    }
    {
        const std::lock_guard<std::mutex> guard(all.lock);
        for (StageHold* hold : asked)
            all.inUse.erase(std::find(all.inUse.begin(), all.inUse.end(), std::make_pair(hold, std::this_thread::get_id())));
    }
    all.left.notify_all();
}

} // namespace stagehold
