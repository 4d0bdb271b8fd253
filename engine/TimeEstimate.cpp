/*
 * Estimates how long a run of moves takes by treating each as a block that accelerates, cruises
 * and brakes. plan() limits a move's speed and acceleration and queues it with a provisional entry
 * speed; calculate() then fits the entry speeds of neighbouring blocks to each other, reshapes the
 * blocks and adds up their times. Position and previous speeds carry over from one planned move to
 * the next, so moves must be given in order. reset() drops only the blocks, while clear() forgets
 * the carried state too.
 */
#include "engine/TimeEstimate.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace {

constexpr double kDefaultAcceleration = 2500.0;
// Both tables are indexed by the axis constants below: X, Y, Z, E.
constexpr double kMaxFeedrate[4] = {600.0, 600.0, 40.0, 25.0};
constexpr double kMaxAcceleration[4] = {2500.0, 2500.0, 100.0, 10000.0};
constexpr double kMinimumFeedrate = 0.01;
constexpr double kMaxXYJerk = 25.0;
constexpr double kMaxZJerk = 0.4;
constexpr double kMaxEJerk = 5.0;
constexpr double kMinimumPlannerSpeed = 0.05;
constexpr double kPreviousSpeedThreshold = 0.0001;

constexpr int X = 0;
constexpr int Y = 1;
constexpr int Z = 2;
constexpr int E = 3;

// Single precision on purpose: the estimates depend on it in their last digits.
float speed_change_distance(float from, float to, float acceleration)
{
    if (acceleration == 0.0f)
        return 0.0f;
    // From 0 to 100 at 2500 this gives 10000 / 5000 = 2. Braking passes a negative acceleration,
    // which keeps the distance positive.
    return static_cast<float>((to * to - from * from) / (2.0 * acceleration));
}

// How far into the block speeding up from start meets braking down to end. Equal speeds meet
// halfway; start 10, end 20, acceleration 100 and distance 10 give 2300 / 400 = 5.75.
double meeting_point_distance(double start, double end, double acceleration, double distance)
{
    if (acceleration == 0.0)
        return 0.0;
    return (2.0 * acceleration * distance - start * start + end * end) / (4.0 * acceleration);
}

// Callers pass the acceleration negated, so the root holds a sum: the highest speed that can brake
// to targetSpeed, or be reached from it, within distance.
double reachable_speed(double acceleration, double targetSpeed, double distance)
{
    return std::sqrt(targetSpeed * targetSpeed - 2.0 * acceleration * distance);
}

double time_to_cover(double speed, double distance, double acceleration)
{
    // The positive root of distance = speed * t + acceleration * t² / 2: from rest, 2 at 2500
    // takes 100 / 2500 = 0.04.
    return (std::sqrt(speed * speed + 2.0 * acceleration * distance) - speed) / acceleration;
}

} // namespace

