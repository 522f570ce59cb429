#include "Scripts/Board.h"

#include <algorithm>
#include <bit>

Board Board::FromMap(const std::vector<MapTypes::ContainerMap>& mapList) {
    Board b;
    for (const auto& m : mapList) {
        Tube t;
        t.capacity = m.capacity;
        // The content ends at the first empty slot from the bottom.
        for (auto it = m.map.rbegin(); it != m.map.rend() && *it != 0; ++it) t.colors.push_back(*it);
        b.tubes.push_back(std::move(t));
    }
    b.CountTotals();
    return b;
}

MapTypes::MapData Board::ToMapData(int type) const {
    MapTypes::MapData d;
    d.type = type;
    for (const Tube& t : tubes) {
        MapTypes::ContainerMap m;
        m.capacity = t.capacity;
        m.map.assign(static_cast<size_t>(std::max(0, t.capacity)), 0);
        for (size_t s = 0; s < t.colors.size() && s < m.map.size(); ++s) m.map[m.map.size() - 1 - s] = t.colors[s];
        d.mapList.push_back(std::move(m));
    }
    return d;
}

void Board::CountTotals() {
    colorTotals.assign(15, 0);  // as long as the level's colour list
    for (const Tube& t : tubes)
        for (int c : t.colors)
            if (c >= 0 && c < 15) ++colorTotals[static_cast<size_t>(c)];
}

void Board::SetRainbowFestCachedColors(const std::vector<int>& colors) {
    rainbowFestColorMask = 0;
    for (int c : colors)
        if (c >= 1 && c <= kMaxColor) rainbowFestColorMask |= ColorBit(c);
}

int Board::TopRun(int t) const {
    const auto& c = tubes[t].colors;
    if (c.empty()) return 0;
    int k = 1;
    while (k < static_cast<int>(c.size()) && c[c.size() - 1 - k] == c.back()) ++k;
    return k;
}

bool Board::IsPure(int t) const {
    const auto& c = tubes[t].colors;
    return !c.empty() && std::all_of(c.begin(), c.end(), [&](int x) { return x == c[0]; });
}

int Board::ColorTotal(int color) const {
    return color >= 0 && color < static_cast<int>(colorTotals.size()) ? colorTotals[static_cast<size_t>(color)] : 0;
}

bool Board::IsCompleted(int t) const { return IsPure(t) && IsFull(t) && Height(t) == ColorTotal(tubes[t].colors[0]); }

bool Board::IsRainbowActive(int t) const {
    return t >= 0 && t == rainbowFestContainerIndex && t < TubeCount() && rainbowFestTubeUseLimit >= 1 &&
           std::popcount(static_cast<unsigned>(rainbowFestColorMask)) < rainbowFestTubeUseLimit;
}

bool Board::Accepts(int from, int to) const {
    if (IsFull(to)) return false;
    return IsEmpty(to) || TopColor(to) == TopColor(from) || IsRainbowActive(to);
}

bool Board::CanPour(int from, int to) const {
    if (from == to || IsEmpty(from) || IsTopHidden(from) || IsCompleted(from)) return false;
    return Accepts(from, to);
}

int Board::Pour(int from, int to) {
    auto& src = tubes[from];
    auto& dst = tubes[to];
    const int c = TopColor(from);
    const bool rainbow = IsRainbowActive(to);  // taken once, before any ball moves
    int n = 0;
    while (!src.colors.empty() && !IsTopHidden(from) && !IsFull(to) && src.colors.back() == c &&
           (dst.colors.empty() || dst.colors.back() == c || (rainbow && n == 0))) {
        dst.colors.push_back(c);
        src.colors.pop_back();
        ++n;
    }
    if (rainbow && n >= 1 && c >= 1 && c <= kMaxColor) rainbowFestColorMask |= ColorBit(c);
    Reveal(from, to);
    history.push_back(Pouring{from, to, n});
    return n;
}

void Board::Reveal(int from, int to) {
    Tube& src = tubes[from];
    if (IsTopHidden(from)) src.hidden = Height(from) - 1;
    if (IsPure(to)) tubes[to].hidden = 0;
}

bool Board::Undo() {
    if (history.empty()) return false;
    const Pouring last = history.back();
    history.pop_back();
    Tube& back = tubes[last.from];
    Tube& off = tubes[last.to];
    for (int i = 0; i < last.count && !off.colors.empty() && !IsFull(last.from); ++i) {
        back.colors.push_back(off.colors.back());
        off.colors.pop_back();
    }
    off.hidden = std::min(off.hidden, Height(last.to));
    return true;
}

bool Board::IsSolved() const {
    for (int t = 0; t < TubeCount(); ++t) {
        if (IsEmpty(t)) continue;
        if (!IsPure(t) || Height(t) < ColorTotal(tubes[t].colors[0])) return false;
    }
    return true;
}

bool Board::HasMoveLeft() const {
    for (int s = 0; s < TubeCount(); ++s) {
        if (IsEmpty(s)) continue;
        int room = 0;
        for (int t = 0; t < TubeCount(); ++t)
            if (t != s && Accepts(s, t)) room += FreeSpace(t);
        if (room >= TopRun(s)) return true;
    }
    return false;
}
