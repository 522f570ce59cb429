// includecircle: measures the largest circle of includes among the game's classes.
//
//   includecircle GAME_DIR [--folder Scripts] [--max N] [--list]
//
// A unit is one class's header and source together (game/Scripts/IAPManager.h and .cpp are the
// unit "Scripts/IAPManager"). Unit A points at unit B when A's header or source includes B's
// header. The circle is the largest set of units that all reach each other through those arrows
// (a strongly connected component): a change to any header in it can rebuild all of them, and
// none of them can be understood, tested or moved alone.
//
// Prints the circle's size and, with --list, its units. With --max N it exits 1 when the circle
// is larger than N, so the test suite keeps a circle that was cut from growing back.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Graph {
    std::vector<std::string> names;
    std::vector<std::vector<int>> arrows;
};

// The header a line includes in quotes, without its ".h" ("Scripts/Board" for
// `#include "Scripts/Board.h"`); empty for any other line.
std::string IncludedHeader(const std::string& line) {
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line.compare(at, 8, "#include") != 0) return "";
    const size_t open = line.find('"', at + 8);
    if (open == std::string::npos) return "";
    const size_t close = line.find('"', open + 1);
    if (close == std::string::npos || close - open - 1 < 3 || line.compare(close - 2, 2, ".h") != 0) return "";
    return line.substr(open + 1, close - open - 3);
}

// Units under `dir/folder`, named by their path from `dir` without the extension.
Graph ReadUnits(const fs::path& dir, const std::string& folder) {
    std::map<std::string, std::vector<fs::path>> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir / folder)) {
        if (!entry.is_regular_file()) continue;
        const auto ext = entry.path().extension();
        if (ext != ".h" && ext != ".cpp") continue;
        auto unit = fs::relative(entry.path(), dir).replace_extension().generic_string();
        files[unit].push_back(entry.path());
    }
    Graph g;
    std::map<std::string, int> index;
    for (const auto& [unit, paths] : files) {
        index[unit] = static_cast<int>(g.names.size());
        g.names.push_back(unit);
    }
    g.arrows.resize(g.names.size());
    for (const auto& [unit, paths] : files) {
        std::set<int> targets;
        for (const auto& path : paths) {
            std::ifstream in(path);
            for (std::string line; std::getline(in, line);) {
                const std::string name = IncludedHeader(line);
                if (name.empty()) continue;
                auto found = index.find(name);
                if (found != index.end() && found->first != unit) targets.insert(found->second);
            }
        }
        g.arrows[index[unit]].assign(targets.begin(), targets.end());
    }
    return g;
}

// Tarjan's strongly connected components, without recursion (the graph is small, but a deep
// chain of headers should not decide whether the tool works).
std::vector<std::vector<int>> Components(const Graph& g) {
    const int n = static_cast<int>(g.names.size());
    std::vector<int> order(n, -1), low(n, 0), stack;
    std::vector<bool> onStack(n, false);
    std::vector<std::vector<int>> out;
    int counter = 0;
    for (int root = 0; root < n; ++root) {
        if (order[root] >= 0) continue;
        std::vector<std::pair<int, size_t>> walk{{root, 0}};
        order[root] = low[root] = counter++;
        stack.push_back(root);
        onStack[root] = true;
        while (!walk.empty()) {
            auto& [v, next] = walk.back();
            if (next < g.arrows[v].size()) {
                const int w = g.arrows[v][next++];
                if (order[w] < 0) {
                    order[w] = low[w] = counter++;
                    stack.push_back(w);
                    onStack[w] = true;
                    walk.push_back({w, 0});
                } else if (onStack[w]) {
                    low[v] = std::min(low[v], order[w]);
                }
                continue;
            }
            if (low[v] == order[v]) {
                std::vector<int> component;
                int w;
                do {
                    w = stack.back();
                    stack.pop_back();
                    onStack[w] = false;
                    component.push_back(w);
                } while (w != v);
                out.push_back(std::move(component));
            }
            const int done = v;
            walk.pop_back();
            if (!walk.empty()) low[walk.back().first] = std::min(low[walk.back().first], low[done]);
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: includecircle GAME_DIR [--folder Scripts] [--max N] [--list]\n";
        return 2;
    }
    const fs::path dir = argv[1];
    std::string folder = "Scripts";
    long max = -1;
    bool list = false;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--folder" && i + 1 < argc) {
            folder = argv[++i];
        } else if (arg == "--max" && i + 1 < argc) {
            char* end = nullptr;
            max = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || max < 0) {
                std::cerr << "includecircle: --max takes a whole number\n";
                return 2;
            }
        } else if (arg == "--list") {
            list = true;
        } else {
            std::cerr << "includecircle: unknown argument " << arg << "\n";
            return 2;
        }
    }
    if (!fs::is_directory(dir / folder)) {
        std::cerr << "includecircle: " << (dir / folder).string() << " is not a folder\n";
        return 2;
    }
    const Graph g = ReadUnits(dir, folder);
    auto components = Components(g);
    const auto largest = std::max_element(components.begin(), components.end(),
                                          [](const auto& a, const auto& b) { return a.size() < b.size(); });
    const size_t size = largest == components.end() ? 0 : largest->size();
    std::cout << "largest include circle: " << size << " of " << g.names.size() << " units\n";
    if (list && largest != components.end()) {
        std::vector<std::string> names;
        for (int v : *largest) names.push_back(g.names[v]);
        std::sort(names.begin(), names.end());
        for (const auto& name : names) std::cout << "  " << name << "\n";
    }
    if (max >= 0 && size > static_cast<size_t>(max)) {
        std::cerr << "includecircle: the circle has grown past " << max << " units\n";
        return 1;
    }
    return 0;
}
