/*
 * Turns moves, retractions, extruder changes and fan commands into G-code text while keeping the
 * state that text implies, such as position, E value, speed and retraction. Text gathers in a
 * buffer on its way to the output, and moves also feed a time estimator. A layer copy starts from
 * another exporter's state, keeps its text and time steps to itself, and is later appended to a
 * writer, in the order the layers are to be printed. In a state pass the same calls update the
 * state without writing text, and the estimator steps are recorded and replayed when the pass
 * ends.
 */
#include "engine/GCodeExport.h"

#include "engine/TextFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

constexpr double kPi = 3.141592653589793;
// Mass of the filament summary: 1.75 mm filament cross-section (mm²) and g per mm³.
constexpr double kFilamentArea = 2.405281375;
constexpr double kFilamentDensity = 0.00125;
// E values above this are folded into the total at the next priming.
constexpr double kExtrusionResetLimit = 10000.0;

// For the two flavors named here resetExtrusionValue does nothing, so E keeps growing through the
// whole job.
bool resetsE(int flavor)
{
    return flavor != GCODE_FLAVOR_MAKERBOT && flavor != GCODE_FLAVOR_BFB;
}

// These flavors retract with a bare G10 and prime with G11 instead of an E move, and setExtrusion
// makes their E a volume in mm³ rather than a length of filament.
bool firmwareRetract(int flavor)
{
    return flavor == GCODE_FLAVOR_FWGCODE || flavor == GCODE_FLAVOR_VOLUMATRIC;
}

// A speed of 0 or less would write "F0", which stalls a printer; 1 mm/s is the floor.
int usableSpeed(int speed)
{
    return speed > 0 ? speed : 1;
}

} // namespace

// Returns an empty string for 1024 bytes or fewer, which tellFileSize takes as nothing to print;
// 1536 bytes are reported as 1.5 kilobytes.
std::string fileSizeReport(int64_t bytes)
{
    const float size = static_cast<float>(bytes);
    if (size > 1048576.0f)
        return strprintf("Wrote %5.1f MB.\n", static_cast<double>(size / 1048576.0f));
    if (size > 1024.0f)
        return strprintf("Wrote %5.1f kilobytes.\n", static_cast<double>(size / 1024.0f));
    return std::string();
}

GCodeExport::GCodeExport()
{
    for (int i = 0; i < MAX_EXTRUDERS; ++i) {
        extruderOffset[i] = ClipperLib::IntPoint(0, 0);
        axisLetter[i] = 'E';
        filamentUsed[i] = 0.0;
    }
    clear();
}

// The result of close is dropped here, so a caller that needs to know about a failed write has to
// call close or finalize first.
GCodeExport::~GCodeExport()
{
    close();
}

void GCodeExport::clear()
{
    // A job that stopped between setFilename and finalize must not leave its file open.
    close();
    output = stdout;
    ownsOutput = false;
    failed = false;
    bytesWritten = 0;

    supportFilamentUsed = 0.0;
    extrusionValue = 0.0;
    extrusionFactor = 0.0;
    retractionAmountExtruderSwitch = 14.5;
    // Far below any starting E, so the first retraction of a job passes the minimal extrusion test
    // in writeRetraction.
    lastRetractionExtrusion = -10000.0;
    position = Point3(0, 0, 0);
    startPosition = Point3(-2147483647 - 1, -2147483647 - 1, 0);
    for (int i = 0; i < MAX_EXTRUDERS; ++i) {
        extruderOffset[i] = ClipperLib::IntPoint(0, 0);
        filamentUsed[i] = 0.0;
    }
    lastSpeed = 0;
    retracted = false;
    extruderNr = 0;
    // Matches neither off nor a normal speed, so the first fan command is written even when it
    // asks for 0.
    fanSpeed = -1;
    setFlavor(GCODE_FLAVOR_REPRAP);
    layerPaths.clear();
    totalPrintTime = 0.0;
    estimator.clear();
    statePass = false;
    layerCopy = false;
    timeSteps.clear();
    estimateSteps.clear();
}

