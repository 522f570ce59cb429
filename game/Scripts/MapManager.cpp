/*
 * Turns map text into checked levels and answers which board a mode and level number lead to. A
 * lookup picks one map source, converts the level number into a zero-based entry and a repetition
 * count, fetches a playable copy of that entry and rotates its colours by the count. A source
 * parses its text on first request and keeps the result, or the failure, until it is reset.
 * Parsing feeds JSON events to a reader that tracks its place with a stack; a broken level keeps
 * its slot but is flagged, so later levels keep their numbers.
 */
#include "Scripts/MapManager.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

#include "Scripts/DataManager.h"
#include "engine/Assets.h"
#include "engine/Debug.h"
#include "engine/Json.h"

using nlohmann::json;

namespace {

// Both the zero-based entry where a track's repeating part begins and the length of that part:
// with 500, entries 500 to 999 are the ones that repeat.
constexpr int kClassicTailStart = 500;
constexpr int kAdventureTailStart = 400;
constexpr const char* kMapAssetFolder = "Maps/";

// Reads a map file in one pass, straight into levels, with nlohmann's event parser: a DOM of
// the large files costs more than the whole load is allowed to.  Every value of the wrong kind is
// noted against its level (first problem wins) and skipped; unknown fields are ignored.
class MapsReader final : public nlohmann::json_sax<json> {
public:
    explicit MapsReader(std::string source) : source_(std::move(source)) {}

    // Filled level by level while events arrive, so it may hold a partial result if the parse
    // stops early; ParseMaps hands it out only after the parse and Finish both succeed.
    MapManager::Maps maps;
    std::vector<std::string> levelWarnings;  // logged only when the whole file parses
    std::string fileProblem;                 // why the file as a whole gives no levels
    std::string syntaxError;

    // The value callbacks return true even for a wrong kind of value, because false would abort
    // the parse and one bad field would cost the whole file.
    bool null() override { return Scalar(false, 0); }
    bool boolean(bool) override { return Scalar(false, 0); }
    bool number_integer(number_integer_t v) override { return Scalar(true, v); }
    bool number_unsigned(number_unsigned_t v) override {
        // A plain cast could turn a huge unsigned value into a small negative one that fits an
        // int. Capping it at INT64_MAX keeps it out of int range, so FitsInt rejects it.
        return Scalar(true, v > static_cast<number_unsigned_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(v));
    }
    // A number written as 3.0 arrives here and counts as a non-integer, although its value is
    // whole.
    bool number_float(number_float_t, const string_t&) override { return Scalar(false, 0); }
    bool string(string_t&) override { return Scalar(false, 0); }
    bool binary(binary_t&) override { return Scalar(false, 0); }
    bool start_object(std::size_t) override { return Begin(true); }
    bool start_array(std::size_t) override { return Begin(false); }
    bool end_object() override { return End(); }
    bool end_array() override { return End(); }
    // Notes which field the next value belongs to; Scalar or Begin then consumes the note. The
    // same key name means different things at different depths, so the innermost open container
    // decides.
    bool key(string_t& k) override {
        if (skip_ > 0 || stack_.empty()) return true;
        switch (stack_.back()) {
            case Ctx::RootObject: pending_ = k == "datas" ? Field::Datas : Field::Other; break;
            case Ctx::Level:
                pending_ = k == "type" ? Field::Type : k == "para" ? Field::Para : k == "mapList" ? Field::MapList : Field::Other;
                break;
            case Ctx::Tube: pending_ = k == "capacity" ? Field::Capacity : k == "map" ? Field::Map : Field::Other; break;
            default: pending_ = Field::Other; break;
        }
        return true;
    }
    // Returning false ends the parse, which makes sax_parse report failure to ParseMaps.
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
        syntaxError = "not valid JSON near byte " + std::to_string(position);
        return false;
    }

