#pragma once
// Print-time estimate of the written moves: trapezoidal speed profiles per
// move under fixed axis limits, with jerk-limited junction speeds planned over
// the buffered moves before they are summed.
#include <cstddef>
#include <vector>

class TimeEstimateCalculator {
public:
    class Position {
    public:
        Position() = default;
        Position(double x, double y, double z, double e) : axis{x, y, z, e} {}
        double axis[4] = {0.0, 0.0, 0.0, 0.0};
        double& operator[](int n) { return axis[n]; }
        const double& operator[](int n) const { return axis[n]; }
    };

    // What the passes over a layer's moves need of each; held for every move
    // of a layer, so kept small.
    class Block {
    public:
        bool recalculate = false;
        bool full_speed_reachable = false;
        double accel_distance = 0.0;
        double decel_point = 0.0;
        double start_rate = 0.0;
        double end_rate = 0.0;
        double entry_speed = 0.0;
        double max_entry_speed = 0.0;
        double nominal_speed = 0.0;
        double distance = 0.0;
        double acceleration = 0.0;
    };

    void plan(Position target, double feedrate);
    // Moves the current position as plan would, without planning a block.
    void follow(Position target);
    double calculate();
    void reset();
    void clear();
    // The buffered moves trade places with other's, room and all.
    void swapBuffer(std::vector<Block>& other) { blocks.swap(other); }
    void setPosition(Position newPos) { current_position = newPos; }

    // Read access for callers that report on the buffered moves.
    const std::vector<Block>& bufferedBlocks() const { return blocks; }
    const Position& currentPosition() const { return current_position; }

private:
    void reverse_pass();
    void forward_pass();
    void recalculate_trapezoids();
    void calculate_trapezoid_for_block(Block* block, double entryFactor, double exitFactor);
    void planner_reverse_pass_kernel(Block* previous, Block* current, Block* next);
    void planner_forward_pass_kernel(Block* previous, Block* current, Block* next);

    Position previous_axis_speed;
    double previous_nominal_speed = 0.0;
    Position current_position;
    std::vector<Block> blocks;
};

// Stopwatch on the process clock, in seconds.
class TimeKeeper {
public:
    TimeKeeper();
    double restart();

private:
    double start_time;
};
