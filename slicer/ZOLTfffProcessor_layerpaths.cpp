// The paths of one model on one layer, the wipe tower and the support of one
// layer, planned into the layer's planner; the layer writer writes them.
#include "slicer/ZOLTfffProcessor.h"

#include <cfloat>
#include <ctime>
#include <utility>
#include <vector>

#include "engine/PathOrderOptimizer.h"
#include "model/zoltVolume.h"
#include "slicer/Infill.h"
#include "slicer/InfillVoxel.h"
#include "slicer/LayerPaths.h"
#include "slicer/SupportPolyGenerator.h"
#include "slicer/zoltDataStorage.h"

using ClipperLib::IntPoint;

// Linear search by squared distance, which orders the vertices as the true distance would without
// a square root. The strict comparison keeps the first of several equally near vertices. An empty
// polygon runs no iteration and gives the point itself back, so the caller then travels to where
// it already was.
ClipperLib::IntPoint closestVertex(engine::PolygonRef polygon, ClipperLib::IntPoint point)
{
    IntPoint best = point;
    float bestDistance = FLT_MAX;
    for (uint32_t i = 0; i < polygon.size(); ++i) {
        const float d = pointLengthSquaredF(point - polygon[i]);
        if (d < bestDistance) {
            bestDistance = d;
            best = polygon[i];
        }
    }
    return best;
}

namespace {

// Both thicknesses must be above zero; a base without an interface counts as no raft.
// writeRaftGCode tests the same condition, and the two must agree, or the skirt would be planned
// twice or not at all.
bool raftConfigured(const ConfigSettings& config)
{
    return config.raftBaseThickness > 0 && config.raftInterfaceThickness > 0;
}

// An extruder number outside the offset table has no offset.
IntPoint extruderOffsetOf(const ConfigSettings& config, int extruder)
{
    if (extruder < 0 || extruder >= ConfigSettings::MAX_EXTRUDERS)
        return IntPoint(0, 0);
    return config.extruderOffset[extruder].toIntPoint();
}

double seconds(clock_t from, clock_t to) { return double(to - from) / 1000000.0; }

} // namespace

// Builds the context for planning directly on the processor's own state. The configs and spans are
// pointers to members, so a write such as inset0->spiralize in planVolumeLayer lands in
// inset0Config and stays there for later layers, while the two positions are taken once, here.
ZOLTfffProcessor::LayerContext ZOLTfffProcessor::memberContext()
{
    LayerContext c;
    c.configs = {&skirtConfig, &inset0Config, &insetXConfig, &infillConfig, &skinConfig, &supportConfig};
    c.headXY = gcode.getPositionXY();
    c.partsFrom = gcode.getStartPositionXY();
    // The spans outlive the context, which is what lets planSupport reuse them from one layer to
    // the next.
    c.spans = &supportSpans;
    return c;
}

void ZOLTfffProcessor::planOozeShield(LayerContext& c, engine::GCodePlanner& gcodeLayer, int layerNr)
{
    gcodeLayer.setAlwaysRetract(true);
    // A shield list without an entry for this layer plans nothing for it.
    if (layerNr >= 0 && size_t(layerNr) < storage->oozeShield.size())
        gcodeLayer.addPolygonsByOptimizer(storage->oozeShield[size_t(layerNr)], c.configs.skirt);
    // Puts back the setting that fits the combing mode, since the shield itself is planned with a
    // retraction on every travel.
    gcodeLayer.setAlwaysRetract(config.enableCombing == 0);
}

// Tells whether a layer's lines can be made before it is planned. Simple mode returns from
// planVolumeLayer before it uses any lines, and patterns 4 and 5 go through the voxelInfills
// member in partFillLines, so both answer no.
bool ZOLTfffProcessor::partLinesAhead() const
{
    return config.simpleMode == 0 && config.infillPattern != 4 && config.infillPattern != 5;
}