// Entering a pass saves the estimator, and leaving it restores that copy and plans the recorded
// steps for real. A call that changes nothing returns early, or a repeated "on" would replace the
// saved estimator in mid-pass.
void GCodeExport::setStatePass(bool on)
{
    if (on == statePass)
        return;
    statePass = on;
    if (on) {
        estimatorBase = estimator;
        estimateSteps.clear();
        return;
    }
    // Back to the estimator the writer would have now.
    estimator = estimatorBase;
    // The order must be kept, because each planned step is measured from the position the one
    // before it left.
    for (const EstimateStep& step : estimateSteps) {
        if (step.plan)
            estimator.plan(step.at, step.speed);
        else
            estimator.setPosition(step.at);
    }
    estimateSteps.clear();
}

// The estimator has to move along even though nothing is planned yet, since resetExtrusionValue
// reads its current position during the pass.
void GCodeExport::estimateStep(const TimeEstimateCalculator::Position& at, int speed, bool plan)
{
    if (plan)
        estimator.follow(at);
    else
        estimator.setPosition(at);
    estimateSteps.push_back({at, speed, plan});
}

// Copies the state that later text depends on, so that the copy writes what the writer itself
// would have written from this point. A new member that affects the output has to be copied here
// as well.
void GCodeExport::startLayerCopy(const GCodeExport& from)
{
    close();
    output = nullptr;
    ownsOutput = false;
    failed = false;
    bytesWritten = 0;
    // Swapping with a temporary gives the memory back, which clear() alone need not do.
    std::string().swap(buffer);
    // Set only after close(), because flushBuffer holds text back once this is true and an earlier
    // job's last lines would not reach its output.
    layerCopy = true;
    statePass = false;
    timeSteps.clear();
    layerPaths.clear();

    supportFilamentUsed = from.supportFilamentUsed;
    currentPathType = from.currentPathType;
    extrusionValue = from.extrusionValue;
    extrusionFactor = from.extrusionFactor;
    retractionAmount = from.retractionAmount;
    retractionAmountPrime = from.retractionAmountPrime;
    retractionZHop = from.retractionZHop;
    retractionAmountExtruderSwitch = from.retractionAmountExtruderSwitch;
    minimalExtrusionBeforeRetraction = from.minimalExtrusionBeforeRetraction;
    lastRetractionExtrusion = from.lastRetractionExtrusion;
    position = from.position;
    startPosition = from.startPosition;
    for (int i = 0; i < MAX_EXTRUDERS; ++i) {
        extruderOffset[i] = from.extruderOffset[i];
        axisLetter[i] = from.axisLetter[i];
        filamentUsed[i] = from.filamentUsed[i];
    }
    lastSpeed = from.lastSpeed;
    retractionSpeed = from.retractionSpeed;
    nextZ = from.nextZ;
    retracted = from.retracted;
    extruderNr = from.extruderNr;
    fanSpeed = from.fanSpeed;
    flavor = from.flavor;
    preSwitchExtruderCode = from.preSwitchExtruderCode;
    postSwitchExtruderCode = from.postSwitchExtruderCode;
    totalPrintTime = from.totalPrintTime;
    estimateTime = from.estimateTime;
    estimator = from.estimator;
}

// Gives the copy large blocks for the time it writes one layer, so that the same blocks can serve
// layer after layer. For 1000 moves the text gets room for at least 40000 characters. Each call is
// paired with returnLayerBuffers.
void GCodeExport::borrowLayerBuffers(LayerBuffers& lent, size_t moves)
{
    // What the copy holds already goes along: the moves after the last
    // estimate (a small layer's lift) count in this layer.
    lent.text.assign(buffer);
    lent.moves.assign(estimator.bufferedBlocks().begin(), estimator.bufferedBlocks().end());
    // About the longest move line: "G1 F1800 X123.456 Y123.456 E12345.67890".
    constexpr size_t kTextPerMove = 40;
    if (lent.text.capacity() < moves * kTextPerMove)
        lent.text.reserve(moves * kTextPerMove);
    if (lent.moves.capacity() < moves)
        lent.moves.reserve(moves);
    buffer.swap(lent.text);
    estimator.swapBuffer(lent.moves);
    // After the swaps lent holds the copy's own old blocks, which are freed here.
    std::string().swap(lent.text);
    std::vector<TimeEstimateCalculator::Block>().swap(lent.moves);
}

