#pragma once
// NextStepSolver: the hint solver.  A depth-first search over whole-run moves with a hashed set
// of visited positions finds a solution of the board; the move list is then shortened by
// merging chained moves of one colour, and its first move is the hint.
//
// The search itself is NextStepSolver::Solver, a plain object that works on a Board (the game's
// one pour rule), so the level generator, the tests and the benchmarks run the very code the
// hint button runs.  The search only adds its own pruning: whole runs only, and a whole pure tube
// into an empty one only where that helps.  The singleton forwards to one Solver; the play
// scene's tube-list overload builds a Board from its tubes and calls SolveStart with it.
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "Scripts/Board.h"
#include "Scripts/MapManager.h"
#include "Scripts/Singleton.h"
#include "engine/Object.h"

class ContainerCtrl;

class NextStepSolver : public Singleton<NextStepSolver> {
public:
    static constexpr int DFS_MAX_DEEP = 100;      // search depth limit
    static constexpr int CONTAINER_NUM_MAX = 15;  // declared; nothing checks it
    static constexpr int CONTAINER_CAP_MAX = 8;   // largest tube the search supports
    static constexpr int COLOR_COUNT = 13;        // colour values 0..12, 0 = empty
    static_assert(CONTAINER_CAP_MAX == Board::kKeySlots && COLOR_COUNT == Board::kKeyColors, "the search keys positions by the board's key");
    // Guard on the main thread's time: a search that has met this many positions gives up and
    // offers no hint.  At about 2.5 us per position on the largest board the format allows
    // (14 tubes of 8 slots, 12 colours) that is under 50 ms (bench/solver_bench.cpp shows it);
    // the level generator keeps every shipped start within a quarter of it.
    static constexpr int MAX_VISITED_POSITIONS = 16'000;

    struct MoveAction {
        int deep = 0;  // search depth at which it was made
        int from = 0;
        int to = 0;
        int num = 0;  // balls moved
        MapManager::ColorType color = MapManager::ColorType::NULL_;
        bool operator==(const MoveAction&) const = default;
    };
    struct SolveResult {
        int fromIndex = 0;
        int toIndex = 0;
        bool operator==(const SolveResult&) const = default;
    };
    struct ContainerPopDataLog {
        std::vector<int> indexesOfMoveAction;
    };

    // What one search did, for tests, tools and benchmarks.
    struct Stats {
        uint64_t triedTransfers = 0;    // TryTransfer calls
        uint64_t appliedTransfers = 0;  // of which moved balls
        uint64_t visitedPositions = 0;  // entries of the visited set
        bool positionCapHit = false;
    };

    // The search on a plain board.  Not an engine object: any number may exist.
    class Solver {
    public:
        Solver();

        // Solves `board` from scratch; then CanBeSolved tells the outcome and the hint.
        void SolveStart(const Board& board);
        // The last search's outcome; `result` is the first move to play, none when no move is
        // needed or no solution was found.
        bool CanBeSolved(std::optional<SolveResult>& outResult) const {
            outResult = result;
            return canBeSolved;
        }
        const Stats& stats() const { return stats_; }
        // The solution found by the last search, last move first (as stored; simplified).
        const std::vector<MoveAction>& MoveActions() const { return moveActionList; }

        // --- Pieces of the search, public for tests --------------------------------------
        // Loads the board and the rainbow set-up; false (and a log line) when the board is outside
        // what the search supports.  Returns the start mask through `startMask`.
        bool PrepareBoard(const Board& board, uint16_t& startMask);
        // Tries the transfer from f to t with mask m; when it applies the balls are moved and the
        // colour, count and new mask are returned.  Inline: the search asks it for every pair of
        // tubes at every position, and most pairs fail the board's first questions.
        bool TryTransfer(int f, int t, uint16_t m, int& color, int& count, uint16_t& newMask) {
            ++stats_.triedTransfers;
            board.rainbowFestColorMask = m;
            if (!board.CanPour(f, t)) return false;
            return ApplyTransfer(f, t, color, count, newMask);
        }
        // Takes back the last applied transfer.
        void UndoTransfer();
        bool IsGoal() const;
        // Merges chained moves of one colour in moveActionList (stored order, last move first).
        void SimplifySolveResult();
        // Sets `result` from the simplified list: its first move when that is a legal tap on the
        // loaded board, else `firstMove` (the first move as the search found it).
        void PickHint(const MoveAction& firstMove);
        // The move rule of the game, on the board as it was loaded: would tapping `from` then `to`
        // pour at least one ball?
        bool IsLegalTapAtStart(int from, int to) const;
        Board::Key Key() const { return board.PositionKey(); }
        int TubeHeight(int t) const { return board.Height(t); }
        int Cell(int t, int slot) const { return slot < board.Height(t) ? board.tubes[t].colors[slot] : 0; }

