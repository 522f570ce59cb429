/*
 * Searches a board depth first and reduces the solution found to a single tap. PrepareBoard checks
 * and copies the input, then Dfs pours and undoes moves on that one working board, with the
 * visited set filtering out repeated pairs of position and rainbow mask. Moves are stored while
 * the recursion unwinds, so the list runs last move first, and both SimplifySolveResult and
 * PickHint depend on that order. startBoard_ keeps the loaded position, since a successful search
 * leaves the working board solved.
 */
#include "Scripts/NextStepSolver.h"

#include "Scripts/ContainerCtrl.h"

#include <algorithm>
#include <bit>
#include <string>

#include "engine/Debug.h"

namespace {

// Must be a power of two: the probes wrap with size - 1 as a bit mask, and Grow keeps this true by
// doubling.
constexpr size_t kInitialSlots = size_t{1} << 14;
constexpr size_t kKeptSlots = size_t{1} << 18;  // a larger table is given back at the next search

}  // namespace

// --- Visited set ---------------------------------------------------------------------------------

void NextStepSolver::Solver::VisitedSet::Clear() {
    // Raising the generation makes each old slot count as free without touching the memory.
    // Generation 0 belongs to slots never written, so the live generation must not be 0.
    count_ = 0;
    if (slots_.size() > kKeptSlots || slots_.empty()) {
        slots_.assign(kInitialSlots, Slot{});
        gen_ = 1;
        return;
    }
    // After a wrap, slots stamped long ago could match a reused generation and look occupied,
    // hence the full wipe.
    if (++gen_ == 0) {  // stamp wrapped: wipe once
        std::fill(slots_.begin(), slots_.end(), Slot{});
        gen_ = 1;
    }
}