void GCodeExport::returnLayerBuffers(LayerBuffers& lent)
{
    buffer.swap(lent.text);
    estimator.swapBuffer(lent.moves);
    // The copy was left without room of its own: assigned, the text takes a block of its size.
    buffer.assign(lent.text);
    // Clearing empties the lent blocks but leaves their capacity for the next borrower.
    lent.text.clear();
    lent.moves.clear();
}

// Short text joins the buffer and long text is written directly, with the same result in the file.
// If this object is itself a layer copy the text must go to the buffer, as it has no output.
// Copies have to be appended in layer order.
void GCodeExport::appendLayerCopy(GCodeExport& copy)
{
    // A long layer goes to the file as it is, not copied into the buffer first.
    if (!layerCopy && output && copy.buffer.size() >= kFlushThreshold / 4) {
        takeLayerCopyApart(copy);
        writeLayerCopyText(copy);
        return;
    }
    buffer += copy.buffer;
    copy.buffer.clear();
    takeTimesAndRecords(copy);
    flushIfFull();
}

// Takes over everything but the text, which stays in the copy until writeLayerCopyText. That call
// has to come before this writer sends out any newer text, or the file gets its lines in the wrong
// order.
void GCodeExport::takeLayerCopyApart(GCodeExport& copy)
{
    // What came before goes to the file first.
    flushBuffer();
    takeTimesAndRecords(copy);
}

void GCodeExport::takeTimesAndRecords(GCodeExport& copy)
{
    // Added one by one in their original order: adding doubles as one subtotal could round
    // differently from a single writer's running sum.
    for (double seconds : copy.timeSteps)
        totalPrintTime += seconds;
    copy.timeSteps.clear();
    // Replaces the paths instead of adding to them, so the writer holds those of the copy appended
    // last.
    layerPaths = std::move(copy.layerPaths);
    copy.layerPaths.clear();
}

void GCodeExport::writeLayerCopyText(GCodeExport& copy)
{
    if (!copy.buffer.empty())
        writeOut(copy.buffer);
    copy.buffer.clear();
}

// A layer copy only lists its times, and its totalPrintTime stays at the value it started with.
void GCodeExport::addPrintTime(double seconds)
{
    if (layerCopy)
        timeSteps.push_back(seconds);
    else
        totalPrintTime += seconds;
}

bool GCodeExport::setFilename(const char* filename)
{
    close();
    bytesWritten = 0;
    // Opened for reading too, because replaceTagInStart reads the beginning of the file back.
    FILE* f = filename ? std::fopen(filename, "w+") : nullptr;
    if (!f) {
        // With no output, any text written later sets failed again in writeOut instead of ending
        // up on stdout.
        output = nullptr;
        ownsOutput = false;
        failed = true;
        return false;
    }
    output = f;
    ownsOutput = true;
    failed = false;
    // Room to gather a flush at once; a layer copy, which has no file, needs none.
    buffer.reserve(kFlushThreshold + 4096);
    return true;
}

// Flushes, closes a file this object owns and falls back to stdout, which is itself only flushed.
// The failed flag survives the call, so an earlier write error is still reported here.
bool GCodeExport::close()
{
    flushBuffer();
    if (output && ownsOutput) {
        // Closing may be what pushes the last data out, so an error at this point counts as a
        // failed write.
        if (std::fclose(output) != 0)
            failed = true;
    } else if (output) {
        std::fflush(output);
    }
    if (ownsOutput || !output) {
        output = stdout;
        ownsOutput = false;
        bytesWritten = 0;
    }
    return !failed;
}