        // The position cap of this solver (MAX_VISITED_POSITIONS unless a test lowers it).
        int maxVisitedPositions = MAX_VISITED_POSITIONS;
        // The depth limit of this solver (DFS_MAX_DEEP unless a test lowers it): a solution has at
        // most this many moves.
        int maxDepth = DFS_MAX_DEEP;
        // When set, every applied transfer of the search is appended (from, to), in order.
        std::vector<std::pair<int, int>>* exploreTrace = nullptr;

        // State of the search.
        std::vector<MoveAction> moveActionList;
        std::optional<SolveResult> result;
        bool canBeSolved = false;
        int rainbowFestContainerIndex = -1;
        int rainbowFestTubeUseLimit = 0;
        Board board;  // the position searched, with its key tracked; its rainbow colours are the current mask

    private:
        // Open-addressing set of (symA, symB, mask); cleared in constant time by a generation stamp.
        class VisitedSet {
        public:
            void Clear();
            // True when the key was not there (and is now).
            bool Insert(uint64_t a, uint64_t b, uint16_t mask);
            uint64_t size() const { return count_; }

        private:
            struct Slot {
                uint64_t a = 0;
                uint64_t b = 0;
                uint32_t gen = 0;
                uint16_t mask = 0;
            };
            void Grow();
            std::vector<Slot> slots_;
            uint64_t count_ = 0;
            uint32_t gen_ = 0;
        };

        bool Dfs(int deep, uint16_t mask);
        // TryTransfer past the board's tap rule: the search's own pruning, then the pour.
        bool ApplyTransfer(int f, int t, int& color, int& count, uint16_t& newMask);

        VisitedSet visitedSym;
        Stats stats_;
        bool aborted_ = false;
        // The board as loaded, for the hint's legality check.
        Board startBoard_;
    };

    NextStepSolver();

    // Solves a plain board.  The play scene's overload
    //   SolveStart(containerList, contentColorTypeList, rainbowFestContainer, rainbowFestCachedColors,
    //              rainbowFestTubeUseLimit)
    // builds the description from its tubes (capacity, GetColorState bottom first with hidden balls'
    // true colours; colorTotals = MapArrangeData->colorTypeList; the rainbow tube's index in the
    // list or -1, its cached colours and the limit) and calls this.
    void SolveStart(const Board& board) { solver_.SolveStart(board); }
    void SolveStart(const std::vector<engine::Ref<ContainerCtrl>>& containerList, const std::vector<int>& contentColorTypeList,
                    const ContainerCtrl* rainbowFestContainer,
                    const std::set<MapManager::ColorType>& rainbowFestCachedColors, int rainbowFestTubeUseLimit);
    // The board description of the play scene's tubes (destroyed tubes are left out).
    static Board DescribeBoard(const std::vector<engine::Ref<ContainerCtrl>>& containerList,
                                          const std::vector<int>& contentColorTypeList,
                                          const ContainerCtrl* rainbowFestContainer,
                                          const std::set<MapManager::ColorType>& rainbowFestCachedColors,
                                          int rainbowFestTubeUseLimit);
    bool CanBeSolved(std::optional<SolveResult>& result) const { return solver_.CanBeSolved(result); }
    Solver& solver() { return solver_; }

private:
    Solver solver_;
};