void NextStepSolver::Solver::VisitedSet::Grow() {
    // After the swap slots_ is the empty table of double size and old holds the entries. Stale
    // generations are dropped on the way, and the live ones are already distinct, so reinserting
    // them needs no key comparison.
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
    // Keeps the table at most half full, so a probe always reaches a free slot and the loop below
    // ends. With 16384 slots, 8192 entries fit and the next insert doubles the table to 32768.
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    const size_t m = slots_.size() - 1;
    // Only a and the mask choose the first slot; b counts in the comparison alone. Grow must use
    // the same formula, or entries it moved would no longer be found and their positions would be
    // searched again.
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

NextStepSolver::Solver::Solver() { (void)Board::SlotKeys(); }

bool NextStepSolver::Solver::PrepareBoard(const Board& desc, uint16_t& startMask) {
    const int n = static_cast<int>(desc.tubes.size());
    board = Board{};
    // A fixed length of 15 lets totals be looked up by colour whatever the caller supplied:
    // missing totals stay 0 and surplus ones are ignored.
    board.colorTotals.assign(15, 0);
    for (size_t c = 0; c < board.colorTotals.size() && c < desc.colorTotals.size(); ++c) board.colorTotals[c] = desc.colorTotals[c];
    // An index outside the tube list, -1 included, switches the rainbow tube off instead of
    // failing the load.
    if (desc.rainbowFestContainerIndex >= 0 && desc.rainbowFestContainerIndex < n) {
        rainbowFestContainerIndex = desc.rainbowFestContainerIndex;
        rainbowFestTubeUseLimit = std::max(0, desc.rainbowFestTubeUseLimit);
        board.rainbowFestColorMask = desc.rainbowFestColorMask & ((1u << Board::kMaxColor) - 1);
    } else {
        rainbowFestContainerIndex = -1;
        rainbowFestTubeUseLimit = 0;
    }
    board.rainbowFestContainerIndex = rainbowFestContainerIndex;
    board.rainbowFestTubeUseLimit = rainbowFestTubeUseLimit;
    startMask = board.rainbowFestColorMask;

    board.tubes.resize(static_cast<size_t>(n));
    for (int t = 0; t < n; ++t) {
        const int cap = desc.tubes[t].capacity;
        // Returning false here leaves startBoard_ and the visited set as the previous search left
        // them, so the caller must not go on to search.
        if (cap < 0 || cap > CONTAINER_CAP_MAX) {
            engine::Debug::LogWarning("NextStepSolver: tube " + std::to_string(t) + " has " + std::to_string(cap) +
                                      " slots; the hint search supports 0 to " + std::to_string(CONTAINER_CAP_MAX));
            return false;
        }
        Board::Tube& tube = board.tubes[t];
        tube.capacity = cap;
        tube.colors.reserve(static_cast<size_t>(cap));
        const auto& colors = desc.tubes[t].colors;
        // Colours beyond the tube's capacity are dropped without a warning.
        const int count = std::min<int>(static_cast<int>(colors.size()), cap);
        for (int s = 0; s < count; ++s) {
            const int c = colors[s];
            if (c == 0) break;  // no gaps: the content ends at an empty slot
            if (c < 0 || c >= COLOR_COUNT) {
                engine::Debug::LogWarning("NextStepSolver: tube " + std::to_string(t) + " holds colour " + std::to_string(c) +
                                          "; colours are 1 to 12");
                return false;
            }
            tube.colors.push_back(c);
        }
    }
    board.TrackKey();  // every tube and colour checked above lies within what the key covers
    // Copied before the first pour; IsLegalTapAtStart judges the hint against this position.
    startBoard_ = board;
    visitedSym.Clear();
    return true;
}

void NextStepSolver::Solver::UndoTransfer() { board.Undo(); }

// Expects that CanPour has already accepted the pair, as TryTransfer ensures. A false return
// leaves the tubes unchanged, so there is nothing to undo; after a true return the caller owes one
// UndoTransfer if it abandons the move.
bool NextStepSolver::Solver::ApplyTransfer(int f, int t, int& color, int& count, uint16_t& newMask) {
    const int c = board.TopColor(f);
    const int k = board.TopRun(f);
    const Board::Tube& src = board.tubes[f];
    const Board::Tube& dst = board.tubes[t];
    if (!board.IsRainbowActive(t) && k == board.Height(f) && board.IsEmpty(t)) {
        // A whole pure tube into an empty tube only where it helps: the colour sits complete in a
        // too-large tube, or a full smaller tube moves into the tube that fits the colour exactly.
        const int height = board.Height(f);
        // With a colour total of 4, four balls in a tube of 8 may move to an empty tube of 4, and
        // a full tube of 3 may move there too. Four balls in a tube of 4 may not move to another
        // empty tube of 4, since that only swaps the roles of two tubes.
        const bool fits = dst.capacity == board.ColorTotal(c) &&
                          ((height == dst.capacity && src.capacity > dst.capacity) ||
                           (height < dst.capacity && height == src.capacity));
        if (!fits) return false;
    }
    if (k > board.FreeSpace(t)) return false;  // whole runs only

    board.Pour(f, t);
    ++stats_.appliedTransfers;
    color = c;
    count = k;
    // Read after the pour, so it includes any change the pour made to the rainbow colours.
    newMask = board.rainbowFestColorMask;
    return true;
}

bool NextStepSolver::Solver::IsGoal() const { return board.IsSolved(); }

// Returns true with the board left at the goal and the moves appended deepest first. On false the
// board is back where this call found it.
bool NextStepSolver::Solver::Dfs(int deep, uint16_t mask) {
    // A position first met beyond the limit is marked visited and never explored.
    const Board::Key key = board.PositionKey();
    const bool fresh = visitedSym.Insert(key.first, key.second, mask);
    if (deep > maxDepth || !fresh) return false;
    // Tested before the goal, so a solution first met as the position that reaches the cap is
    // given up too. A cap of 0 or less acts as 1 and stops at the start position.
    if (visitedSym.size() >= static_cast<uint64_t>(std::max(1, maxVisitedPositions))) {
        aborted_ = true;
        return false;
    }
    if (IsGoal()) return true;

    const int n = board.TubeCount();
    int color = 0;
    int count = 0;
    uint16_t newMask = 0;
    for (int from = 0; from < n; ++from) {
        if (board.IsEmpty(from)) continue;  // every transfer from it would be refused
        if (!board.CanPourFrom(from)) {
            // Every tap from it is refused: the tries are counted (and the mask set) as TryTransfer would.
            stats_.triedTransfers += static_cast<uint64_t>(n - 1);
            board.rainbowFestColorMask = mask;
            continue;
        }
        for (int to = 0; to < n; ++to) {
            if (to == from) continue;
            if (!TryTransfer(from, to, mask, color, count, newMask)) continue;
            if (exploreTrace) exploreTrace->emplace_back(from, to);
            if (Dfs(deep + 1, newMask)) {
                // Pushed only after the deeper call has succeeded, so the final move enters the
                // list first and the opening move last. The count and colour are this call's own
                // locals, untouched by the recursion.
                moveActionList.push_back(MoveAction{deep, from, to, count, static_cast<MapManager::ColorType>(color)});
                return true;
            }
            // The undo comes before the abort test, so an aborted search still unwinds every pour
            // back to the start.
            UndoTransfer();
            if (aborted_) return false;
        }
    }
    return false;
}

// --- Simplification ------------------------------------------------------------------------------

void NextStepSolver::Solver::SimplifySolveResult() {
    const int n = static_cast<int>(moveActionList.size());
    // Merged moves are blanked rather than erased, because popLog refers to moves by index.
    std::vector<std::optional<MoveAction>> table(moveActionList.begin(), moveActionList.end());
    int tubes = board.TubeCount();
    // Sizes the log by the moves as well as the board, so indexes beyond the loaded tubes still
    // have an entry.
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
        // Merging needs the later move to carry the same colour and at least all the balls that mv
        // brought in.
        if (later.color != mv.color || later.num < mv.num) continue;
        const auto& laterTargetPops = popLog[later.to].indexesOfMoveAction;
        // Indexes between j and i are moves played after mv but before later. If one of them takes
        // balls from the final tube, delivering there early would change what it finds on top.
        const bool touched = std::any_of(laterTargetPops.begin(), laterTargetPops.end(), [&](int k) { return k > j && k < i; });
        if (touched) continue;

        if (later.to == mv.from) {
            // The balls come back: the earlier move disappears, the later one carries fewer.
            MoveAction shorter = later;
            // Two balls from A to B and later three from B to A become one ball from B to A. Equal
            // counts leave 0, which the last loop filters out.
            shorter.num = std::max(0, later.num - mv.num);
            table[j] = shorter;
            table[i].reset();
            eraseFrom(popLog[mv.from].indexesOfMoveAction, i);
        } else {
            // Two balls from A to B and later three from B to C become two from A to C, then one
            // from B to C. With equal counts the second move vanishes, and its index must leave
            // the log so that no earlier move merges with it.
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
    // The order stays last move first. Each move keeps the depth it had in the search, so depths
    // may have gaps after merging.
    for (const auto& entry : table)
        if (entry && entry->num > 0) moveActionList.push_back(*entry);
}

bool NextStepSolver::Solver::IsLegalTapAtStart(int from, int to) const {
    const int n = startBoard_.TubeCount();
    // The range test comes first because the indexes are handed on to the board as they are.
    if (from < 0 || from >= n || to < 0 || to >= n) return false;
    return startBoard_.CanPour(from, to);
}

// --- Solve ---------------------------------------------------------------------------------------

void NextStepSolver::Solver::SolveStart(const Board& desc) {
    // Everything from the last search is reset up front, so a rejected board reports no solution
    // instead of an old hint.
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
    // A board that is already solved ends here with canBeSolved true and no result.
    if (!canBeSolved || moveActionList.empty()) return;

    // Copied now because simplifying rewrites the list; the back of the list is the first move to
    // play.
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

Board NextStepSolver::DescribeBoard(
    const std::vector<engine::Ref<ContainerCtrl>>& containerList, const std::vector<int>& contentColorTypeList,
    const ContainerCtrl* rainbowFestContainer, const std::set<MapManager::ColorType>& rainbowFestCachedColors,
    int rainbowFestTubeUseLimit) {
    Board board;
    board.colorTotals = contentColorTypeList;
    for (const auto& ref : containerList) {
        const ContainerCtrl* tube = ref.Get();
        if (!tube) continue;
        // The index counts the tubes kept, not the entries of containerList. If entry 0 is
        // destroyed, entry 2 becomes tube 1, and the hint's indexes count the same way.
        if (tube == rainbowFestContainer) board.rainbowFestContainerIndex = static_cast<int>(board.tubes.size());
        board.tubes.push_back(Board::Tube{tube->Capacity(), tube->GetColorState()});
    }
    std::vector<int> taken;
    for (MapManager::ColorType c : rainbowFestCachedColors) taken.push_back(static_cast<int>(c));
    board.SetRainbowFestCachedColors(taken);
    board.rainbowFestTubeUseLimit = rainbowFestTubeUseLimit;
    return board;
}

void NextStepSolver::SolveStart(const std::vector<engine::Ref<ContainerCtrl>>& containerList,
                                const std::vector<int>& contentColorTypeList, const ContainerCtrl* rainbowFestContainer,
                                const std::set<MapManager::ColorType>& rainbowFestCachedColors, int rainbowFestTubeUseLimit) {
    solver_.SolveStart(DescribeBoard(containerList, contentColorTypeList, rainbowFestContainer, rainbowFestCachedColors,
                                     rainbowFestTubeUseLimit));
}