void TimeEstimateCalculator::plan(Position target, double feedrate)
{
    Block block;
    Position delta, absDelta;
    double maxAxisTravel = 0.0;
    for (int n = 0; n < 4; ++n) {
        delta[n] = target[n] - current_position[n];
        absDelta[n] = std::fabs(delta[n]);
        maxAxisTravel = std::max(maxAxisTravel, absDelta[n]);
    }
    // A move that goes nowhere adds no block and leaves the previous speeds as they were.
    if (maxAxisTravel <= 0.0)
        return;
    if (feedrate < kMinimumFeedrate)
        feedrate = kMinimumFeedrate;

    const double sumSquares = absDelta[X] * absDelta[X] + absDelta[Y] * absDelta[Y]
        + absDelta[Z] * absDelta[Z];
    block.distance = std::sqrt(static_cast<float>(sumSquares));
    // A move of E alone is measured by its E travel, since the steps below divide by the distance.
    if (block.distance == 0.0)
        block.distance = absDelta[E];
    block.nominal_speed = feedrate;

    Position axisSpeed;
    // One factor for all axes keeps the direction of the move. A pure Z move asked at 80 gets 40 /
    // 80 = 0.5 and runs at 40.
    double speedFactor = 1.0;
    for (int n = 0; n < 4; ++n) {
        axisSpeed[n] = delta[n] * feedrate / block.distance;
        if (std::fabs(axisSpeed[n]) > kMaxFeedrate[n])
            speedFactor = std::min(speedFactor, kMaxFeedrate[n] / std::fabs(axisSpeed[n]));
    }
    if (speedFactor < 1.0) {
        for (int n = 0; n < 4; ++n)
            axisSpeed[n] *= speedFactor;
        block.nominal_speed *= speedFactor;
    }

    block.acceleration = kDefaultAcceleration;
    for (int n = 0; n < 4; ++n) {
        // The axis limit becomes the acceleration of the whole block: a move of 3 in X and 4 in Z
        // puts 0.8 * 2500 = 2000 on Z, over its 100, so the block gets 100.
        if (block.acceleration * absDelta[n] / block.distance > kMaxAcceleration[n])
            block.acceleration = kMaxAcceleration[n];
    }

    // The speed a move may start or end with at a standstill, half the allowed jump: 12.5, or 0.2
    // once Z moves faster than that, or 2.5 likewise for E.
    double safeSpeed = kMaxXYJerk / 2.0;
    if (std::fabs(axisSpeed[Z]) > kMaxZJerk / 2.0)
        safeSpeed = std::min(safeSpeed, kMaxZJerk / 2.0);
    if (std::fabs(axisSpeed[E]) > kMaxEJerk / 2.0)
        safeSpeed = std::min(safeSpeed, kMaxEJerk / 2.0);
    safeSpeed = std::min(safeSpeed, block.nominal_speed);

    double junctionSpeed = safeSpeed;
    // With a block before it, the entry depends on how much each axis speed changes at the joint.
    // A right-angle turn at 100 changes XY speed by 141.4, so the factor is 25 / 141.4 and the
    // entry about 17.7.
    if (!blocks.empty() && previous_nominal_speed > kPreviousSpeedThreshold) {
        const double dx = axisSpeed[X] - previous_axis_speed[X];
        const double dy = axisSpeed[Y] - previous_axis_speed[Y];
        const double jerk = std::sqrt(dx * dx + dy * dy);
        junctionSpeed = block.nominal_speed;
        double factor = 1.0;
        if (jerk > kMaxXYJerk)
            factor = kMaxXYJerk / jerk;
        const double dz = std::fabs(axisSpeed[Z] - previous_axis_speed[Z]);
        if (dz > kMaxZJerk)
            factor = std::min(factor, kMaxZJerk / dz);
        const double de = std::fabs(axisSpeed[E] - previous_axis_speed[E]);
        if (de > kMaxEJerk)
            factor = std::min(factor, kMaxEJerk / de);
        junctionSpeed = std::min(previous_nominal_speed, junctionSpeed * factor);
    }

    block.max_entry_speed = junctionSpeed;
    // The next move is not known yet, so the block must be able to brake almost to a stop within
    // its own length.
    const double allowable = reachable_speed(-block.acceleration, kMinimumPlannerSpeed, block.distance);
    block.entry_speed = std::min(junctionSpeed, allowable);
    block.full_speed_reachable = block.nominal_speed <= allowable;
    block.recalculate = true;

    previous_axis_speed = axisSpeed;
    previous_nominal_speed = block.nominal_speed;
    current_position = target;

    // Provisional: the exit speed is replaced once calculate() knows the following block.
    calculate_trapezoid_for_block(&block, block.entry_speed / block.nominal_speed, safeSpeed / block.nominal_speed);
    blocks.push_back(block);
}

// Moves the position without adding a block, so the travel costs no time. The previous speeds stay
// those of the last planned move.
void TimeEstimateCalculator::follow(Position target)
{
    double maxAxisTravel = 0.0;
    for (int n = 0; n < 4; ++n)
        maxAxisTravel = std::max(maxAxisTravel, std::fabs(target[n] - current_position[n]));
    if (maxAxisTravel <= 0.0)
        return;
    current_position = target;
}

double TimeEstimateCalculator::calculate()
{
    reverse_pass();
    forward_pass();
    recalculate_trapezoids();

    double total = 0.0;
    for (const Block& b : blocks) {
        total += time_to_cover(b.start_rate, b.accel_distance, b.acceleration);
        total += (b.decel_point - b.accel_distance) / b.nominal_speed;
        // Braking takes as long as speeding up from end_rate over the same stretch, so it is timed
        // in reverse.
        total += time_to_cover(b.end_rate, b.distance - b.decel_point, b.acceleration);
    }
    return total;
}

void TimeEstimateCalculator::reset()
{
    blocks.clear();
}

void TimeEstimateCalculator::clear()
{
    previous_axis_speed = Position();
    current_position = Position();
    previous_nominal_speed = 0.0;
    blocks.clear();
}