bool GCodeExport::finalize(int /*maxObjectHeight*/, int /*moveSpeed*/, const char* /*endCode*/)
{
    // Read before close(), which clears the flag. A job that had no file of its own prints its
    // summary but returns false.
    const bool hadFile = ownsOutput;
    const bool closed = close();
    const bool ok = hadFile && closed && !failed;

    const int t = static_cast<int>(totalPrintTime);
    std::string summary;
    // 3725 seconds print as 1 hours 2 mins 5 sec; below one hour the hours are left out.
    if (t / 3600 >= 1)
        summary = strprintf("Print time: %d hours %d mins %d sec\n", t / 3600, (t % 3600) / 60, t % 60);
    else
        summary = strprintf("Print time: %d mins %d sec\n", (t % 3600) / 60, t % 60);
    const double filament = getTotalFilamentUsed(0);
    summary += strprintf("Filament: %.2f meter / %.2f g\n", filament / 1000.0,
                         static_cast<double>(static_cast<float>(filament * kFilamentArea * kFilamentDensity)));
    summary += strprintf("support Filament: %.2f meter / %.2f g\n", supportFilamentUsed / 1000.0,
                         static_cast<double>(static_cast<float>(supportFilamentUsed * kFilamentArea * kFilamentDensity)));
    std::fputs(summary.c_str(), stdout);
    std::fflush(stdout);
    return ok;
}

// Mach3 gives each extruder its own axis, A for extruder 0 and B for extruder 1, while the other
// flavors share E.
void GCodeExport::setFlavor(int newFlavor)
{
    flavor = newFlavor;
    for (int i = 0; i < MAX_EXTRUDERS; ++i)
        axisLetter[i] = (flavor == GCODE_FLAVOR_MACH3) ? static_cast<char>('A' + i) : 'E';
}

bool GCodeExport::setExtrusion(int layerThickness, int filamentDiameter, int filamentFlow)
{
    if (firmwareRetract(flavor)) {
        extrusionFactor = layerThickness / 1000.0;
        return true;
    }
    const double radius = filamentDiameter / 1000.0 / 2.0;
    const double factor = (layerThickness / 1000.0) / (kPi * radius * radius) * filamentFlow / 100.0;
    // A diameter of 0 or less would put inf or NaN into every E value.
    if (filamentDiameter <= 0 || !std::isfinite(factor)) {
        // Later moves then add nothing to E, rather than going on with the factor of an earlier
        // call.
        extrusionFactor = 0.0;
        return false;
    }
    extrusionFactor = factor;
    return true;
}

void GCodeExport::setRetractionSettings(int amount, int speed, int amountExtruderSwitch,
                                        int minimalExtrusion, int zHop, int amountPrime)
{
    retractionAmount = amount / 1000.0;
    retractionSpeed = speed;
    retractionAmountExtruderSwitch = amountExtruderSwitch / 1000.0;
    minimalExtrusionBeforeRetraction = minimalExtrusion / 1000.0;
    // Stays in micrometres, unlike the lengths around it, because retractFilament adds it to
    // position.z.
    retractionZHop = zHop;
    retractionAmountPrime = amountPrime / 1000.0;
}

void GCodeExport::setSwitchExtruderCode(const std::string& pre, const std::string& post)
{
    preSwitchExtruderCode = pre;
    postSwitchExtruderCode = post;
}

void GCodeExport::setExtruderOffset(int extruder, ClipperLib::IntPoint offset)
{
    if (extruder >= 0 && extruder < MAX_EXTRUDERS)
        extruderOffset[extruder] = offset;
}

void GCodeExport::resetStartPosition()
{
    startPosition.x = -2147483647 - 1;
    startPosition.y = -2147483647 - 1;
}

// filamentUsed holds only what earlier resets folded in, so the current extruder's running E is
// added: 120 mm folded in and 30 since then give 150. An extruder number out of range gives 0.
double GCodeExport::getTotalFilamentUsed(int extruder) const
{
    if (extruder < 0 || extruder >= MAX_EXTRUDERS)
        return 0.0;
    if (extruder == extruderNr)
        return filamentUsed[extruder] + extrusionValue;
    return filamentUsed[extruder];
}

