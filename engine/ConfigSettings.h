#pragma once
// The engine settings record: every slicing parameter reaches the engine
// through these fields. Users read and write the fields directly; the key
// index only serves the text-keyed setter.
#include "clipper.hpp"

#include <cstdint>
#include <string>
#include <vector>

struct SettingPoint {
    int32_t X = 0;
    int32_t Y = 0;

    ClipperLib::IntPoint toIntPoint() const
    {
        return ClipperLib::IntPoint(static_cast<ClipperLib::cInt>(X), static_cast<ClipperLib::cInt>(Y));
    }
};

struct SettingIndexEntry {
    const char* key;
    int32_t* field;
};

// 0 when equal ignoring ASCII letter case; otherwise the sign orders a before or after b.
int compareNoCase(const char* a, const char* b);

class ConfigSettings {
public:
    static constexpr int MAX_EXTRUDERS = 16;
    static constexpr int KEY_COUNT = 118;

    ConfigSettings();
    // A copy gets its own index, so setSetting on the copy never writes into the source.
    ConfigSettings(const ConfigSettings& other);
    ConfigSettings& operator=(const ConfigSettings& other);
    ~ConfigSettings() = default;

    // Sets a keyed integer from decimal text, or one of the four named texts.
    // False when no name matches or the number does not fit 32 bits; the record is then unchanged.
    bool setSetting(const char* key, const char* value);
    bool readSettings();
    bool readSettings(const char* path);

    std::vector<SettingIndexEntry> settingIndex;

    int32_t material;
    int32_t print_temperature;
    int32_t layerThickness;
    int32_t initialLayerThickness;
    int32_t filamentDiameter;
    int32_t filamentFlow;
    int32_t layer0extrusionWidth;
    int32_t extrusionWidth;
    int32_t insetCount;
    int32_t downSkinCount;
    int32_t upSkinCount;
    int32_t skirtDistance;
    int32_t skirtLineCount;
    int32_t skirtMinLength;
    int32_t retractionAmount;
    int32_t retractionAmountPrime;
    int32_t retractionAmountExtruderSwitch;
    int32_t retractionSpeed;
    int32_t retractionMinimalDistance;
    int32_t minimalExtrusionBeforeRetraction;
    int32_t retractionZHop;
    int32_t preretration0Length;
    int32_t preretrationXLength;
    int32_t preretration0FilamentLength;
    int32_t preretrationXFilamentLength;
    int32_t overmoving0Length;
    int32_t overmovingXLength;
    int32_t seamWeights[3];
    int32_t enableCombing;
    int32_t enableOozeShield;
    int32_t wipeTowerSize;
    int32_t multiVolumeOverlap;
    int32_t initialSpeedupLayers;
    int32_t initialLayerSpeed;
    int32_t printSpeed;
    int32_t inset0Speed;
    int32_t insetXSpeed;
    int32_t moveSpeed;
    int32_t fanFullOnLayerNr;
    int32_t sparseInfillLineDistance;
    int32_t infillOverlap;
    int32_t infillSpeed;
    int32_t infillPattern;
    int32_t skinSpeed;
    int32_t supportType;
    int32_t supportAngle;
    int32_t supportEverywhere;
    int32_t supportLineDistance;
    int32_t supportXYDistance;
    int32_t supportZDistance;
    int32_t supportExtruder;
    int32_t minimalLayerTime;
    int32_t minimalFeedrate;
    int32_t coolHeadLift;
    int32_t fanSpeedMin;
    int32_t fanSpeedMax;
    int32_t raftMargin;
    int32_t raftLineSpacing;
    int32_t raftBaseThickness;
    int32_t raftBaseLinewidth;
    int32_t raftBaseSpeed;
    int32_t raftInterfaceThickness;
    int32_t raftInterfaceLinewidth;
    int32_t raftInterfaceLineSpacing;
    int32_t raftFanSpeed;
    int32_t raftSurfaceThickness;
    int32_t raftSurfaceLinewidth;
    int32_t raftSurfaceLineSpacing;
    int32_t raftSurfaceLayers;
    int32_t raftSurfaceSpeed;
    int32_t raftAirGap;
    int32_t raftAirGapLayer0;
    int32_t raftInset;
    int32_t raftInsetOffset;
    int32_t raftTemperatureControl;
    int32_t raftIncline;
    int32_t retractionWithComb;

    double matrix[3][3];

    SettingPoint objectPosition;

    int32_t objectSink;
    int32_t autoCenter;
    int32_t fixHorrible;
    int32_t spiralizeMode;
    int32_t simpleMode;
    int32_t gcodeFlavor;

    SettingPoint extruderOffset[MAX_EXTRUDERS];

    std::string imageText;
    std::string emailText;
    std::string startCode;
    std::string endCode;
    std::string preSwitchExtruderCode;
    std::string postSwitchExtruderCode;

    // Filled by the profile converter; 0 until then so a stray read is defined.
    int32_t machineWidth = 0;
    int32_t machineDepth = 0;
    int32_t machineHeight = 0;
    int32_t machineCenterIsZero = 0;

    // Other names for the three seam weights; the array is the storage.
    int32_t& seamAngleWeight1 = seamWeights[0];
    int32_t& seamAngleWeight2 = seamWeights[1];
    int32_t& seamDistanceWeight = seamWeights[2];

private:
    void registerSetting(const char* key, int32_t* field, int32_t defaultValue);
    void registerKeys();
};