// Both factors are fractions of the nominal speed. At nominal 100 and acceleration 2500, a block
// of 10 from rest to rest speeds up over 2, cruises 6 and brakes from 8.
void TimeEstimateCalculator::calculate_trapezoid_for_block(Block* block, double entryFactor, double exitFactor)
{
    const double start = block->nominal_speed * entryFactor;
    const double end = block->nominal_speed * exitFactor;

    double accel = speed_change_distance(static_cast<float>(start), static_cast<float>(block->nominal_speed),
                                         static_cast<float>(block->acceleration));
    const double decel = speed_change_distance(static_cast<float>(block->nominal_speed), static_cast<float>(end),
                                               static_cast<float>(-block->acceleration));
    double plateau = block->distance - accel - decel;
    // Too short to reach nominal speed: a block of 3 in that case would need 2 + 2, so it turns to
    // braking at 1.5.
    if (plateau < 0.0) {
        accel = meeting_point_distance(start, end, block->acceleration, block->distance);
        // When the end speeds differ by more than the distance allows, the meeting point falls
        // outside the block.
        accel = std::min(std::max(accel, 0.0), block->distance);
        plateau = 0.0;
    }
    block->accel_distance = accel;
    block->decel_point = accel + plateau;
    block->start_rate = start;
    block->end_rate = end;
}

void TimeEstimateCalculator::planner_reverse_pass_kernel(Block* /*previous*/, Block* current, Block* next)
{
    if (!current || !next)
        return;
    if (current->entry_speed == current->max_entry_speed)
        return;
    // plan() assumed a near stop at the end; the real exit speed is the next block's entry, so
    // this entry may now rise as far as braking to it permits.
    if (!current->full_speed_reachable && current->max_entry_speed > next->entry_speed) {
        current->entry_speed = std::min(current->max_entry_speed,
                                        reachable_speed(-current->acceleration, next->entry_speed, current->distance));
    } else {
        current->entry_speed = current->max_entry_speed;
    }
    current->recalculate = true;
}

void TimeEstimateCalculator::reverse_pass()
{
    Block* window[3] = {nullptr, nullptr, nullptr};
    for (size_t n = blocks.size(); n-- > 0;) {
        window[2] = window[1];
        window[1] = window[0];
        window[0] = &blocks[n];
        // The kernel works on the middle entry. With blocks 0 to 3 it handles 2, then 1; the first
        // and last keep the entry speed from plan().
        planner_reverse_pass_kernel(window[0], window[1], window[2]);
    }
}

void TimeEstimateCalculator::planner_forward_pass_kernel(Block* previous, Block* current, Block* /*next*/)
{
    if (!previous || previous->full_speed_reachable)
        return;
    if (previous->entry_speed < current->entry_speed) {
        // Lowers an entry that the previous block cannot reach by accelerating over its whole
        // length. Running after the reverse pass, it corrects entries raised there.
        const double entry = std::min(current->entry_speed,
                                      reachable_speed(-previous->acceleration, previous->entry_speed, previous->distance));
        if (current->entry_speed != entry) {
            current->entry_speed = entry;
            current->recalculate = true;
        }
    }
}

void TimeEstimateCalculator::forward_pass()
{
    Block* window[3] = {nullptr, nullptr, nullptr};
    for (size_t n = 0; n < blocks.size(); ++n) {
        window[0] = window[1];
        window[1] = window[2];
        window[2] = &blocks[n];
        planner_forward_pass_kernel(window[0], window[1], window[2]);
    }
    // The loop stops one block short, so the last is handled here. With fewer than two blocks
    // window[1] is null and nothing happens.
    planner_forward_pass_kernel(window[1], window[2], nullptr);
}

void TimeEstimateCalculator::recalculate_trapezoids()
{
    Block* current = nullptr;
    for (size_t n = 0; n < blocks.size(); ++n) {
        Block* next = &blocks[n];
        // A block's exit is the next one's entry, so a change in either reshapes it.
        if (current && (current->recalculate || next->recalculate)) {
            calculate_trapezoid_for_block(current, current->entry_speed / current->nominal_speed,
                                          next->entry_speed / current->nominal_speed);
            current->recalculate = false;
        }
        current = next;
    }
    if (current) {
        // Nothing follows the last block, so it brakes to the minimum planner speed.
        calculate_trapezoid_for_block(current, current->entry_speed / current->nominal_speed,
                                      kMinimumPlannerSpeed / current->nominal_speed);
        current->recalculate = false;
    }
}

// std::clock() counts processor time of the whole process, in millionths of a second on POSIX, so
// waiting is not counted and busy threads add up.
TimeKeeper::TimeKeeper()
    : start_time(static_cast<double>(std::clock()) / 1000000.0)
{
}

double TimeKeeper::restart()
{
    const double now = static_cast<double>(std::clock()) / 1000000.0;
    const double elapsed = now - start_time;
    start_time = now;
    return elapsed;
}