void GCodeExport::updateTotalPrintTime()
{
    // A state pass drops the time. The saved estimator becomes the freshly reset one and the steps
    // so far are forgotten, so the later replay covers only what follows.
    if (statePass) {
        estimator.reset();
        estimatorBase = estimator;
        estimateSteps.clear();
        return;
    }
    addPrintTime(estimator.calculate());
    estimator.reset();
}

void GCodeExport::tellFileSize()
{
    const std::string line = fileSizeReport(getFileSize());
    if (line.empty())
        return;
    // When the G-code goes to stdout too, the report must come after the lines already issued.
    if (output == stdout)
        flushBuffer();
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
}

void GCodeExport::flushBuffer()
{
    // A layer copy keeps its text for the job's writer.
    if (buffer.empty() || layerCopy)
        return;
    writeOut(buffer);
    buffer.clear();
}

void GCodeExport::writeOut(const std::string& text)
{
    if (!output) {
        failed = true; // nowhere to write: the text is lost, so the job must not succeed
    } else {
        const size_t n = std::fwrite(text.data(), 1, text.size(), output);
        // A short write does not stop the job; it only sets the flag that close and finalize
        // report.
        if (n != text.size() || std::ferror(output))
            failed = true;
    }
    bytesWritten += static_cast<int64_t>(text.size());
}

void GCodeExport::lineEnd()
{
    if (flavor == GCODE_FLAVOR_BFB)
        buffer += "\r\n";
    else
        buffer += '\n';
}

void GCodeExport::appendFormatted(const char* format, va_list args)
{
    buffer += vstrprintf(format, args);
}

void GCodeExport::appendCoordinate(int64_t micrometres)
{
    // Exact for integer micrometres, and the same text as "%0.3f" of micrometres / 1000.
    uint64_t u;
    if (micrometres < 0) {
        buffer += '-';
        // Adding 1 before negating keeps the lowest int64 value from overflowing. For -12345, u is
        // 12345 and the text is -12.345; for -5 it is -0.005.
        u = static_cast<uint64_t>(-(micrometres + 1)) + 1u;
    } else {
        u = static_cast<uint64_t>(micrometres);
    }
    appendInt(buffer, static_cast<long long>(u / 1000u));
    const unsigned frac = static_cast<unsigned>(u % 1000u);
    const char digits[4] = {'.', static_cast<char>('0' + frac / 100), static_cast<char>('0' + frac / 10 % 10),
                            static_cast<char>('0' + frac % 10)};
    buffer.append(digits, 4);
}

void GCodeExport::appendE(double value)
{
    appendFixed(buffer, value, 5);
}

void GCodeExport::appendFeed(int speed)
{
    buffer += 'F';
    // Converts mm/s to mm/min, so 30 gives F1800, and widens first so that a large speed cannot
    // overflow int.
    appendInt(buffer, static_cast<long long>(speed) * 60);
}

void GCodeExport::writeFilamentMove(double e, bool plan)
{
    const int speed = usableSpeed(retractionSpeed);
    if (!statePass) {
        buffer += "G1 ";
        appendFeed(speed);
        buffer += ' ';
        buffer += axisLetter[extruderNr];
        appendE(e);
        buffer += '\n';
    }
    // Kept up in a state pass as well, because move leaves out the F word when the speed has not
    // changed.
    lastSpeed = speed;
    if (plan)
        planEstimate(position.x / 1000.0, position.y / 1000.0, position.z / 1000.0, e, speed);
}

// Leaves position.z alone, so a hop is not remembered as the height of the print and move can
// return to it.
void GCodeExport::writeZLine(int64_t z)
{
    if (statePass)
        return;
    buffer += "G1 Z";
    appendCoordinate(z);
    buffer += '\n';
}

void GCodeExport::writeComment(const char* format, ...)
{
    if (statePass)
        return;
    buffer += ';';
    va_list args;
    va_start(args, format);
    appendFormatted(format, args);
    va_end(args);
    lineEnd();
    flushIfFull();
}

