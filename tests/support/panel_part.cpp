// Prints where a part of the window lies, from the layout table both windows
// are built from, so the shell tests click what the window shows:
//   panel_part NAME          the centre, "X Y"
//   panel_part --rect NAME   "LEFT TOP WIDTH HEIGHT"
// in client pixels. Exits 2 for a name the table does not hold.
#include <cstdio>
#include <string_view>

#include "engine/panel_layout.h"

int main(int argc, char* argv[]) {
    const bool rect = argc == 3 && std::string_view(argv[1]) == "--rect";
    if (argc != (rect ? 3 : 2)) {
        std::fprintf(stderr, "usage: panel_part [--rect] NAME\n");
        return 2;
    }
    const std::string_view name = argv[argc - 1];
    for (const vellumar::PartLayout& part : vellumar::kPanelLayout) {
        if (name != part.name) continue;
        const vellumar::PartRect& r = part.rect;
        if (rect) {
            std::printf("%d %d %d %d\n", r.left, r.top, r.width, r.height);
        } else {
            std::printf("%d %d\n", r.left + r.width / 2, r.top + r.height / 2);
        }
        return 0;
    }
    std::fprintf(stderr, "panel_part: the window has no part named %s\n", argv[argc - 1]);
    return 2;
}
