#pragma once

#include <array>
#include <random>
#include <string_view>

namespace vellumar {

inline constexpr std::array<std::string_view, 24> kCaptions = {
    "おほー",
    "あっちょんう゛りけ",
    "あっぱくりけつ",
    "ぽんちゃらかっ！！",
    "ぽれぽれびちびち蟹料理",
    "あっという間げーきーじょうー",
    "えー？ またカンパンー？",
    "好きな食べ物：やきびふーん",
    "走れびちびち",
    "爺も青春",
    "ぽれぽれよばいあぐら",
    "んひゃっ",
    "魔女っ子",
    "モチ丸",
    "まるだし刑事",
    "みんなでドーン",
    "あたり(お店で交換してね！)",
    "はずれ",
    "大吉",
    "凶",
    "バグではなく仕様です",
    "最終回2時間スペシャル",
    "日本語で言うとnice犬！",
    "ネタ切れー",
};

// Draws window captions uniformly, each draw independent of the last.
class CaptionPicker {
public:
    // Seeded from the clock: every run starts with another caption.
    CaptionPicker();
    explicit CaptionPicker(unsigned seed) : generator_(seed) {}

    std::string_view Next();

private:
    std::mt19937 generator_;
};

}  // namespace vellumar
