#pragma once
// MapManager: the shipped level maps and the board's geometry.
//
// Five map files (guide, classic, adventure and the two challenge files) are text assets in
// assets/Maps/.  Each is parsed on first use and kept for the rest of the run; a level whose
// tubes break the format's rules is reported once, at parse time, and never handed out.
// GetLevelMapData answers "which map is level L of mode M": remapping through the start
// configuration's order lists, the endlessly repeating tails, and the colour rotation of each
// repetition (made on a copy, the parsed files never change).
//
// The layout of one level (MapManager::MapArrange) lives in MapArrange.h, included at the end.
#include <climits>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Scripts/MapTypes.h"
#include "Scripts/Singleton.h"

// The level types (modes, colours, one tube's slots, one level) live in MapTypes, so that the board
// and the tools can name them without this manager; MapManager::MapData names them here as before.
class MapManager : public Singleton<MapManager>, public MapTypes {
public:
    // One parsed file.  `datas[L - 1]` is level L; `valid[L - 1]` says whether it passed the checks.
    struct Maps {
        std::vector<MapData> datas;
        std::vector<bool> valid;
        int ValidCount() const;
    };

    // One map source: the text asset (a file name in the map folder, or text set directly) and its
    // parsed levels, made on the first read and kept for the run.
    class MapInfo {
    public:
        MapInfo() = default;
        explicit MapInfo(std::string fileName) : fileName_(std::move(fileName)) {}
        const std::string& fileName() const { return fileName_; }
        // Parsed levels; null when the asset is missing or cannot be parsed.
        const Maps* GetMaps();
        // Replaces the asset by the given text (tests, tools); the next read parses it.
        void SetText(std::string text);
        // Forgets the parsed levels; the next read loads the asset again.
        void Reset();

    private:
        std::string fileName_;
        std::optional<std::string> text_;
        bool loaded_ = false;
        std::optional<Maps> maps_;
        // Broken entries already reported this run (kept across Reset: the same asset is read again).
        std::set<int> warnedBroken_;
        friend class MapManager;
    };

    struct RectSize {
        float width = 0;
        float height = 0;
        float aspectRatio = 0;  // height / width
    };

    class MapArrange;  // MapArrange.h

    // What the lookup needs from the start configuration (DataManager::GameStartConfig).
    struct LevelOrderConfig {
        std::optional<std::vector<int>> ClassicLevelHashMap;
        std::optional<std::vector<int>> AdventureLevelHashMap;
        int ChallengeC14StartLevel = 0;
    };

    MapManager();

    MapInfo GuideModeMap{"GuideModeMap.json"};
    MapInfo ClassicModeMap{"ClassicModeMap.json"};
    MapInfo AdventureModeMap{"AdventureModeMap.json"};
    MapInfo ChallengeMode11CMap{"ChallengeMode11CMap.json"};
    MapInfo ChallengeMode14CMap{"ChallengeMode14CMap.json"};
    // The current level's layout, set by the play-scene driver at every level build.
    std::shared_ptr<MapArrange> MapArrangeData;

    // Level `level` (1-based) of `mode`, colours rotated for repeated passes; none for a level
    // below 1, an unlisted mode, or a mode whose file is missing or holds no playable level.
    std::optional<MapData> GetLevelMapData(GameMode mode, int level);
    // Number of levels in the guide file.
    int MaxGuideLevel();

    // The remapping lists and the 14-tube challenge start.  By default they are read from
    // DataManager's start configuration (DataManager::GameStartConfigs) at each lookup, so a rebuilt
    // configuration takes effect at once; tests and tools may supply their own.
    void SetLevelOrderSource(std::function<LevelOrderConfig()> source) { levelOrderSource_ = std::move(source); }
    LevelOrderConfig CurrentLevelOrder() const;

    // Forgets every parsed file (the next lookup reads them again).
    void ReloadMaps();

    // --- Files -------------------------------------------------------------------------------
    // The map files are the assets "Maps/<file>" (engine::Assets); this is their folder.
    static std::string MapFolder();

    // Parses one map file's text.  Never throws: a text that is no map file is logged and gives
    // none (so is one the engine's JSON limits refuse: nesting too deep anywhere, or a NUL byte,
    // as in a complete file followed by NUL bytes and garbage); every level that breaks a rule is
    // logged (with `sourceName` and its level number) and marked invalid.
    static std::optional<Maps> ParseMaps(std::string_view text, std::string_view sourceName);
    // The checks a level must pass to be played; empty when it passes, else the reason.
    static std::string ValidateLevel(const MapData& level);
    // Replaces every valid colour c by ((c - 1 + pass) mod 12) + 1; 0 stays 0.
    static void RotateColors(MapData& level, int pass);

    // Rotation-free lookup pieces, exposed for tests: the entry index and pass of a level.
    struct LevelIndex {
        int index = 0;
        int pass = 0;
    };
    static LevelIndex TailIndex(int a, int tailStart, int count);

private:
    // The order lists of the start configuration, used when no source was set.
    static LevelOrderConfig DefaultLevelOrder();
    // The entry `index` of `info`, or, when it is broken, the nearest playable entry before it (after
    // it only when none comes before; never wrapping), with a warning logged once per entry per run;
    // none when the file has no playable level.
    static std::optional<MapData> PlayableEntry(MapInfo& info, int index);

    std::function<LevelOrderConfig()> levelOrderSource_;
};

#include "Scripts/MapArrange.h"