    // After a successful parse: the file's own shape.
    bool Finish() {
        // A scalar root never sets rootIsObject_, and an absent "datas" never sets datasIsArray_,
        // so both end up here as file problems. An empty "datas" array passes and gives zero
        // levels.
        if (!rootIsObject_) fileProblem = "is not a JSON object";
        else if (!datasIsArray_) fileProblem = "has no \"datas\" array";
        return fileProblem.empty();
    }

private:
    // The containers whose content is read. Containers in other places are counted by skip_ and
    // never enter the stack.
    enum class Ctx { RootObject, Datas, Level, MapList, Tube, Map };
    enum class Field { None, Datas, Type, Para, MapList, Capacity, Map, Other };

    void Problem(std::string text) {
        // Later problems are often consequences of the first, so the first one is kept for the
        // log.
        if (problem_.empty()) problem_ = std::move(text);
    }
    std::string TubeName() const { return "tube " + std::to_string(tubeNumber_); }
    static bool FitsInt(int64_t v) { return v >= INT_MIN && v <= INT_MAX; }

    void StartLevel() {
        level_ = MapManager::MapData{};
        problem_.clear();
        tubeNumber_ = 0;
    }
    // Closes the current level and appends to valid and datas together, which keeps the two lists
    // the same length and index-aligned.
    void FinishLevel() {
        // Taken before the push, so the first level is reported as 1, not 0.
        const int number = static_cast<int>(maps.datas.size()) + 1;
        // The content rules run only when the structure was sound; otherwise they would judge a
        // half-filled level.
        if (problem_.empty()) problem_ = MapManager::ValidateLevel(level_);
        if (!problem_.empty()) {
            levelWarnings.push_back("MapManager: level map " + source_ + " level " + std::to_string(number) + " " + problem_ +
                                    "; it will not be played");
            // Drops the partly read tubes; the empty level stays in the list as a placeholder.
            level_ = MapManager::MapData{};
        }
        maps.valid.push_back(problem_.empty());
        maps.datas.push_back(std::move(level_));
    }

    bool Scalar(bool isInt, int64_t v) {
        if (skip_ > 0 || stack_.empty()) return true;  // a scalar root is caught by Finish
        // Cleared on use, so that a field name cannot carry over to a later value. Array elements
        // have no key and thus see None.
        const Field field = pending_;
        pending_ = Field::None;
        switch (stack_.back()) {
            case Ctx::RootObject:
                if (field == Field::Datas) datasIsArray_ = false;
                break;
            case Ctx::Datas:
                // A stray scalar in "datas" still takes up an entry: in [level, 7, level] the last
                // one remains level 3.
                StartLevel();
                Problem("is not an object");
                FinishLevel();
                break;
            case Ctx::Level:
                if (field == Field::Type || field == Field::Para) {
                    if (isInt && FitsInt(v))
                        (field == Field::Type ? level_.type : level_.para) = static_cast<int>(v);
                    else
                        Problem(std::string("has a \"") + (field == Field::Type ? "type" : "para") + "\" that is not an integer");
                } else if (field == Field::MapList) {
                    Problem("has a \"mapList\" that is not an array");
                }
                break;
            case Ctx::MapList:
                // Counted even when the element is no tube, so the number in the message matches
                // its place in the file.
                ++tubeNumber_;
                Problem(TubeName() + " is not an object");
                break;
            case Ctx::Tube:
                if (field == Field::Capacity) {
                    if (isInt && FitsInt(v)) tube_.capacity = static_cast<int>(v);
                    else Problem(TubeName() + " has a \"capacity\" that is not an integer");
                } else if (field == Field::Map) {
                    Problem(TubeName() + " has a \"map\" that is not an array");
                }
                break;
            case Ctx::Map:
                // An integer too large for int becomes -1, a colour ValidateLevel refuses, instead
                // of being truncated to one that might look valid.
                if (isInt) tube_.map.push_back(FitsInt(v) ? static_cast<int>(v) : -1);
                else Problem(TubeName() + " has a slot that is not an integer");
                break;
        }
        return true;
    }