void GCodeExport::writeLine(const char* format, ...)
{
    if (statePass)
        return;
    va_list args;
    va_start(args, format);
    appendFormatted(format, args);
    va_end(args);
    lineEnd();
    flushIfFull();
}

void GCodeExport::writeCode(const char* text)
{
    if (statePass)
        return;
    // A null text still ends a line, which leaves an empty one in the output.
    if (text)
        buffer += text;
    lineEnd();
    flushIfFull();
}

void GCodeExport::writeCode(const std::string& text)
{
    if (statePass)
        return;
    buffer += text;
    lineEnd();
    flushIfFull();
}

void GCodeExport::writeDelay(double seconds)
{
    // Infinity and NaN are turned away because they have no value as an integer count of
    // milliseconds.
    if (!std::isfinite(seconds) || statePass)
        return;
    const double ms = std::clamp(seconds * 1000.0, -2147483648.0, 2147483647.0);
    buffer += "G4 P";
    appendInt(buffer, static_cast<long long>(static_cast<int>(ms)));
    buffer += '\n';
    // A dwell is not a move, so its time goes straight to the total and not through the estimator.
    addPrintTime(seconds);
    flushIfFull();
}

void GCodeExport::planEstimate(double x, double y, double z, double e, int speed)
{
    if (!estimateTime)
        return;
    if (statePass)
        estimateStep(TimeEstimateCalculator::Position(x, y, z, e), speed, true);
    else
        estimator.plan(TimeEstimateCalculator::Position(x, y, z, e), speed);
}

void GCodeExport::writeMove(ClipperLib::IntPoint p, int speed, int lineWidth, bool zeroExtrusion)
{
    move(p, speed, lineWidth, zeroExtrusion);
}

// Returns the extruded length in mm, which is 0 for a travel move and for a move that goes
// nowhere.
double GCodeExport::writeMove_extrusionPathLength(ClipperLib::IntPoint p, int speed, int lineWidth, bool zeroExtrusion)
{
    return move(p, speed, lineWidth, zeroExtrusion);
}

// A lineWidth of 0 makes a travel move; any other width extrudes and first undoes a pending
// retraction. With zeroExtrusion a travel also sets E to 0 and is written as G1. The text is built
// by comparing the target with position and lastSpeed, so both may change only after it is
// written.
double GCodeExport::move(const ClipperLib::IntPoint& p, int speed, int lineWidth, bool zeroExtrusion)
{
    if (position.x == p.X && position.y == p.Y && position.z == nextZ)
        return 0.0;
    speed = usableSpeed(speed);
    // Taken before priming, so that filament pushed back for a support line counts as support.
    double supportStart = extrusionValue;

    const bool text = !statePass;
    if (text) {
        // A change of path type opens a new run, which begins at the point where the nozzle stands
        // so that it joins the run before it.
        if (layerPaths.empty() || layerPaths.back().type != currentPathType) {
            layerPaths.paths.emplace_back();
            PathG& run = layerPaths.paths.back();
            run.type = currentPathType;
            run.points.reserve(1 + std::max<size_t>(pathMoves, 1));
            run.points.emplace_back(position.x / 1000.0, position.y / 1000.0, position.z / 1000.0);
        }
        layerPaths.back().points.emplace_back(p.X / 1000.0, p.Y / 1000.0, nextZ / 1000.0);
    }

    double length = 0.0;
    if (lineWidth != 0) {
        if (retracted) {
            // The nozzle goes back down before priming, so the filament comes out at print height
            // and not above it.
            if (retractionZHop > 0)
                writeZLine(position.z);
            if (firmwareRetract(flavor)) {
                if (text)
                    buffer += "G11\n";
            } else {
                extrusionValue += retractionAmountPrime;
                writeFilamentMove(extrusionValue, true);
            }
            // Support usage has to be booked before the reset wipes out the difference: with E at
            // 9998 and a priming of 4.5, the 4.5 is added here and the move then starts from E 0.
            if (extrusionValue > kExtrusionResetLimit) {
                if (currentPathType == PATH_SUPPORT)
                    supportFilamentUsed += extrusionValue - supportStart;
                resetExtrusionValue();
                // The move's own extrusion still counts below, measured from after the reset.
                supportStart = extrusionValue;
            }
            retracted = false;
        }
        // Measured in X and Y only; a change of height adds no extrusion.
        length = pointLengthMM(p - ClipperLib::IntPoint(position.x, position.y));
        extrusionValue += extrusionFactor * (lineWidth / 1000.0) * length;
    } else if (zeroExtrusion) {
        extrusionValue = 0.0;
    }
    if (lineWidth != 0 && currentPathType == PATH_SUPPORT)
        supportFilamentUsed += extrusionValue - supportStart;

    if (text) {
        buffer += (lineWidth != 0 || zeroExtrusion) ? "G1" : "G0";
        // The printer keeps its last feed rate, so F is written only when it changes.
        if (speed != lastSpeed) {
            buffer += ' ';
            appendFeed(speed);
        }
        if (p.X != position.x || p.Y != position.y) {
            buffer += " X";
            // The offset is applied to the text alone; position stays in the coordinates the
            // caller uses.
            appendCoordinate(p.X - extruderOffset[extruderNr].X);
            buffer += " Y";
            appendCoordinate(p.Y - extruderOffset[extruderNr].Y);
        }
        if (nextZ != position.z) {
            buffer += " Z";
            appendCoordinate(nextZ);
        }
        if (lineWidth != 0 || zeroExtrusion) {
            buffer += ' ';
            buffer += axisLetter[extruderNr];
            appendE(extrusionValue);
        }
        buffer += '\n';
    }
    lastSpeed = speed;

    position = Point3(static_cast<int32_t>(p.X), static_cast<int32_t>(p.Y), nextZ);
    startPosition = position;
    planEstimate(p.X / 1000.0, p.Y / 1000.0, nextZ / 1000.0, extrusionValue, speed);
    flushIfFull();
    return length;
}

