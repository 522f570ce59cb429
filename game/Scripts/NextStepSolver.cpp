#include "Scripts/NextStepSolver.h"

#include "Scripts/ContainerCtrl.h"

#include <algorithm>
#include <bit>
#include <random>
#include <string>

#include "engine/Debug.h"

namespace {

using Z = std::array<uint64_t, NextStepSolver::CONTAINER_CAP_MAX * NextStepSolver::COLOR_COUNT>;

// containerZ[s, c] ^ containerZ[s, 0]: what a slot's term changes by when colour c enters or
// leaves it (an empty slot contributes containerZ[s, 0]).
const Z& SlotDelta() {
    static const Z delta = [] {
        const Z& z = NextStepSolver::Solver::containerZ();
        Z d{};
        for (int s = 0; s < NextStepSolver::CONTAINER_CAP_MAX; ++s)
            for (int c = 0; c < NextStepSolver::COLOR_COUNT; ++c)
                d[s * NextStepSolver::COLOR_COUNT + c] = z[s * NextStepSolver::COLOR_COUNT + c] ^ z[s * NextStepSolver::COLOR_COUNT];
        return d;
    }();
    return delta;
}

int MaskCount(uint16_t m) { return std::popcount(static_cast<unsigned>(m)); }

uint16_t ColorBit(int c) { return static_cast<uint16_t>(1u << (c - 1)); }

// Pure, full and holding its colour's whole count: the game ignores taps on such a tube.
bool IsCompleted(const std::vector<uint8_t>& board, const NextStepSolver::Container& tube, const std::array<int, 15>& totals) {
    if (tube.height == 0 || tube.height != tube.cap) return false;
    const uint8_t c = board[tube.baseIdx];
    for (int s = 1; s < tube.height; ++s)
        if (board[tube.baseIdx + s] != c) return false;
    return tube.height == totals[c];
}

constexpr size_t kInitialSlots = size_t{1} << 14;
constexpr size_t kKeptSlots = size_t{1} << 18;  // a larger table is given back at the next search

}  // namespace

// --- Keys ----------------------------------------------------------------------------------------

const std::array<uint64_t, NextStepSolver::CONTAINER_CAP_MAX * NextStepSolver::COLOR_COUNT>& NextStepSolver::Solver::containerZ() {
    static const Z table = [] {
        Z t{};
        std::mt19937_64 gen(4242);  // one 64-bit draw per entry (its 8 bytes, little-endian)
        for (auto& v : t) v = gen();
        return t;
    }();
    return table;
}

uint64_t NextStepSolver::Solver::Mix64(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    return x;
}

uint64_t NextStepSolver::Solver::Mix64B(uint64_t x) {
    x ^= 0xD6E8FEB86659FD93ull;
    x *= 0xA5A3564E5F9F79B9ull;
    x ^= x >> 33;
    x *= 0xC2B2AE3D27D4EB4Full;
    x ^= x >> 29;
    return x;
}

// --- Visited set ---------------------------------------------------------------------------------

void NextStepSolver::Solver::VisitedSet::Clear() {
    count_ = 0;
    if (slots_.size() > kKeptSlots || slots_.empty()) {
        slots_.assign(kInitialSlots, Slot{});
        gen_ = 1;
        return;
    }
    if (++gen_ == 0) {  // stamp wrapped: wipe once
        std::fill(slots_.begin(), slots_.end(), Slot{});
        gen_ = 1;
    }
}

void NextStepSolver::Solver::VisitedSet::Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    const size_t m = slots_.size() - 1;
    for (const Slot& s : old) {
        if (s.gen != gen_) continue;
        size_t i = (s.a ^ (uint64_t{s.mask} * 0x9E3779B97F4A7C15ull)) & m;
        while (slots_[i].gen == gen_) i = (i + 1) & m;
        slots_[i] = s;
    }
}

bool NextStepSolver::Solver::VisitedSet::Insert(uint64_t a, uint64_t b, uint16_t mask) {
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    const size_t m = slots_.size() - 1;
    size_t i = (a ^ (uint64_t{mask} * 0x9E3779B97F4A7C15ull)) & m;
    while (slots_[i].gen == gen_) {
        const Slot& s = slots_[i];
        if (s.a == a && s.b == b && s.mask == mask) return false;
        i = (i + 1) & m;
    }
    slots_[i] = Slot{a, b, gen_, mask};
    ++count_;
    return true;
}

// --- Board ---------------------------------------------------------------------------------------