engine::Polygons ZOLTfffProcessor::partFillLines(const SliceLayerPart& part, int volumeIdx, int layerNr)
{
    engine::Polygons fillPolygons;
    // A distance of zero or less means no sparse infill, and the generators below never see such a
    // spacing.
    if (config.sparseInfillLineDistance <= 0)
        return fillPolygons;
    const int extrusionWidth = layerNr == 0 ? config.layer0extrusionWidth : config.extrusionWidth;
    // Odd layers turn by 90 degrees, so lines cross those of the layer beneath: layer 4 runs at 45
    // and layer 5 at 135.
    const int fillAngle = (layerNr % 2 == 1) ? 135 : 45;
    const int d = config.sparseInfillLineDistance;
    switch (config.infillPattern) {
    case 0:
        engine::generateAutomaticInfill(part.sparseOutline, fillPolygons, extrusionWidth, d, config.infillOverlap,
                                        fillAngle);
        break;
    case 1:
        engine::generateGridInfill(part.sparseOutline, fillPolygons, extrusionWidth, d, config.infillOverlap, fillAngle);
        break;
    case 2:
        engine::generateLineInfill(part.sparseOutline, fillPolygons, extrusionWidth, d, config.infillOverlap, fillAngle);
        break;
    case 3:
        // Concentric fill follows the outline, so it takes neither an angle nor a width or
        // overlap.
        engine::generateConcentricInfill(part.sparseOutline, fillPolygons, d);
        break;
    case 4:
    case 5:
        // The cast also turns a negative index into a huge one, so it fails this check as well. A
        // model without an entry gets no fill.
        if (size_t(volumeIdx) < voxelInfills.size()) {
            // The model's lattice, or plain lines when it was too large to build.
            const double z = (config.initialLayerThickness + double(layerNr) * config.layerThickness) / 1000.0;
            addVoxelInfill(voxelInfills[size_t(volumeIdx)], part.sparseOutline, fillPolygons, extrusionWidth, d,
                           config.infillOverlap, fillAngle, z, engine::generateLineInfill);
        }
        break;
    default:
        break;
    }
    return fillPolygons;
}

// Skin is solid because the line spacing equals the extrusion width. The lines of all skin parts
// gather in one set, which is then ordered as a whole.
engine::Polygons ZOLTfffProcessor::partSkinLines(const SliceLayerPart& part, int layerNr) const
{
    const int extrusionWidth = layerNr == 0 ? config.layer0extrusionWidth : config.extrusionWidth;
    const int fillAngle = (layerNr % 2 == 1) ? 135 : 45;
    engine::Polygons skinPolygons;
    for (size_t s = 0; s < part.skinParts.size(); ++s) {
        // The angles run parallel to skinParts but may be fewer; a missing one counts as -1, no
        // bridge. An angle of 0 is a real bridge direction, hence the test against -1 and not
        // against 0.
        const int bridge = s < part.bridgeAngles.size() ? part.bridgeAngles[s] : -1;
        engine::generateLineInfill(part.skinParts[s], skinPolygons, extrusionWidth, extrusionWidth,
                                   config.infillOverlap, bridge > -1 ? bridge : fillAngle);
    }
    return skinPolygons;
}

// Fills the table that planVolumeLayer reads through c.lines, indexed by model and then by part.
// It holds one layer only, so the table must be made for the same layerNr that is planned with it.
void ZOLTfffProcessor::makeLayerLines(int layerNr, LayerLines& lines)
{
    // Drops whatever an earlier layer left and gives every model an entry, so a model with no such
    // layer has an empty list and the indices of the others do not shift.
    lines.assign(storage->volumes.size(), {});
    size_t m = 0;
    for (const zoltVolume& model : storage->volumes) {
        // Counted before the range check, so a skipped model still uses up its index.
        const size_t at = m++;
        if (layerNr < 0 || layerNr >= int(model.layers.size()))
            continue;
        const std::vector<SliceLayerPart>& parts = model.layers[size_t(layerNr)].parts;
        lines[at].resize(parts.size());
        for (size_t p = 0; p < parts.size(); ++p) {
            lines[at][p].fill = partFillLines(parts[p], int(at), layerNr);
            lines[at][p].skin = partSkinLines(parts[p], layerNr);
        }
    }
}

void ZOLTfffProcessor::addVolumeLayerToGCode(engine::GCodePlanner& gcodeLayer, int volumeIdx, int layerNr)
{
    LayerContext c = memberContext();
    planVolumeLayer(c, gcodeLayer, volumeIdx, layerNr);
}