// Writes a lower E but leaves extrusionValue unchanged, so priming knows where to return. With E
// at 100 and an amount of 4.5 it writes 95.5, and the next extruding move primes to 100 plus
// retractionAmountPrime.
void GCodeExport::retractFilament(const char* firmwareCode, double amount, bool plan)
{
    if (firmwareRetract(flavor)) {
        if (!statePass)
            buffer += firmwareCode;
    } else {
        writeFilamentMove(extrusionValue - amount, plan);
    }
    if (retractionZHop > 0)
        writeZLine(static_cast<int64_t>(position.z) + retractionZHop);
}

void GCodeExport::writeRetraction(bool force)
{
    if (flavor == GCODE_FLAVOR_BFB)
        return;
    if (!(retractionAmount > 0) || retracted)
        return;
    // If the last retraction came at E 100 and the minimum is 0.5, E must pass 100.5 before the
    // next one unless force is set. This spares the same piece of filament from being pulled back
    // and forth.
    if (!(extrusionValue > lastRetractionExtrusion + minimalExtrusionBeforeRetraction) && !force)
        return;
    retractFilament("G10\n", retractionAmount, true);
    lastRetractionExtrusion = extrusionValue;
    retracted = true;
    flushIfFull();
}

void GCodeExport::switchExtruder(int newExtruder)
{
    if (newExtruder == extruderNr || newExtruder < 0 || newExtruder >= MAX_EXTRUDERS)
        return;
    if (flavor == GCODE_FLAVOR_BFB) {
        if (!retracted && !statePass)
            buffer += "M103\r\n";
        retracted = true;
        flushIfFull();
        return;
    }
    // Must run while extruderNr is still the old extruder, so that its usage and G92 letter are
    // right. The retraction then starts from E 0, and an amount of 14.5 writes E-14.50000.
    resetExtrusionValue();
    // Not planned: the estimate counts moves, retractions and primings only.
    retractFilament("G10 S1\n", retractionAmountExtruderSwitch, false);
    extruderNr = newExtruder;
    // Makes the next extruding move prime the new extruder.
    retracted = true;
    writeCode(preSwitchExtruderCode);
    if (!statePass) {
        buffer += (flavor == GCODE_FLAVOR_MAKERBOT) ? "M135 T" : "T";
        appendInt(buffer, newExtruder);
        buffer += '\n';
    }
    writeCode(postSwitchExtruderCode);
}