NextStepSolver::BoardDescription NextStepSolver::BoardDescription::FromMap(const std::vector<MapManager::ContainerMap>& mapList) {
    BoardDescription d;
    d.colorTotals.assign(15, 0);
    for (const auto& tube : mapList) {
        BoardTube t;
        t.capacity = tube.capacity;
        // The map lists slots from the top down; the content ends at the first empty slot from the bottom.
        for (auto it = tube.map.rbegin(); it != tube.map.rend() && *it != 0; ++it) t.colors.push_back(*it);
        for (int c : t.colors)
            if (c >= 0 && c < 15) ++d.colorTotals[c];
        d.tubes.push_back(std::move(t));
    }
    return d;
}

NextStepSolver::Solver::Solver() { (void)containerZ(); }

bool NextStepSolver::Solver::PrepareBoard(const BoardDescription& desc, uint16_t& startMask) {
    const int n = static_cast<int>(desc.tubes.size());
    startMask = 0;
    if (desc.rainbowFestContainerIndex >= 0 && desc.rainbowFestContainerIndex < n) {
        rainbowFestContainerIndex = desc.rainbowFestContainerIndex;
        rainbowFestTubeUseLimit = std::max(0, desc.rainbowFestTubeUseLimit);
        for (int c : desc.rainbowFestCachedColors)
            if (MapManager::IsValidContentColor(c)) startMask |= ColorBit(c);
    } else {
        rainbowFestContainerIndex = -1;
        rainbowFestTubeUseLimit = 0;
    }

    totalColorCount.fill(0);
    for (size_t c = 0; c < totalColorCount.size() && c < desc.colorTotals.size(); ++c) totalColorCount[c] = desc.colorTotals[c];

    containerCount = n;
    containers.assign(n, Container{});
    totalCells = 0;
    for (int t = 0; t < n; ++t) {
        const int cap = desc.tubes[t].capacity;
        if (cap < 0 || cap > CONTAINER_CAP_MAX) {
            engine::Debug::LogWarning("NextStepSolver: tube " + std::to_string(t) + " has " + std::to_string(cap) +
                                      " slots; the hint search supports 0 to " + std::to_string(CONTAINER_CAP_MAX));
            return false;
        }
        containers[t].baseIdx = totalCells;
        containers[t].cap = cap;
        totalCells += cap;
    }
    board.assign(totalCells, 0);
    containerHash.assign(n, 0);
    symA = symB = 0;
    const Z& z = containerZ();
    for (int t = 0; t < n; ++t) {
        Container& tube = containers[t];
        const auto& colors = desc.tubes[t].colors;
        const int count = std::min<int>(static_cast<int>(colors.size()), tube.cap);
        for (int s = 0; s < count; ++s) {
            const int c = colors[s];
            if (c == 0) break;  // no gaps: the content ends at an empty slot
            if (c < 0 || c >= COLOR_COUNT) {
                engine::Debug::LogWarning("NextStepSolver: tube " + std::to_string(t) + " holds colour " + std::to_string(c) +
                                          "; colours are 1 to 12");
                return false;
            }
            board[tube.baseIdx + s] = static_cast<uint8_t>(c);
            tube.height = s + 1;
        }
        uint64_t h = 0;
        for (int s = 0; s < tube.cap; ++s) h ^= z[s * COLOR_COUNT + board[tube.baseIdx + s]];
        containerHash[t] = h;
        symA += Mix64(h);
        symB += Mix64B(h);
    }
    startBoard_ = board;
    startContainers_ = containers;
    startMask_ = startMask;
    visitedSym.Clear();
    return true;
}

void NextStepSolver::Solver::ApplyTubeChange(int t, uint64_t oldHash) {
    const uint64_t h = containerHash[t];
    symA += Mix64(h) - Mix64(oldHash);
    symB += Mix64B(h) - Mix64B(oldHash);
}

void NextStepSolver::Solver::MoveBalls(int from, int to, int k) {
    Container& f = containers[from];
    Container& t = containers[to];
    const Z& delta = SlotDelta();
    const uint64_t oldF = containerHash[from];
    const uint64_t oldT = containerHash[to];
    uint64_t hf = oldF;
    uint64_t ht = oldT;
    for (int i = 0; i < k && f.height > 0 && t.height < t.cap; ++i) {
        const int sf = f.height - 1;
        const uint8_t c = board[f.baseIdx + sf];
        board[f.baseIdx + sf] = 0;
        hf ^= delta[sf * COLOR_COUNT + c];
        --f.height;
        const int st = t.height;
        board[t.baseIdx + st] = c;
        ht ^= delta[st * COLOR_COUNT + c];
        ++t.height;
    }
    containerHash[from] = hf;
    containerHash[to] = ht;
    ApplyTubeChange(from, oldF);
    ApplyTubeChange(to, oldT);
}

bool NextStepSolver::Solver::IsRainbowMove(int t, uint16_t mask) const {
    return t == rainbowFestContainerIndex && rainbowFestContainerIndex >= 0 && rainbowFestTubeUseLimit >= 1 &&
           MaskCount(mask) < rainbowFestTubeUseLimit;
}