    // Opens a container: either pushes the context its content is read in, or starts skipping it.
    // Each path must push or raise skip_ exactly once, since End undoes exactly one of them per
    // closing bracket.
    bool Begin(bool isObject) {
        // Inside an ignored container only the depth matters. For an unknown field holding {"a":
        // [1]} skip_ goes 1, 2, then back to 1 and 0, where normal reading resumes.
        if (skip_ > 0) {
            ++skip_;
            return true;
        }
        if (stack_.empty()) {
            if (rootSeen_) {  // cannot happen in valid JSON; be safe
                skip_ = 1;
                return true;
            }
            rootSeen_ = true;
            rootIsObject_ = isObject;
            if (isObject) stack_.push_back(Ctx::RootObject);
            else skip_ = 1;
            return true;
        }
        const Field field = pending_;
        pending_ = Field::None;
        switch (stack_.back()) {
            case Ctx::RootObject:
                if (field == Field::Datas && !isObject) {
                    datasIsArray_ = true;
                    // A repeated "datas" key starts over, so the last array wins and warnings
                    // about the discarded levels go with it.
                    maps = MapManager::Maps{};
                    levelWarnings.clear();
                    stack_.push_back(Ctx::Datas);
                } else {
                    if (field == Field::Datas) datasIsArray_ = false;
                    skip_ = 1;
                }
                break;
            case Ctx::Datas:
                StartLevel();
                if (isObject) {
                    stack_.push_back(Ctx::Level);
                } else {
                    Problem("is not an object");
                    FinishLevel();
                    skip_ = 1;
                }
                break;
            case Ctx::Level:
                if (field == Field::MapList && !isObject) {
                    // A repeated "mapList" replaces the earlier one, and tube numbering restarts.
                    // A problem already noted stays, so the level remains broken.
                    level_.mapList.clear();
                    tubeNumber_ = 0;
                    stack_.push_back(Ctx::MapList);
                } else {
                    if (field == Field::MapList) Problem("has a \"mapList\" that is not an array");
                    if (field == Field::Type) Problem("has a \"type\" that is not an integer");
                    if (field == Field::Para) Problem("has a \"para\" that is not an integer");
                    skip_ = 1;
                }
                break;
            case Ctx::MapList:
                ++tubeNumber_;
                if (isObject) {
                    // Needed for each tube: End moves the previous one into the level and leaves
                    // tube_ in an unspecified state.
                    tube_ = MapManager::ContainerMap{};
                    stack_.push_back(Ctx::Tube);
                } else {
                    Problem(TubeName() + " is not an object");
                    skip_ = 1;
                }
                break;
            case Ctx::Tube:
                if (field == Field::Map && !isObject) {
                    tube_.map.clear();
                    stack_.push_back(Ctx::Map);
                } else {
                    if (field == Field::Map) Problem(TubeName() + " has a \"map\" that is not an array");
                    if (field == Field::Capacity) Problem(TubeName() + " has a \"capacity\" that is not an integer");
                    skip_ = 1;
                }
                break;
            case Ctx::Map:
                Problem(TubeName() + " has a slot that is not an integer");
                skip_ = 1;
                break;
        }
        return true;
    }

    // Mirrors Begin: a closing bracket either lowers the skip depth or finishes the innermost
    // context. A tube joins its level here, before the level's own end triggers the checks.
    bool End() {
        if (skip_ > 0) {
            --skip_;
            return true;
        }
        if (stack_.empty()) return true;
        const Ctx done = stack_.back();
        stack_.pop_back();
        if (done == Ctx::Level) FinishLevel();
        if (done == Ctx::Tube) level_.mapList.push_back(std::move(tube_));
        return true;
    }

    std::string source_;
    std::vector<Ctx> stack_;
    Field pending_ = Field::None;
    // Number of open containers being ignored; 0 means that values are being read.
    int skip_ = 0;
    bool rootSeen_ = false;
    bool rootIsObject_ = false;
    bool datasIsArray_ = false;
    MapManager::MapData level_;
    MapManager::ContainerMap tube_;
    std::string problem_;
    int tubeNumber_ = 0;
};

}  // namespace

// --- Maps and MapInfo ----------------------------------------------------------------------------

int MapManager::Maps::ValidCount() const { return static_cast<int>(std::count(valid.begin(), valid.end(), true)); }