void GCodeExport::writeFanCommand(double speed)
{
    if (!std::isfinite(speed) || speed == static_cast<double>(fanSpeed))
        return;
    if (statePass) {
        // Only the last value is state.
    } else if (speed > 0) {
        // Scales percent to 0..255 and cuts off the fraction, so 50 gives 127.
        const double value = std::min(255.0 * speed / 100.0, 2147483647.0);
        buffer += (flavor == GCODE_FLAVOR_MAKERBOT) ? "M126 T0 ; value = " : "M106 S";
        appendInt(buffer, static_cast<int>(value));
        buffer += '\n';
    } else {
        buffer += (flavor == GCODE_FLAVOR_MAKERBOT) ? "M127 T0\n" : "M107\n";
    }
    fanSpeed = static_cast<int>(std::clamp(speed, -2147483648.0, 2147483647.0));
    flushIfFull();
}

// Moves the running E into the extruder's total and restarts it at 0. The mark of the last
// retraction shifts by the same amount: E 120 with a mark at 100 becomes 0 and -20, still 20
// apart.
void GCodeExport::resetExtrusionValue()
{
    if (extrusionValue == 0.0 || !resetsE(flavor))
        return;
    if (!statePass) {
        buffer += "G92 ";
        buffer += axisLetter[extruderNr];
        buffer += "0\n";
    }
    filamentUsed[extruderNr] += extrusionValue;
    lastRetractionExtrusion -= extrusionValue;
    extrusionValue = 0.0;
    // Tell the estimator too, or the next move would be planned with the whole drop of E.
    TimeEstimateCalculator::Position at = estimator.currentPosition();
    at[3] = 0.0;
    if (statePass)
        estimateStep(at, 0, false);
    else
        estimator.setPosition(at);
}

// Overwrites the first match within the first 1024 bytes without changing the file's length.
// Output on stdout cannot be rewritten, so a Replace line is printed there instead.
void GCodeExport::replaceTagInStart(const char* tag, const char* replacement)
{
    if (!tag || !replacement)
        return;
    if (output == stdout) {
        flushBuffer();
        std::fputs(strprintf("Replace:%s:%s\n", tag, replacement).c_str(), stdout);
        std::fflush(stdout);
        return;
    }
    if (!output || !ownsOutput)
        return;
    const size_t tagLength = std::strlen(tag);
    if (tagLength == 0)
        return;
    // The tag may still sit in the buffer, and C requires a flush or a seek between writing and
    // reading the same stream.
    flushBuffer();
    if (std::fflush(output) != 0) {
        failed = true;
        return;
    }
    const long oldPos = std::ftell(output);
    if (oldPos < 0 || std::fseek(output, 0, SEEK_SET) != 0)
        return;
    char block[1024];
    const size_t n = std::fread(block, 1, sizeof block, output);
    const char* found = nullptr;
    if (n >= tagLength) {
        for (size_t i = 0; i + tagLength <= n && !found; ++i) {
            if (std::memcmp(block + i, tag, tagLength) == 0)
                found = block + i;
        }
    }
    if (found) {
        char* at = block + (found - block);
        // Blanking first leaves spaces behind a short replacement. A longer one runs on over the
        // text after the tag, up to the end of the block read.
        std::memset(at, ' ', tagLength);
        const size_t room = static_cast<size_t>(block + n - at);
        const size_t copy = std::min(std::strlen(replacement), room);
        std::memcpy(at, replacement, copy);
        if (std::fseek(output, 0, SEEK_SET) != 0 || std::fwrite(block, 1, n, output) != n)
            failed = true;
    }
    // Back to where writing stopped, or the next flush would overwrite the G-code after the first
    // block.
    if (std::fseek(output, oldPos, SEEK_SET) != 0)
        failed = true;
}

} // namespace engine