bool NextStepSolver::Solver::IsCompletedTube(int t) const { return IsCompleted(board, containers[t], totalColorCount); }

bool NextStepSolver::Solver::TryTransfer(int f, int t, uint16_t m, int& color, int& count, uint16_t& newMask) {
    ++stats_.triedTransfers;
    const Container& src = containers[f];
    const Container& dst = containers[t];
    if (src.height == 0 || dst.height >= dst.cap) return false;
    const uint8_t* cells = board.data();
    const int c = cells[src.baseIdx + src.height - 1];

    const bool rainbow = IsRainbowMove(t, m);
    if (rainbow) {
        // The game ignores a tap on a completed tube, so its balls never go anywhere.
        if (IsCompletedTube(f)) return false;
    } else if (dst.height > 0 && cells[dst.baseIdx + dst.height - 1] != c) {
        return false;
    }

    int k = 1;
    while (k < src.height && cells[src.baseIdx + src.height - 1 - k] == c) ++k;

    if (!rainbow && k == src.height && dst.height == 0) {
        // A whole pure tube into an empty tube only where it helps: the colour sits complete in a
        // too-large tube, or a full smaller tube moves into the tube that fits the colour exactly.
        const bool fits = dst.cap == totalColorCount[c] &&
                          ((src.height == dst.cap && src.cap > dst.cap) || (src.height < dst.cap && src.height == src.cap));
        if (!fits) return false;
    }
    if (k > dst.cap - dst.height) return false;  // whole runs only

    MoveBalls(f, t, k);
    ++stats_.appliedTransfers;
    color = c;
    count = k;
    newMask = rainbow ? static_cast<uint16_t>(m | ColorBit(c)) : m;
    return true;
}

bool NextStepSolver::Solver::IsGoal() const {
    const uint8_t* cells = board.data();
    for (const Container& tube : containers) {
        if (tube.height == 0) continue;
        const uint8_t c = cells[tube.baseIdx];
        for (int s = 1; s < tube.height; ++s)
            if (cells[tube.baseIdx + s] != c) return false;
        if (tube.height < totalColorCount[c]) return false;
    }
    return true;
}

bool NextStepSolver::Solver::Dfs(int deep, uint16_t mask) {
    // A position first met beyond the limit is marked visited and never explored.
    const bool fresh = visitedSym.Insert(symA, symB, mask);
    if (deep > maxDepth || !fresh) return false;
    if (visitedSym.size() >= static_cast<uint64_t>(std::max(1, maxVisitedPositions))) {
        aborted_ = true;
        return false;
    }
    if (IsGoal()) return true;

    const int n = containerCount;
    for (int from = 0; from < n; ++from) {
        if (containers[from].height == 0) continue;  // every transfer from it would be refused
        for (int to = 0; to < n; ++to) {
            if (to == from) continue;
            int color = 0;
            int count = 0;
            uint16_t newMask = 0;
            if (!TryTransfer(from, to, mask, color, count, newMask)) continue;
            if (exploreTrace) exploreTrace->emplace_back(from, to);
            if (Dfs(deep + 1, newMask)) {
                moveActionList.push_back(MoveAction{deep, from, to, count, static_cast<MapManager::ColorType>(color)});
                return true;
            }
            MoveBalls(to, from, count);
            if (aborted_) return false;
        }
    }
    return false;
}

// --- Simplification ------------------------------------------------------------------------------

void NextStepSolver::Solver::SimplifySolveResult() {
    const int n = static_cast<int>(moveActionList.size());
    std::vector<std::optional<MoveAction>> table(moveActionList.begin(), moveActionList.end());
    int tubes = containerCount;
    for (const MoveAction& mv : moveActionList) tubes = std::max({tubes, mv.from + 1, mv.to + 1});
    std::vector<ContainerPopDataLog> popLog(tubes);
    auto eraseFrom = [](std::vector<int>& v, int value) {
        auto it = std::find(v.begin(), v.end(), value);
        if (it != v.end()) v.erase(it);
    };

    for (int i = 0; i < n; ++i) {
        if (!table[i]) continue;
        const MoveAction mv = *table[i];
        popLog[mv.from].indexesOfMoveAction.push_back(i);
        const auto& targetPops = popLog[mv.to].indexesOfMoveAction;
        if (targetPops.empty()) continue;
        const int j = targetPops.back();
        if (!table[j]) continue;
        const MoveAction later = *table[j];  // the first move after mv that takes balls out of mv's target
        if (later.color != mv.color || later.num < mv.num) continue;
        const auto& laterTargetPops = popLog[later.to].indexesOfMoveAction;
        const bool touched = std::any_of(laterTargetPops.begin(), laterTargetPops.end(), [&](int k) { return k > j && k < i; });
        if (touched) continue;

        if (later.to == mv.from) {
            // The balls come back: the earlier move disappears, the later one carries fewer.
            MoveAction shorter = later;
            shorter.num = std::max(0, later.num - mv.num);
            table[j] = shorter;
            table[i].reset();
            eraseFrom(popLog[mv.from].indexesOfMoveAction, i);
        } else {
            MoveAction straight = mv;
            straight.to = later.to;
            table[i] = straight;
            if (later.num - mv.num <= 0) {
                table[j].reset();
                eraseFrom(popLog[later.from].indexesOfMoveAction, j);
            } else {
                MoveAction shorter = later;
                shorter.num = later.num - mv.num;
                table[j] = shorter;
            }
        }
    }

    moveActionList.clear();
    for (const auto& entry : table)
        if (entry && entry->num > 0) moveActionList.push_back(*entry);
}