const MapManager::Maps* MapManager::MapInfo::GetMaps() {
    if (!loaded_) {
        // Set before the attempt, so a missing or unparsable asset is tried and logged once, not
        // at every lookup, until Reset allows another try.
        loaded_ = true;
        std::string text;
        // Text given through SetText takes precedence over the file.
        if (text_) {
            maps_ = ParseMaps(*text_, fileName_);
        } else {
            std::string err;
            if (!engine::Assets::ReadText(std::string(kMapAssetFolder) + fileName_, text, &err))
                engine::Debug::LogError("MapManager: level map " + fileName_ + " cannot be loaded: " + err);
            else
                maps_ = ParseMaps(text, fileName_);
        }
    }
    // Points into this object; Reset and SetText invalidate it.
    return maps_ ? &*maps_ : nullptr;
}

void MapManager::MapInfo::SetText(std::string text) {
    text_ = std::move(text);
    warnedBroken_.clear();  // another asset: its broken levels are news
    Reset();
}

// Leaves text_ in place, so a source filled through SetText parses that text again and does not go
// back to its file.
void MapManager::MapInfo::Reset() {
    loaded_ = false;
    maps_.reset();
}

// --- Parsing and checks --------------------------------------------------------------------------

std::string MapManager::ValidateLevel(const MapData& level) {
    if (level.mapList.empty()) return "has no tubes";
    // Indexed directly by colour. The range check below must come before the count, as it keeps
    // the index inside the array.
    std::array<int, 14> totals{};
    int largest = 0;
    for (size_t i = 0; i < level.mapList.size(); ++i) {
        const ContainerMap& tube = level.mapList[i];
        const std::string name = "tube " + std::to_string(i + 1);
        if (tube.capacity < MIN_CAPACITY || tube.capacity > MAX_CAPACITY)
            return name + " has capacity " + std::to_string(tube.capacity) + " (allowed " + std::to_string(MIN_CAPACITY) +
                   " to " + std::to_string(MAX_CAPACITY) + ")";
        // Empty slots must be written out as 0: a tube of capacity 4 with two balls lists four
        // numbers.
        if (static_cast<int>(tube.map.size()) != tube.capacity)
            return name + " lists " + std::to_string(tube.map.size()) + " slots for capacity " + std::to_string(tube.capacity);
        bool ballAbove = false;
        for (size_t s = 0; s < tube.map.size(); ++s) {
            const int c = tube.map[s];
            if (c < 0 || c > VALID_TYPE_NUM)
                return name + " holds colour " + std::to_string(c) + " (allowed 0 to " + std::to_string(VALID_TYPE_NUM) + ")";
            // Slots are listed from the top down, so once a ball is seen no 0 may follow. 0, 0, 3,
            // 5 passes; 0, 3, 0, 5 fails at its third slot.
            if (c == 0 && ballAbove) return name + " has an empty slot below a ball";
            if (c != 0) {
                ballAbove = true;
                ++totals[c];
            }
        }
        largest = std::max(largest, tube.capacity);
    }
    // All balls of one colour must fit into a single tube: with a largest capacity of 4, a fifth
    // ball of a colour makes the level invalid.
    for (int c = 1; c <= VALID_TYPE_NUM; ++c)
        if (totals[c] > largest)
            return "colour " + std::to_string(c) + " has " + std::to_string(totals[c]) + " balls, more than the largest tube (" +
                   std::to_string(largest) + ")";
    return {};
}

std::optional<MapManager::Maps> MapManager::ParseMaps(std::string_view text, std::string_view sourceName) {
    const std::string source(sourceName);
    MapsReader reader(source);
    bool parsed = false;
    try {
        // The engine's limits first: too deep a nesting or a NUL byte anywhere (a complete file
        // followed by NUL bytes and garbage included) refuses the whole file.
        parsed = engine::Json::CheckLimits(text, &reader.syntaxError) &&
                 json::sax_parse(text.begin(), text.end(), &reader);
    } catch (const std::exception& e) {  // the reader itself throws nothing; stay safe on any input
        reader.syntaxError = e.what();
    }
    if (!parsed) {
        engine::Debug::LogError("MapManager: level map " + source + " cannot be parsed (" +
                                (reader.syntaxError.empty() ? std::string("not valid JSON") : reader.syntaxError) +
                                "); it yields no levels");
        return std::nullopt;
    }
    if (!reader.Finish()) {
        engine::Debug::LogError("MapManager: level map " + source + " " + reader.fileProblem + "; it yields no levels");
        return std::nullopt;
    }
    // Held back until now so that a file refused as a whole logs one error rather than warnings
    // about levels nobody gets.
    for (const std::string& w : reader.levelWarnings) engine::Debug::LogWarning(w);
    // The explicit move is needed: maps is a member of a local object, so a plain return would
    // copy every level.
    return std::move(reader.maps);
}

