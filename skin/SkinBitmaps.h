/*
 * Ties each bitmap's resource id to its file name and pixel size in a table fixed at compile time.
 * Loading needs only an id constant, as the level bar does with kLevelBar; Find serves code that
 * starts from an id and wants the rest.
 */
#pragma once

#include <array>
#include <string_view>

// The bitmap resources of the skins: ids, sizes and the names of their
// files in res/ ("<id>-<name>.bmp").
namespace skinbmp {

constexpr int kLevelBar = 131;
constexpr int kMainSkin = 132;
constexpr int kLeqSkin = 133;
constexpr int kOctaveSkin = 134;
constexpr int kDoseSkin = 135;
constexpr int kLnSkin = 136;
// The digits are not in sequence: kLit0 + 1 is 138, which is kLit5, while kLit1 is 145. A digit's
// picture therefore cannot be computed from kLit0.
constexpr int kLit0 = 137;
constexpr int kLit5 = 138;
constexpr int kLit6 = 139;
constexpr int kLit7 = 140;
constexpr int kLit8 = 141;
constexpr int kLit9 = 142;
constexpr int kLitA = 143;
constexpr int kLitC = 144;
constexpr int kLit1 = 145;
constexpr int kLit2 = 146;
constexpr int kLit3 = 147;
constexpr int kLit4 = 148;
constexpr int kLitI = 149;
constexpr int kLitP = 150;
constexpr int kLitLeq = 151;
constexpr int kLitF = 152;
constexpr int kLitZ = 153;
constexpr int kLitS = 154;
constexpr int kPickerPanel = 155;
constexpr int kWeightingPanel = 156;
constexpr int kDosePanel = 157;
constexpr int kKeypadPanel = 158;
constexpr int kAveragingPanel = 159;
constexpr int kLitUnder = 160;
constexpr int kLitOver = 161;
constexpr int kLitLeqS = 162;

struct Entry {
    int id;
    // Not always the constant's name: kPickerPanel is "options" and kDosePanel is "settings".
    std::string_view name;
    int width;
    int height;
};

// The size must follow the rows: a 33rd row would not compile, while a missing one would leave an
// entry with id 0 that Find(0) returns.
inline constexpr std::array<Entry, 32> kAll{{
    {kLevelBar, "levelbar", 41, 139},
    {kMainSkin, "main", 481, 536},
    {kLeqSkin, "leq", 481, 536},
    {kOctaveSkin, "octave", 481, 536},
    {kDoseSkin, "dose", 481, 536},
    {kLnSkin, "ln", 481, 536},
    {kLit0, "lit-0", 35, 34},
    {kLit5, "lit-5", 36, 31},
    {kLit6, "lit-6", 36, 32},
    {kLit7, "lit-7", 36, 34},
    {kLit8, "lit-8", 35, 33},
    {kLit9, "lit-9", 35, 34},
    {kLitA, "lit-a", 36, 34},
    {kLitC, "lit-c", 35, 33},
    {kLit1, "lit-1", 35, 35},
    {kLit2, "lit-2", 35, 32},
    {kLit3, "lit-3", 35, 32},
    {kLit4, "lit-4", 35, 32},
    {kLitI, "lit-i", 35, 34},
    {kLitP, "lit-p", 35, 35},
    {kLitLeq, "lit-leq", 54, 35},
    {kLitF, "lit-f", 35, 34},
    {kLitZ, "lit-z", 35, 32},
    {kLitS, "lit-s", 35, 33},
    {kPickerPanel, "options", 154, 241},
    {kWeightingPanel, "weighting", 154, 145},
    {kDosePanel, "settings", 177, 245},
    {kKeypadPanel, "keypad", 155, 240},
    {kAveragingPanel, "averaging", 226, 145},
    {kLitUnder, "lit-under", 18, 26},
    {kLitOver, "lit-over", 18, 26},
    {kLitLeqS, "lit-leqs", 54, 35},
}};

// Returns null for an unknown id, otherwise a pointer into the constant table, which stays valid
// for the whole program run.
constexpr const Entry* Find(int id)
{
    for (const Entry& e : kAll) {
        if (e.id == id)
            return &e;
    }
    return nullptr;
}

}  // namespace skinbmp