bool NextStepSolver::Solver::IsLegalTapAtStart(int from, int to) const {
    const int n = static_cast<int>(startContainers_.size());
    if (from < 0 || from >= n || to < 0 || to >= n || from == to) return false;
    const Container& src = startContainers_[from];
    const Container& dst = startContainers_[to];
    if (src.height == 0 || IsCompleted(startBoard_, src, totalColorCount)) return false;
    if (dst.height >= dst.cap) return false;
    if (dst.height == 0) return true;
    if (startBoard_[dst.baseIdx + dst.height - 1] == startBoard_[src.baseIdx + src.height - 1]) return true;
    return to == rainbowFestContainerIndex && rainbowFestTubeUseLimit >= 1 && MaskCount(startMask_) < rainbowFestTubeUseLimit;
}

// --- Solve ---------------------------------------------------------------------------------------

void NextStepSolver::Solver::SolveStart(const BoardDescription& desc) {
    stats_ = Stats{};
    aborted_ = false;
    result.reset();
    moveActionList.clear();
    canBeSolved = false;

    uint16_t mask = 0;
    if (!PrepareBoard(desc, mask)) return;
    canBeSolved = Dfs(0, mask);
    stats_.visitedPositions = visitedSym.size();
    stats_.positionCapHit = aborted_;
    if (aborted_) {
        engine::Debug::LogWarning("NextStepSolver: search stopped after " + std::to_string(visitedSym.size()) +
                                  " positions; no hint for this board");
        canBeSolved = false;
        moveActionList.clear();
        return;
    }
    if (!canBeSolved || moveActionList.empty()) return;

    const MoveAction firstMove = moveActionList.back();
    SimplifySolveResult();
    PickHint(firstMove);
}

void NextStepSolver::Solver::PickHint(const MoveAction& firstMove) {
    // The merged first move must still be a tap the game accepts; otherwise hint the move as found.
    if (!moveActionList.empty() && IsLegalTapAtStart(moveActionList.back().from, moveActionList.back().to))
        result = SolveResult{moveActionList.back().from, moveActionList.back().to};
    else
        result = SolveResult{firstMove.from, firstMove.to};
}

// --- The service ---------------------------------------------------------------------------------

NextStepSolver::NextStepSolver() { keepAlive = false; }

// ---------------------------------------------------------------- the play scene's tubes

NextStepSolver::BoardDescription NextStepSolver::DescribeBoard(
    const std::vector<engine::Ref<ContainerCtrl>>& containerList, const std::vector<int>& contentColorTypeList,
    const ContainerCtrl* rainbowFestContainer, const std::set<MapManager::ColorType>& rainbowFestCachedColors,
    int rainbowFestTubeUseLimit) {
    BoardDescription board;
    board.colorTotals = contentColorTypeList;
    for (const auto& ref : containerList) {
        const ContainerCtrl* tube = ref.Get();
        if (!tube) continue;
        if (tube == rainbowFestContainer) board.rainbowFestContainerIndex = static_cast<int>(board.tubes.size());
        board.tubes.push_back(BoardTube{tube->Capacity(), tube->GetColorState()});
    }
    for (MapManager::ColorType c : rainbowFestCachedColors) board.rainbowFestCachedColors.push_back(static_cast<int>(c));
    board.rainbowFestTubeUseLimit = rainbowFestTubeUseLimit;
    return board;
}

void NextStepSolver::SolveStart(const std::vector<engine::Ref<ContainerCtrl>>& containerList,
                                const std::vector<int>& contentColorTypeList, const ContainerCtrl* rainbowFestContainer,
                                const std::set<MapManager::ColorType>& rainbowFestCachedColors, int rainbowFestTubeUseLimit) {
    solver_.SolveStart(DescribeBoard(containerList, contentColorTypeList, rainbowFestContainer, rainbowFestCachedColors,
                                     rainbowFestTubeUseLimit));
}
