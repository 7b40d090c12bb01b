#pragma once
// The tree build written plainly, as the rule reads: every candidate scored against every
// other polygon with Polygon::classify, recursion, lists of polygons. Tests and the benchmark
// compare BspTree::build with it; it is slow (n * (n - 1) classifications per node) and
// recurses once per tree level, so keep its inputs small.

#include <climits>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "world/bsp_tree.h"
#include "world/polygon.h"

namespace reference_bsp {

struct Tree {
    std::vector<Polygon> polygons;  // node i holds polygons[i]
    std::vector<BspNode> nodes;
    int root = -1;
    int piecesMade = 0;
};

inline size_t chooseSplitter(const std::vector<Polygon>& list) {
    int best = INT_MAX;
    size_t chosen = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        int splits = 0, balance = 0;
        for (size_t j = 0; j < list.size(); ++j) {
            if (j == i) continue;
            switch (list[i].classify(list[j])) {
            case PolygonSide::Spanning:
                splits += 3;
                break;
            case PolygonSide::Front:
                ++balance;
                break;
            case PolygonSide::Back:
            case PolygonSide::Coplanar:
                --balance;
                break;
            }
        }
        const int score = splits + std::abs(balance);
        if (score < best) {
            best = score;
            chosen = i;
        }
    }
    return chosen;
}

inline void partition(std::vector<Polygon>& list, Tree& tree, int parent, bool isFront) {
    const size_t chosen = chooseSplitter(list);
    Polygon splitter = std::move(list[chosen]);
    if (chosen + 1 != list.size()) list[chosen] = std::move(list.back());
    list.pop_back();

    const int index = int(tree.nodes.size());
    tree.nodes.push_back({index, -1, -1});
    if (parent < 0)
        tree.root = index;
    else if (isFront)
        tree.nodes[size_t(parent)].front = index;
    else
        tree.nodes[size_t(parent)].back = index;

    std::vector<Polygon> back, front;
    std::optional<Polygon> backPiece, frontPiece;
    for (Polygon& p : list) {
        switch (splitter.split(p, backPiece, frontPiece)) {
        case PolygonSide::Back:
            back.push_back(std::move(p));
            break;
        case PolygonSide::Front:
        case PolygonSide::Coplanar:
            front.push_back(std::move(p));
            break;
        case PolygonSide::Spanning:
            back.push_back(std::move(*backPiece));
            front.push_back(std::move(*frontPiece));
            tree.piecesMade += 2;
            break;
        }
    }
    list.clear();
    tree.polygons.push_back(std::move(splitter));
    if (!back.empty()) partition(back, tree, index, false);
    if (!front.empty()) partition(front, tree, index, true);
}

inline Tree build(std::vector<Polygon> polygons) {
    Tree tree;
    if (!polygons.empty()) partition(polygons, tree, -1, false);
    return tree;
}

}  // namespace reference_bsp