void ZOLTfffProcessor::planVolumeLayer(LayerContext& c, engine::GCodePlanner& gcodeLayer, int volumeIdx, int layerNr)
{
    zoltVolume* volume = storage->getVolume(volumeIdx);
    if (volume == nullptr || layerNr < 0 || layerNr >= int(volume->layers.size()))
        return;

    // Must be read before setExtruder changes it; the wipe tower needs the old extruder's offset
    // for its last travel.
    const int previousExtruder = gcodeLayer.getExtruder();
    const bool extruderChanged = gcodeLayer.setExtruder(0);

    // With a raft the skirt goes on the raft base instead.
    if (layerNr == 0 && volumeIdx == 0 && !raftConfigured(config)) {
        // Without this guard an empty skirt would index at size() - 1, which wraps around. The
        // travel brings the head to the nearest vertex of the last skirt polygon before the
        // optimizer picks its order.
        if (storage->skirt.size() > 0)
            gcodeLayer.addTravel(closestVertex(storage->skirt[storage->skirt.size() - 1], c.headXY));
        gcodeLayer.addPolygonsByOptimizer(storage->skirt, c.configs.skirt);
    }
    if (extruderChanged)
        planWipeTower(c, gcodeLayer, layerNr, previousExtruder);
    // With several models the shield is planned here; with a single one planSupport does it after
    // switching to the support extruder.
    if (!storage->oozeShield.empty() && storage->volumes.size() > 1)
        planOozeShield(c, gcodeLayer, layerNr);

    SliceLayer& layer = volume->layers[size_t(layerNr)];
    // Simple mode prints bare outlines, with no walls, infill or skin. Each outline is cut into
    // two-point segments so that the optimizer can order them freely. A square gives three
    // segments from the loop and a fourth from its last point back to its first.
    if (config.simpleMode != 0) {
        engine::Polygons segments;
        auto addSegment = [&segments](const IntPoint& a, const IntPoint& b) {
            engine::PolygonRef segment = segments.appendPolygon();
            segment.appendPoint(a);
            segment.appendPoint(b);
        };
        for (const SliceLayerPart& part : layer.parts) {
            for (const ClipperLib::Path& poly : part.outline.paths()) {
                for (size_t i = 1; i < poly.size(); ++i)
                    addSegment(poly[i - 1], poly[i]);
                if (!poly.empty())
                    addSegment(poly.back(), poly.front());
            }
        }
        // Open polylines get no closing segment, as that would print an edge the model does not
        // have.
        for (const ClipperLib::Path& poly : layer.openPolylines.paths())
            for (size_t i = 1; i < poly.size(); ++i)
                addSegment(poly[i - 1], poly[i]);
        c.configs.inset0->spiralize = config.spiralizeMode != 0;
        gcodeLayer.addPolygonsByOptimizer(segments, c.configs.inset0);
        return;
    }

    // Parts are ordered by their outermost wall; a part without walls (which
    // the wall stage normally removes) is ordered by its outline instead.
    engine::PathOrderOptimizer partOrder(c.partsFrom);
    // Maps an optimizer entry back to its part, because skipped parts leave gaps. If part 1 of
    // three has no geometry this holds {0, 2}, and entry 1 means part 2.
    std::vector<size_t> partOfEntry;
    for (size_t p = 0; p < layer.parts.size(); ++p) {
        SliceLayerPart& part = layer.parts[p];
        if (!part.insets.empty() && part.insets[0].size() > 0)
            partOrder.addPolygon(part.insets[0][0]);
        else if (part.outline.size() > 0)
            partOrder.addPolygon(part.outline[0]);
        else
            continue;
        partOfEntry.push_back(p);
    }
    partOrder.optimize();

    // The bottom layers stay flat: with downSkinCount at 3, layers 0 to 2 print normally and layer
    // 3 is the first to spiral.
    const bool spiralizing = config.spiralizeMode != 0 && layerNr >= config.downSkinCount;
    for (int entry : partOrder.visitOrder) {
        const size_t partIndex = partOfEntry[size_t(entry)];
        SliceLayerPart& part = layer.parts[partIndex];

        if (config.enableCombing == 0) {
            gcodeLayer.setAlwaysRetract(true);
        } else {
            // The planner is given the address of the part's boundary, so the part has to stay in
            // place while it is set. It is replaced for the next part and cleared after the loop.
            gcodeLayer.setCombBoundary(&part.combBoundary);
            gcodeLayer.setAlwaysRetract(false);
        }

        // The layer's lines made apart, or made now for this planning.
        PartLines made;
        PartLines* lines = c.lines ? &(*c.lines)[size_t(volumeIdx)][partIndex] : nullptr;
        if (!lines) {
            made.fill = partFillLines(part, volumeIdx, layerNr);
            made.skin = partSkinLines(part, layerNr);
            lines = &made;
        }
        // The order within a part is infill, walls, then skin.
        gcodeLayer.addPolygonsByOptimizer(lines->fill, c.configs.infill);

        // The flag covers the walls alone; it is taken back before the skin and the next part's
        // infill.
        if (config.retractionWithComb != 0)
            gcodeLayer.combAndRetract = true;
        if (config.insetCount > 0) {
            // Set for each part, since the config is shared and keeps the value of the last layer
            // or mode that wrote it.
            c.configs.inset0->spiralize = spiralizing;
            // The first spiral layer prints the outer wall once more as an inner wall.
            if (config.spiralizeMode != 0 && layerNr == config.downSkinCount && !part.insets.empty())
                gcodeLayer.addPolygonsByOptimizer(part.insets[0], c.configs.insetX);
            // Walls go from the innermost outwards, so three insets print as 2, 1, 0 and the outer
            // wall comes last with its own config. The index is signed because an unsigned one
            // would never drop below zero and end the loop.
            for (int i = int(part.insets.size()) - 1; i >= 0; --i)
                gcodeLayer.addPolygonsByOptimizer(part.insets[size_t(i)], i == 0 ? c.configs.inset0 : c.configs.insetX);
        }
        if (config.retractionWithComb != 0)
            gcodeLayer.combAndRetract = false;

        // Mode 2 combs for infill and walls but not for skin. The next part turns combing on again
        // at the top of the loop.
        if (config.enableCombing == 2) {
            gcodeLayer.setCombBoundary(nullptr);
            gcodeLayer.setAlwaysRetract(true);
        }
        gcodeLayer.addPolygonsByOptimizer(lines->skin, c.configs.skin);

        // Leaves the outer wall by two line widths before travelling on, 800 for a width of 400. A
        // spiral skips it, as an extra travel would interrupt the continuous wall.
        if (!spiralizing)
            gcodeLayer.moveInsideCombBoundary(config.extrusionWidth * 2);
    }
    gcodeLayer.setCombBoundary(nullptr);
}