void MapManager::RotateColors(MapData& level, int pass) {
    // The second modulo step brings negative passes into range. With 12 colours, pass -1 gives
    // shift 11, and pass 12 gives 0, which changes nothing. Shift 1 turns colour 12 into 1.
    const int shift = ((pass % VALID_TYPE_NUM) + VALID_TYPE_NUM) % VALID_TYPE_NUM;
    if (shift == 0) return;
    for (ContainerMap& tube : level.mapList)
        for (int& c : tube.map)
            if (IsValidContentColor(c)) c = ((c - 1 + shift) % VALID_TYPE_NUM) + 1;
}

// --- Files ---------------------------------------------------------------------------------------

std::string MapManager::MapFolder() { return engine::Assets::Path("Maps"); }

// --- The service ---------------------------------------------------------------------------------

MapManager::MapManager() = default;

// Pointers obtained from GetMaps before this call must not be used afterwards.
void MapManager::ReloadMaps() {
    for (MapInfo* info : {&GuideModeMap, &ClassicModeMap, &AdventureModeMap, &ChallengeMode11CMap, &ChallengeMode14CMap})
        info->Reset();
}

// Asks the source anew on each call and returns a copy, so a caller needing several fields should
// keep one result.
MapManager::LevelOrderConfig MapManager::CurrentLevelOrder() const {
    if (levelOrderSource_) return levelOrderSource_();
    return DefaultLevelOrder();
}

MapManager::LevelOrderConfig MapManager::DefaultLevelOrder() {
    const DataManager::GameStartConfig& config = DataManager::Instance().GameStartConfigs();
    LevelOrderConfig order;
    order.ClassicLevelHashMap = config.ClassicLevelHashMap;
    order.AdventureLevelHashMap = config.AdventureLevelHashMap;
    order.ChallengeC14StartLevel = config.ChallengeC14StartLevel;
    return order;
}

// May trigger the first parse of the guide file. Broken levels count too, and a file that cannot
// be read gives 0.
int MapManager::MaxGuideLevel() {
    const Maps* maps = GuideModeMap.GetMaps();
    return maps ? static_cast<int>(maps->datas.size()) : 0;
}

// Maps a zero-based entry number to a stored entry and a colour pass. With tailStart 500, a = 1250
// gives index 750 % 500 + 500 = 750 and pass 1, while a = 750 gives the same index with pass 0.
MapManager::LevelIndex MapManager::TailIndex(int a, int tailStart, int count) {
    LevelIndex r{a, 0};
    if (a >= tailStart) {
        // Past the first `tailStart` entries the track cycles through entries tailStart .. 2 * tailStart - 1.
        r.index = (a - tailStart) % tailStart + tailStart;
        r.pass = (a - tailStart) / tailStart;
    }
    // A file shorter than the cycle repeats its last entry: index 900 of 800 entries becomes 799.
    // A negative number from an order list becomes 0. The inner max keeps the upper bound from
    // falling below 0 when count is 0, which std::clamp requires.
    r.index = std::clamp(r.index, 0, std::max(0, count - 1));
    return r;
}

