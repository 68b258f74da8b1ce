// Smoke-test helper: fails unless a PNG shows a real picture (not blank, not one colour).
//   zb-image-check FILE [MIN_COLOURS]
#include "engine/render/Texture2D.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

// Exits with 0 for a real picture, 1 for an unreadable or flat one and 2 for wrong usage.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: zb-image-check FILE [MIN_COLOURS]\n");
        return 2;
    }
    int minColours = argc > 2 ? std::atoi(argv[2]) : 16;
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    int w = 0, h = 0;
    std::vector<std::uint8_t> px;
    std::string error;
    if (!in || !engine::Texture2D::DecodePng(ss.str(), w, h, px, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.empty() ? "cannot be read" : error.c_str());
        return 1;
    }
    std::map<std::uint32_t, long> counts;
    // Packs red, green and blue into one key and leaves alpha out, so pixels differing only in
    // alpha count as one colour.
    for (size_t i = 0; i + 3 < px.size(); i += 4) ++counts[std::uint32_t(px[i]) << 16 | std::uint32_t(px[i + 1]) << 8 | px[i + 2]];
    long total = long(w) * h, most = 0;
    for (auto& [c, n] : counts) most = std::max(most, n);
    double share = total ? double(most) / double(total) : 1.0;
    std::printf("%s: %dx%d, %zu colours, the commonest covers %.1f%%\n", argv[1], w, h, counts.size(), share * 100);
    // Either test fails the picture: with 20 colours but 91 of 100 pixels alike, the count passes
    // the default 16 and the share of 0.91 does not.
    if (int(counts.size()) < minColours || share > 0.9) {
        std::fprintf(stderr, "%s looks blank or flat\n", argv[1]);
        return 1;
    }
    return 0;
}