void ZOLTfffProcessor::addWipeTower(engine::GCodePlanner& gcodeLayer, int layerNr, int prevExtruder)
{
    LayerContext c = memberContext();
    planWipeTower(c, gcodeLayer, layerNr, prevExtruder);
}

// Prints the tower's outline and a solid fill, whose direction alternates between 45 and 135
// degrees from layer to layer. Called after an extruder change, when the planner already reports
// the new extruder.
void ZOLTfffProcessor::planWipeTower(LayerContext& c, engine::GCodePlanner& gcodeLayer, int layerNr, int prevExtruder)
{
    if (config.wipeTowerSize < 1)
        return;
    gcodeLayer.addPolygonsByOptimizer(storage->wipeTower, c.configs.support);
    engine::Polygons fill;
    engine::generateLineInfill(storage->wipeTower, fill, config.extrusionWidth, config.extrusionWidth,
                               config.infillOverlap, 45 + 90 * (layerNr % 2));
    gcodeLayer.addPolygonsByOptimizer(fill, c.configs.support);
    // Shifts the wipe point by the difference between the two extruders' offsets. With a previous
    // offset of 0 and a new one of 18000 in x, a wipe point at x 1000 becomes 19000; without a
    // difference it stays put.
    gcodeLayer.addTravel(storage->wipePoint - extruderOffsetOf(config, prevExtruder) +
                         extruderOffsetOf(config, gcodeLayer.getExtruder()));
}

void ZOLTfffProcessor::addSupportToGCode(engine::GCodePlanner& gcodeLayer, int layerNr)
{
    LayerContext c = memberContext();
    planSupport(c, gcodeLayer, layerNr);
    // The context holds this layer's times; adding them here builds totals over the layers, which
    // writeRaftGCode sets back to zero at the start.
    for (int i = 0; i < 5; ++i)
        supportClocks[i] += c.clocks[i];
}

