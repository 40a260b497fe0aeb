#pragma once

#include <array>

namespace vellumar {

struct Hint {
    const char* control;
    const char* text;
};

// Shown as tool tips when the pointer rests on a push button or slider.
inline constexpr std::array<Hint, 10> kHints = {{
    {"Start", "ログの取得を開始します。現在メモリ上に残っている(SAVEされていない)軌跡は破棄されます"},
    {"Stop", "ログの取得を停止します"},
    {"Save", "現在メモリ上に存在するログをファイルに保存し、再現できる形にします"},
    {"Auto", "軌跡ログの再現を行います。再現中はESCキーで中断することができます"},
    {"ReadInterval", "軌跡ログの再現速度を変更します。Writeと同じにしたときに等速になります"},
    {"WriteInterval",
     "ログの取得間隔を変更できます。間隔が小さいほど詳細なログになりますが、容量が増えるためマシンへの負担が"
     "大きくなります"},
    {"AutoPosition", "ログの再現位置を指定できます。左端が始点、右端が終点になっています"},
    {"Offset_x", "ログの再現位置を横方向に1pixel単位でずらすコトができます"},
    {"Offset_y", "ログの再現位置を縦方向に1pixel単位でずらすコトができます"},
    {"Load", "過去に保存したデータを読み出します。現在記録中のログは破棄されます"},
}};

}  // namespace vellumar