// Returns a copy, so the caller may recolour it without touching the parsed levels.
std::optional<MapManager::MapData> MapManager::PlayableEntry(MapInfo& info, int index) {
    const Maps* maps = info.GetMaps();
    if (!maps || maps->datas.empty()) return std::nullopt;
    const int n = static_cast<int>(maps->datas.size());
    index = std::clamp(index, 0, n - 1);
    if (maps->valid[index]) return maps->datas[index];
    // The nearest playable level before it; only a broken first stretch looks after it. Never wraps.
    int found = -1;
    // With entry 5 broken and 3 and 7 playable, this picks 3. The forward loop runs only if found
    // is still -1 after it.
    for (int i = index - 1; i >= 0 && found < 0; --i)
        if (maps->valid[i]) found = i;
    for (int i = index + 1; i < n && found < 0; ++i)
        if (maps->valid[i]) found = i;
    if (found < 0) {
        engine::Debug::LogError("MapManager: " + info.fileName() + " holds no playable level");
        return std::nullopt;
    }
    // insert reports true only for an index not yet in the set, which limits the warning to the
    // first request.
    if (info.warnedBroken_.insert(index).second)
        engine::Debug::LogWarning("MapManager: level " + std::to_string(index + 1) + " of " + info.fileName() +
                                  " is broken; playing its level " + std::to_string(found + 1) + " instead");
    return maps->datas[found];
}

// Each mode fills in a source, an index and a pass; the shared end then fetches the entry and
// rotates it. Levels are counted from 1, entries from 0.
std::optional<MapManager::MapData> MapManager::GetLevelMapData(GameMode mode, int level) {
    if (level <= 0) return std::nullopt;
    int a = level - 1;
    MapInfo* info = nullptr;
    LevelIndex at;
    switch (mode) {
        case GameMode::GUIDE: {
            info = &GuideModeMap;
            const Maps* maps = info->GetMaps();
            if (!maps || maps->datas.empty()) return std::nullopt;
            // Levels past the end replay the last guide entry, and pass stays 0, so its colours do
            // not change.
            at.index = std::min(a, static_cast<int>(maps->datas.size()) - 1);
            break;
        }
        case GameMode::CLASSIC:
        case GameMode::ADVENTURE: {
            const bool classic = mode == GameMode::CLASSIC;
            info = classic ? &ClassicModeMap : &AdventureModeMap;
            const Maps* maps = info->GetMaps();
            if (!maps || maps->datas.empty()) return std::nullopt;
            // Must stay a named local, because remap refers to a list inside it.
            const LevelOrderConfig order = CurrentLevelOrder();
            const auto& remap = classic ? order.ClassicLevelHashMap : order.AdventureLevelHashMap;
            // List values are zero-based entries: level 3 reads element 2. The size check keeps
            // that read in range, and levels beyond the list, or without one, keep their own
            // number. The remapped number still goes through TailIndex.
            if (remap && static_cast<int>(remap->size()) >= level) a = (*remap)[a];
            at = TailIndex(a, classic ? kClassicTailStart : kAdventureTailStart, static_cast<int>(maps->datas.size()));
            break;
        }
        case GameMode::CHALLENGE: {
            // max(start - 1, 0), written so that a remote value of INT_MIN cannot overflow.
            const int s = std::max(CurrentLevelOrder().ChallengeC14StartLevel, 1) - 1;
            // With a start level of 101, s is 100: levels 1 to 100 use the first file, and level
            // 101 becomes entry 0 of the second. A start of 1 or less sends every level to the
            // second.
            if (a < s) {
                info = &ChallengeMode11CMap;
            } else {
                info = &ChallengeMode14CMap;
                a -= s;
            }
            const Maps* maps = info->GetMaps();
            if (!maps || maps->datas.empty()) return std::nullopt;
            // Both challenge files repeat from their start.
            const int n = static_cast<int>(maps->datas.size());
            // With 200 entries, a = 450 gives index 50 and pass 2, so each full run through the
            // file shifts the colours by one more.
            at.index = a % n;
            at.pass = a / n;
            break;
        }
        default:
            return std::nullopt;
    }
    // When a broken entry is replaced by a neighbour, the neighbour is rotated by the pass of the
    // requested level.
    std::optional<MapData> entry = PlayableEntry(*info, at.index);
    if (entry) RotateColors(*entry, at.pass);  // on the copy: the parsed file never changes
    return entry;
}