// The steps narrow one area: take it from the grid at this height, cut away the models, drop thin
// strips, split it into islands, then plan each island on its own.
void ZOLTfffProcessor::planSupport(LayerContext& c, engine::GCodePlanner& gcodeLayer, int layerNr)
{
    if (!storage->support.generated)
        return;
    const clock_t start = clock();

    // A negative number leaves support on the extruder in use, with no change and no wipe.
    if (config.supportExtruder >= 0) {
        const int previousExtruder = gcodeLayer.getExtruder();
        if (gcodeLayer.setExtruder(config.supportExtruder))
            planWipeTower(c, gcodeLayer, layerNr, previousExtruder);
        if (!storage->oozeShield.empty() && storage->volumes.size() == 1)
            planOozeShield(c, gcodeLayer, layerNr);
    }

    const int32_t z = config.initialLayerThickness + layerNr * config.layerThickness;
    // The spans are built once per pass up the layers, on the grid as it
    // stands then: a pass starts at layer 0, and a height that does not rise
    // means a new pass whose grid may have been edited since.
    // With no crossing enabled anywhere there is nothing to sweep: the spans
    // are a walk over every cell of the grid, once for each run of layers.
    engine::Polygons supportArea;
    if (storage->support.supportNeeded) {
        SupportSpans& spans = *c.spans;
        if (layerNr == 0 || !spans.builtFor(storage->support) || z <= spans.height())
            spans = SupportSpans(storage->support);
        supportArea = SupportPolyGenerator(storage->support, z, spans).polygons;
    }
    const clock_t generated = clock();

    // No support at this height leaves nothing to keep clear of the models.
    for (zoltVolume& volume : storage->volumes) {
        if (supportArea.size() == 0)
            break;
        // A model that ends below this layer has nothing to keep clear of here.
        if (layerNr >= int(volume.layers.size()))
            continue;
        for (const SliceLayerPart& part : volume.layers[size_t(layerNr)].parts)
            supportArea = supportArea.difference(part.outline.offset(config.supportXYDistance, ClipperLib::jtMiter));
    }
    const int w = config.extrusionWidth;
    // Shrinking and growing back removes whatever is narrower than six line widths, 2400 for a
    // width of 400, and leaves wider areas about as they were. It has to follow the cut above,
    // which can leave such thin strips between support and model.
    supportArea = supportArea.offset(-3 * w, ClipperLib::jtMiter).offset(3 * w, ClipperLib::jtMiter);
    const clock_t cleared = clock();

    std::vector<engine::PolygonsPart> islands = supportArea.splitIntoParts(false);
    const clock_t split = clock();

    engine::PathOrderOptimizer islandOrder(c.headXY);
    for (engine::PolygonsPart& island : islands)
        islandOrder.addPolygon(island[0]);
    islandOrder.optimize();

    // With a distance of zero or less no lines are made, and support type 0 prints just the island
    // outlines.
    const int d = config.supportLineDistance;
    const int o = config.infillOverlap;
    for (int index : islandOrder.visitOrder) {
        engine::PolygonsPart& island = islands[size_t(index)];
        engine::Polygons lines;
        if (d > 0) {
            if (config.supportType == 0) {
                // Wide spacing gets both directions on every layer, narrow spacing one direction
                // that alternates. With a width of 400 a distance of 1600 still gives lines and
                // 1601 gives a grid. The 64-bit product cannot overflow.
                if (int64_t(d) > int64_t(w) * 4) {
                    // A grid: lines at 0 and 90 degrees, twice the spacing apart
                    // (doubled without overflow).
                    engine::generateGridInfill(island, lines, w, d, o, 0);
                } else {
                    engine::generateLineInfill(island, lines, w, d, o, (layerNr % 2 == 1) ? 0 : 90);
                }
            } else if (config.supportType == 1) {
                // Type 1 lines all run at 0 degrees, so they stack into upright walls. The first
                // layer adds a crossing set with 150 more overlap, which ties them together at the
                // bottom.
                if (layerNr == 0) {
                    engine::generateLineInfill(island, lines, w, d, o + 150, 0);
                    engine::generateLineInfill(island, lines, w, d, o + 150, 90);
                } else {
                    engine::generateLineInfill(island, lines, w, d, o, 0);
                }
            }
        }
        gcodeLayer.forceRetract();
        // The islands are local to this call, unlike the part boundaries that planVolumeLayer
        // passes by address, so the planner gets a copy.
        if (config.enableCombing != 0)
            gcodeLayer.setCombBoundaryCopy(island);
        if (config.supportType == 0)
            gcodeLayer.addPolygonsByOptimizer(island, c.configs.support);
        gcodeLayer.addPolygonsByOptimizer(lines, c.configs.support);
        gcodeLayer.setCombBoundary(nullptr);
    }
    const clock_t end = clock();

    // Slot 0 is the whole call and slots 1 to 4 its consecutive stages: generating, clearing the
    // models, splitting and planning the paths. The four add up to slot 0.
    c.clocks[0] += seconds(start, end);
    c.clocks[1] += seconds(start, generated);
    c.clocks[2] += seconds(generated, cleared);
    c.clocks[3] += seconds(cleared, split);
    c.clocks[4] += seconds(split, end);
}
