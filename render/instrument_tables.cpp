// The built-in instruments: Trumpet, Oboe and Clarinet as sums of sine
// partials near a 310 Hz fundamental. Every partial has an amplitude
// envelope (relative units, peaks summed for normalisation) and a frequency
// envelope (hertz), both as breakpoints over time in milliseconds.
// Written by scripts/design-instruments from the shape parameters there;
// tests/instruments checks every rule the data must keep.
// clang-format off
#include "render/instrument.h"

#include "render/table_builders.h"

namespace {

// Trumpet, 360 ms: strong low partials; the upper ones start late, glide up
// from below their pitch and swell slowly, so the attack brightens.
constexpr EnvelopePoint trumpet0Amp[] = {{1, 0}, {20, 305}, {36, 338}, {141, 288}, {237, 80}, {360, 0}};
// Frequency runs straight between neighbouring points: at 24 ms, halfway from {16, 324} to {32,
// 312}, it is 318 Hz. Times must rise strictly, since two points at one time would leave a zero
// span to interpolate over. This table needs no zero stretch at either end, because the
// fundamental's amplitude stays above zero between 1 ms and 360 ms.
constexpr EnvelopePoint trumpet0Freq[] = {{1, 321}, {16, 324}, {32, 312}, {109, 310}, {317, 314}, {360, 310}};
// The two leading zeros keep the partial silent until 3 ms, and the closing pair does so from 326
// to 360 ms; with only the first zero the climb would begin at 1 ms. Halfway up the first rise, at
// 14 ms, the amplitude is 158.5.
constexpr EnvelopePoint trumpet1Amp[] = {
    {1, 0}, {3, 0}, {25, 317}, {39, 361}, {123, 295}, {222, 40}, {326, 0}, {360, 0}
};
// A jump in pitch is two points 1 ms apart, and both jumps here fall where trumpet1Amp is zero: 0
// to 607 Hz between 2 and 3 ms, and 628 to 0 Hz between 326 and 327 ms. If the amplitude is
// changed to start earlier or end later, these points must move with it, or the partial sweeps
// through the frequencies between while it sounds.
constexpr EnvelopePoint trumpet1Freq[] = {
    {1, 0}, {2, 0}, {3, 607}, {16, 657}, {24, 621}, {133, 621}, {275, 628}, {326, 628}, {327, 0},
    {360, 0}
};
constexpr EnvelopePoint trumpet2Amp[] = {
    {1, 0}, {4, 0}, {20, 95}, {33, 184}, {43, 242}, {147, 187}, {206, 76}, {318, 0}, {360, 0}
};
// The pitch is held until 319 ms although the amplitude reaches zero at 318 ms. Ending later than
// the amplitude is inaudible; ending earlier would not be.
constexpr EnvelopePoint trumpet2Freq[] = {
    {1, 0}, {3, 0}, {4, 839}, {13, 914}, {22, 940}, {109, 931}, {220, 937}, {319, 944}, {320, 0},
    {360, 0}
};
constexpr EnvelopePoint trumpet3Amp[] = {
    {1, 0}, {5, 0}, {22, 71}, {37, 148}, {47, 202}, {130, 178}, {222, 42}, {311, 0}, {360, 0}
};
constexpr EnvelopePoint trumpet3Freq[] = {
    {1, 0}, {3, 0}, {5, 1018}, {13, 1197}, {21, 1252}, {134, 1240}, {215, 1248}, {311, 1254},
    {312, 0}, {360, 0}
};
// The rise from 128 at 112 ms to 136 at 150 ms is a second, smaller swell inside the decay. The
// peak is still the 165 at 53 ms, and that is the figure that counts when peaks are summed.
constexpr EnvelopePoint trumpet4Amp[] = {
    {1, 0}, {7, 0}, {25, 52}, {41, 117}, {53, 165}, {112, 128}, {150, 136}, {216, 80}, {304, 0},
    {360, 0}
};
// The glide from 1181 Hz at 7 ms to 1568 Hz at 23 ms overshoots the fifth harmonic (1550 Hz) a
// little. It is over while the partial is still quiet: at 23 ms the amplitude is about 46 of its
// peak of 165.
constexpr EnvelopePoint trumpet4Freq[] = {
    {1, 0}, {6, 0}, {7, 1181}, {15, 1480}, {23, 1568}, {99, 1554}, {194, 1561}, {304, 1573},
    {305, 0}, {360, 0}
};
constexpr EnvelopePoint trumpet5Amp[] = {
    {1, 0}, {8, 0}, {28, 38}, {46, 91}, {59, 133}, {151, 96}, {198, 39}, {297, 0}, {360, 0}
};
constexpr EnvelopePoint trumpet5Freq[] = {
    {1, 0}, {6, 0}, {8, 1321}, {16, 1753}, {25, 1878}, {97, 1862}, {230, 1874}, {298, 1877},
    {299, 0}, {360, 0}
};
constexpr EnvelopePoint trumpet6Amp[] = {
    {1, 0}, {10, 0}, {32, 28}, {52, 73}, {66, 110}, {176, 51}, {291, 0}, {360, 0}
};
constexpr EnvelopePoint trumpet6Freq[] = {
    {1, 0}, {9, 0}, {10, 1414}, {18, 2023}, {27, 2194}, {150, 2177}, {291, 2198}, {292, 0},
    {360, 0}
};
constexpr EnvelopePoint trumpet7Amp[] = {
    {1, 0}, {11, 0}, {36, 20}, {57, 58}, {73, 90}, {130, 52}, {165, 58}, {285, 0}, {360, 0}
};
constexpr EnvelopePoint trumpet7Freq[] = {
    {1, 0}, {10, 0}, {11, 1489}, {20, 2284}, {30, 2504}, {179, 2490}, {286, 2509}, {287, 0},
    {360, 0}
};
constexpr EnvelopePoint trumpet8Amp[] = {
    {1, 0}, {13, 0}, {40, 15}, {64, 45}, {81, 72}, {165, 44}, {279, 0}, {360, 0}
};
constexpr EnvelopePoint trumpet8Freq[] = {
    {1, 0}, {11, 0}, {13, 1539}, {22, 2546}, {32, 2822}, {177, 2807}, {279, 2819}, {280, 0},
    {360, 0}
};
constexpr EnvelopePoint trumpet9Amp[] = {
    {1, 0}, {14, 0}, {44, 10}, {70, 34}, {89, 57}, {175, 29}, {273, 0}, {360, 0}
};
constexpr EnvelopePoint trumpet9Freq[] = {
    {1, 0}, {13, 0}, {14, 1552}, {24, 2793}, {34, 3131}, {146, 3105}, {273, 3132}, {274, 0},
    {360, 0}
};
constexpr EnvelopePoint trumpet10Amp[] = {
    {1, 0}, {16, 0}, {49, 7}, {78, 23}, {98, 40}, {181, 17}, {266, 0}, {360, 0}
};
constexpr EnvelopePoint trumpet10Freq[] = {
    {1, 0}, {14, 0}, {16, 1538}, {26, 3041}, {37, 3446}, {125, 3415}, {267, 3446}, {268, 0},
    {360, 0}
};
constexpr EnvelopePoint trumpet11Amp[] = {
    {1, 0}, {17, 0}, {53, 4}, {85, 17}, {108, 30}, {171, 18}, {260, 0}, {360, 0}
};
// The higher the partial, the further below its pitch it enters. Partial 1 starts at 607 Hz for a
// harmonic at 620 Hz, while this one starts at 1528 Hz for a harmonic at 3720 Hz and needs until
// 39 ms to arrive.
constexpr EnvelopePoint trumpet11Freq[] = {
    {1, 0}, {16, 0}, {17, 1528}, {28, 3286}, {39, 3746}, {139, 3715}, {260, 3743}, {261, 0},
    {360, 0}
};

// Entry k lies near (k + 1) * 310 Hz, so entry 11 settles around 3720 Hz. Both arguments are
// arrays of the same point type, and only their order tells amplitude from frequency. The twelve
// amplitude peaks add up to 1840; changing one peak changes that sum and with it the normalised
// level of the other partials.
constexpr Partial trumpetPartials[] = {
    MakePartial(trumpet0Amp, trumpet0Freq),
    MakePartial(trumpet1Amp, trumpet1Freq),
    MakePartial(trumpet2Amp, trumpet2Freq),
    MakePartial(trumpet3Amp, trumpet3Freq),
    MakePartial(trumpet4Amp, trumpet4Freq),
    MakePartial(trumpet5Amp, trumpet5Freq),
    MakePartial(trumpet6Amp, trumpet6Freq),
    MakePartial(trumpet7Amp, trumpet7Freq),
    MakePartial(trumpet8Amp, trumpet8Freq),
    MakePartial(trumpet9Amp, trumpet9Freq),
    MakePartial(trumpet10Amp, trumpet10Freq),
    MakePartial(trumpet11Amp, trumpet11Freq),
};

// Oboe, 313 ms: a weak fundamental under a formant at the 3rd and 4th
// harmonics (930 to 1,240 Hz); partials from the 15th on enter late.
constexpr EnvelopePoint oboe0Amp[] = {
    {1, 0}, {9, 0}, {14, 10}, {26, 10}, {52, 140}, {94, 187}, {153, 170}, {313, 0}
};
// The pitch wavers through 293, 326 and 305 Hz before it settles at 310 Hz at 40 ms. There is no
// closing drop to zero because oboe0Amp fades right up to 313 ms, so a frequency is needed until
// the last point.
constexpr EnvelopePoint oboe0Freq[] = {
    {1, 0}, {7, 0}, {9, 293}, {18, 326}, {30, 305}, {40, 310}, {122, 310}, {237, 310}, {313, 309}
};
constexpr EnvelopePoint oboe1Amp[] = {
    {1, 0}, {10, 0}, {36, 73}, {62, 123}, {84, 140}, {124, 130}, {179, 115}, {229, 66}, {282, 0},
    {313, 0}
};
constexpr EnvelopePoint oboe1Freq[] = {
    {1, 0}, {9, 0}, {10, 597}, {20, 642}, {96, 622}, {148, 623}, {202, 621}, {282, 619}, {283, 0},
    {313, 0}
};
constexpr EnvelopePoint oboe2Amp[] = {
    {1, 0}, {11, 0}, {35, 115}, {59, 195}, {79, 222}, {125, 190}, {160, 196}, {194, 143}, {237, 68},
    {276, 0}, {313, 0}
};
constexpr EnvelopePoint oboe2Freq[] = {
    {1, 0}, {9, 0}, {11, 907}, {20, 958}, {65, 934}, {166, 933}, {196, 933}, {276, 926}, {277, 0},
    {313, 0}
};
// This is the strongest oboe partial: its peak of 262 stands against 187 for the fundamental,
// which puts the weight of the sound near 1240 Hz.
constexpr EnvelopePoint oboe3Amp[] = {
    {1, 0}, {12, 0}, {34, 136}, {57, 231}, {76, 262}, {134, 235}, {165, 210}, {214, 139}, {272, 0},
    {313, 0}
};
constexpr EnvelopePoint oboe3Freq[] = {
    {1, 0}, {11, 0}, {12, 1222}, {20, 1273}, {85, 1242}, {147, 1243}, {227, 1239}, {273, 1238},
    {274, 0}, {313, 0}
};
// A faint blip comes before the real attack: the amplitude touches 3 at 13 ms, is zero from 21 to
// 30 ms, and only then climbs to 184. The pair of zeros at 21 and 30 ms makes the gap; without the
// second one the climb would start at 21 ms.
constexpr EnvelopePoint oboe4Amp[] = {
    {1, 0}, {8, 0}, {13, 3}, {21, 0}, {30, 0}, {48, 96}, {65, 162}, {80, 184}, {138, 164},
    {201, 107}, {268, 0}, {313, 0}
};
// The low point of 775 Hz at 27 ms lies inside the silent gap of oboe4Amp (21 to 30 ms). The pitch
// is back at 1569 Hz by 34 ms, when the amplitude has only reached about 21 of 184. Moving the gap
// means moving this dip too.
constexpr EnvelopePoint oboe4Freq[] = {
    {1, 0}, {7, 0}, {8, 1497}, {17, 1588}, {27, 775}, {34, 1569}, {108, 1552}, {168, 1556},
    {219, 1549}, {268, 1546}, {269, 0}, {313, 0}
};
constexpr EnvelopePoint oboe5Amp[] = {
    {1, 0}, {9, 0}, {15, 2}, {22, 0}, {32, 0}, {51, 57}, {70, 97}, {86, 110}, {140, 95}, {175, 99},
    {264, 0}, {313, 0}
};
constexpr EnvelopePoint oboe5Freq[] = {
    {1, 0}, {7, 0}, {9, 1803}, {19, 1908}, {29, 782}, {36, 1883}, {96, 1863}, {137, 1867},
    {202, 1861}, {265, 1856}, {266, 0}, {313, 0}
};
constexpr EnvelopePoint oboe6Amp[] = {
    {1, 0}, {36, 0}, {55, 37}, {74, 63}, {90, 72}, {128, 69}, {174, 54}, {211, 34}, {259, 0},
    {313, 0}
};
// The frequency starts at 14 ms and dips to 1518 Hz at 31 ms, all before oboe6Amp leaves zero at
// 36 ms. Only the end of the climb back to 2195 Hz is heard, at an amplitude below 8.
constexpr EnvelopePoint oboe6Freq[] = {
    {1, 0}, {13, 0}, {14, 2173}, {22, 2201}, {31, 1518}, {40, 2195}, {109, 2170}, {156, 2182},
    {217, 2172}, {259, 2163}, {260, 0}, {313, 0}
};
constexpr EnvelopePoint oboe7Amp[] = {
    {1, 0}, {38, 0}, {58, 29}, {78, 48}, {95, 55}, {140, 52}, {164, 43}, {223, 20}, {255, 0},
    {313, 0}
};
constexpr EnvelopePoint oboe7Freq[] = {
    {1, 0}, {8, 0}, {10, 2427}, {18, 2539}, {26, 892}, {42, 2509}, {122, 2482}, {202, 2483},
    {255, 2472}, {256, 0}, {313, 0}
};
constexpr EnvelopePoint oboe8Amp[] = {
    {1, 0}, {40, 0}, {61, 21}, {81, 35}, {99, 40}, {135, 38}, {205, 20}, {251, 0}, {313, 0}
};
constexpr EnvelopePoint oboe8Freq[] = {
    {1, 0}, {21, 0}, {22, 2828}, {28, 2786}, {34, 1675}, {44, 2825}, {98, 2791}, {200, 2796},
    {252, 2791}, {253, 0}, {313, 0}
};
constexpr EnvelopePoint oboe9Amp[] = {
    {1, 0}, {12, 0}, {17, 2}, {24, 0}, {41, 0}, {63, 16}, {85, 26}, {104, 30}, {161, 24}, {185, 19},
    {246, 0}, {313, 0}
};
constexpr EnvelopePoint oboe9Freq[] = {
    {1, 0}, {11, 0}, {12, 3074}, {21, 3145}, {30, 930}, {45, 3138}, {94, 3103}, {178, 3107},
    {246, 3093}, {247, 0}, {313, 0}
};
constexpr EnvelopePoint oboe10Amp[] = {
    {1, 0}, {10, 0}, {19, 1}, {25, 0}, {43, 0}, {66, 11}, {89, 19}, {108, 22}, {141, 20}, {197, 11},
    {242, 0}, {313, 0}
};
constexpr EnvelopePoint oboe10Freq[] = {
    {1, 0}, {8, 0}, {10, 3349}, {21, 3454}, {33, 750}, {47, 3449}, {121, 3410}, {161, 3423},
    {242, 3405}, {243, 0}, {313, 0}
};
// Amplitudes are whole numbers, so the blip of 1 at 21 ms is the smallest a table can hold. It
// still counts as sound between 13 and 26 ms, and oboe11Freq has to supply a pitch there.
constexpr EnvelopePoint oboe11Amp[] = {
    {1, 0}, {13, 0}, {21, 1}, {26, 0}, {45, 0}, {68, 9}, {92, 15}, {112, 17}, {149, 15}, {199, 8},
    {238, 0}, {313, 0}
};
constexpr EnvelopePoint oboe11Freq[] = {
    {1, 0}, {12, 0}, {13, 3708}, {24, 3744}, {36, 558}, {49, 3764}, {113, 3726}, {182, 3735},
    {239, 3711}, {240, 0}, {313, 0}
};
constexpr EnvelopePoint oboe12Amp[] = {
    {1, 0}, {46, 0}, {70, 7}, {95, 11}, {116, 13}, {162, 10}, {190, 7}, {234, 0}, {313, 0}
};
constexpr EnvelopePoint oboe12Freq[] = {
    {1, 0}, {8, 0}, {9, 3954}, {23, 4066}, {38, 2218}, {50, 4081}, {112, 4030}, {162, 4051},
    {234, 4031}, {235, 0}, {313, 0}
};
constexpr EnvelopePoint oboe13Amp[] = {
    {1, 0}, {49, 0}, {74, 5}, {99, 9}, {121, 10}, {157, 8}, {193, 5}, {229, 0}, {313, 0}
};
constexpr EnvelopePoint oboe13Freq[] = {
    {1, 0}, {15, 0}, {17, 4396}, {26, 4349}, {35, 3385}, {53, 4392}, {105, 4338}, {171, 4358},
    {229, 4337}, {230, 0}, {313, 0}
};
constexpr EnvelopePoint oboe14Amp[] = {
    {1, 0}, {48, 0}, {75, 4}, {103, 7}, {126, 8}, {169, 6}, {195, 4}, {225, 0}, {313, 0}
};
// With no early blip to serve, the frequency starts at 48 ms, exactly where oboe14Amp leaves zero.
// The two equal points at 48 and 54 ms hold 4647 Hz steady through the first moments of the
// attack.
constexpr EnvelopePoint oboe14Freq[] = {
    {1, 0}, {47, 0}, {48, 4647}, {54, 4647}, {125, 4658}, {176, 4663}, {226, 4639}, {227, 0},
    {313, 0}
};
constexpr EnvelopePoint oboe15Amp[] = {
    {1, 0}, {52, 0}, {79, 4}, {107, 6}, {130, 7}, {159, 6}, {196, 3}, {221, 0}, {313, 0}
};
constexpr EnvelopePoint oboe15Freq[] = {
    {1, 0}, {50, 0}, {52, 4961}, {58, 4961}, {103, 4971}, {169, 4989}, {221, 4959}, {222, 0},
    {313, 0}
};
constexpr EnvelopePoint oboe16Amp[] = {
    {1, 0}, {55, 0}, {83, 3}, {110, 5}, {134, 6}, {162, 5}, {182, 4}, {217, 0}, {313, 0}
};
constexpr EnvelopePoint oboe16Freq[] = {
    {1, 0}, {29, 0}, {30, 5250}, {36, 5264}, {100, 5274}, {151, 5290}, {218, 5268}, {219, 0},
    {313, 0}
};
constexpr EnvelopePoint oboe17Amp[] = {
    {1, 0}, {59, 0}, {87, 3}, {114, 4}, {138, 5}, {170, 4}, {181, 3}, {213, 0}, {313, 0}
};
constexpr EnvelopePoint oboe17Freq[] = {
    {1, 0}, {58, 0}, {59, 5578}, {65, 5578}, {105, 5575}, {152, 5594}, {213, 5579}, {214, 0},
    {313, 0}
};
constexpr EnvelopePoint oboe18Amp[] = {
    {1, 0}, {62, 0}, {90, 2}, {117, 4}, {141, 4}, {164, 3}, {180, 2}, {208, 0}, {313, 0}
};
// The start at 5949 Hz and the fall to 5898 Hz are over by 26 ms, long before oboe18Amp leaves
// zero at 62 ms, so neither is heard.
constexpr EnvelopePoint oboe18Freq[] = {
    {1, 0}, {18, 0}, {20, 5949}, {26, 5898}, {72, 5915}, {155, 5914}, {208, 5890}, {209, 0},
    {313, 0}
};
constexpr EnvelopePoint oboe19Amp[] = {
    {1, 0}, {65, 0}, {93, 2}, {120, 3}, {144, 3}, {168, 2}, {184, 1}, {204, 0}, {313, 0}
};
constexpr EnvelopePoint oboe19Freq[] = {
    {1, 0}, {64, 0}, {65, 6203}, {71, 6203}, {120, 6203}, {170, 6221}, {205, 6214}, {206, 0},
    {313, 0}
};
// The amplitude touches zero at 170 ms between two points of 2, so the partial fades out and
// returns before its end at 200 ms. A zero in the middle of a table therefore does not mean that
// the partial has finished.
constexpr EnvelopePoint oboe20Amp[] = {
    {1, 0}, {69, 0}, {96, 2}, {124, 3}, {147, 3}, {157, 2}, {170, 0}, {183, 2}, {200, 0}, {313, 0}
};
// The pitch runs on through the zero of oboe20Amp at 170 ms, because the partial sounds again
// straight after it. The closing drop comes only after 200 ms.
constexpr EnvelopePoint oboe20Freq[] = {
    {1, 0}, {22, 0}, {24, 6541}, {30, 6488}, {90, 6539}, {133, 6554}, {200, 6532}, {201, 0},
    {313, 0}
};

// The 21 amplitude peaks add up to 1400. The fundamental's 187 is about 13 percent of that and
// entry 3's 262 about 19 percent, so any retuning of the balance should be judged against the
// whole sum.
constexpr Partial oboePartials[] = {
    MakePartial(oboe0Amp, oboe0Freq),
    MakePartial(oboe1Amp, oboe1Freq),
    MakePartial(oboe2Amp, oboe2Freq),
    MakePartial(oboe3Amp, oboe3Freq),
    MakePartial(oboe4Amp, oboe4Freq),
    MakePartial(oboe5Amp, oboe5Freq),
    MakePartial(oboe6Amp, oboe6Freq),
    MakePartial(oboe7Amp, oboe7Freq),
    MakePartial(oboe8Amp, oboe8Freq),
    MakePartial(oboe9Amp, oboe9Freq),
    MakePartial(oboe10Amp, oboe10Freq),
    MakePartial(oboe11Amp, oboe11Freq),
    MakePartial(oboe12Amp, oboe12Freq),
    MakePartial(oboe13Amp, oboe13Freq),
    MakePartial(oboe14Amp, oboe14Freq),
    MakePartial(oboe15Amp, oboe15Freq),
    MakePartial(oboe16Amp, oboe16Freq),
    MakePartial(oboe17Amp, oboe17Freq),
    MakePartial(oboe18Amp, oboe18Freq),
    MakePartial(oboe19Amp, oboe19Freq),
    MakePartial(oboe20Amp, oboe20Freq),
};

// Clarinet, 330 ms: the odd harmonics (partials 0, 2, 4, ...) carry the
// sound, the even ones stay weak; the fundamental starts sharp.
constexpr EnvelopePoint clarinet0Amp[] = {{1, 0}, {7, 0}, {20, 6}, {32, 73}, {48, 445}, {199, 361}, {330, 0}};
// The sharpest point, 368 Hz at 19 ms, falls where clarinet0Amp is between 5 and 6 out of 445. By
// 32 ms the pitch is down to about 340 Hz at amplitude 73, and it reaches 310 Hz at 46 ms, just
// before the peak at 48 ms.
constexpr EnvelopePoint clarinet0Freq[] = {
    {1, 0}, {6, 0}, {7, 282}, {19, 368}, {46, 310}, {185, 310}, {330, 309}
};
constexpr EnvelopePoint clarinet1Amp[] = {
    {1, 0}, {9, 0}, {22, 10}, {37, 27}, {52, 34}, {148, 25}, {212, 15}, {292, 0}, {330, 0}
};
constexpr EnvelopePoint clarinet1Freq[] = {
    {1, 0}, {7, 0}, {9, 598}, {19, 713}, {46, 620}, {149, 619}, {196, 622}, {292, 620}, {293, 0},
    {330, 0}
};
constexpr EnvelopePoint clarinet2Amp[] = {
    {1, 0}, {8, 0}, {22, 90}, {39, 240}, {55, 300}, {165, 227}, {218, 165}, {330, 0}
};
// Like the fundamental, this partial fades until 330 ms, so its frequency ends at 926 Hz instead
// of dropping to zero first.
constexpr EnvelopePoint clarinet2Freq[] = {
    {1, 0}, {7, 0}, {8, 888}, {19, 1045}, {46, 929}, {218, 933}, {330, 926}
};
constexpr EnvelopePoint clarinet3Amp[] = {
    {1, 0}, {9, 0}, {12, 2}, {20, 0}, {32, 0}, {40, 12}, {50, 32}, {60, 40}, {162, 29}, {282, 0},
    {330, 0}
};
// The dip to 558 Hz at 26 ms sits in the gap of clarinet3Amp between 20 and 32 ms. It separates
// the early blip, heard around 1209 to 1340 Hz, from the main attack near 1240 Hz.
constexpr EnvelopePoint clarinet3Freq[] = {
    {1, 0}, {8, 0}, {9, 1209}, {17, 1340}, {26, 558}, {36, 1228}, {131, 1240}, {283, 1240},
    {284, 0}, {330, 0}
};
constexpr EnvelopePoint clarinet4Amp[] = {
    {1, 0}, {8, 0}, {11, 4}, {19, 0}, {30, 0}, {38, 63}, {48, 169}, {58, 211}, {161, 153}, {278, 0},
    {330, 0}
};
// The pitch is held until 291 ms, 13 ms after clarinet4Amp has reached zero, so the closing drop
// has room to spare.
constexpr EnvelopePoint clarinet4Freq[] = {
    {1, 0}, {6, 0}, {8, 1498}, {16, 1642}, {25, 930}, {34, 1535}, {167, 1551}, {291, 1548},
    {292, 0}, {330, 0}
};
constexpr EnvelopePoint clarinet5Amp[] = {
    {1, 0}, {38, 0}, {46, 9}, {55, 25}, {64, 31}, {148, 24}, {274, 0}, {330, 0}
};
constexpr EnvelopePoint clarinet5Freq[] = {
    {1, 0}, {15, 0}, {16, 1956}, {23, 1990}, {30, 651}, {42, 1840}, {136, 1859}, {274, 1862},
    {275, 0}, {330, 0}
};
constexpr EnvelopePoint clarinet6Amp[] = {
    {1, 0}, {10, 0}, {14, 3}, {22, 0}, {34, 0}, {42, 42}, {52, 113}, {62, 141}, {125, 100},
    {165, 110}, {270, 0}, {330, 0}
};
constexpr EnvelopePoint clarinet6Freq[] = {
    {1, 0}, {8, 0}, {10, 2153}, {19, 2334}, {28, 1086}, {38, 2150}, {153, 2167}, {271, 2176},
    {272, 0}, {330, 0}
};
constexpr EnvelopePoint clarinet7Amp[] = {
    {1, 0}, {11, 0}, {15, 2}, {23, 0}, {36, 0}, {46, 8}, {57, 22}, {69, 27}, {172, 18}, {266, 0},
    {330, 0}
};
constexpr EnvelopePoint clarinet7Freq[] = {
    {1, 0}, {10, 0}, {11, 2481}, {20, 2642}, {29, 694}, {40, 2454}, {139, 2478}, {266, 2485},
    {267, 0}, {330, 0}
};
constexpr EnvelopePoint clarinet8Amp[] = {
    {1, 0}, {10, 0}, {16, 3}, {24, 0}, {35, 0}, {44, 28}, {55, 76}, {66, 95}, {140, 70}, {170, 74},
    {262, 0}, {330, 0}
};
constexpr EnvelopePoint clarinet8Freq[] = {
    {1, 0}, {9, 0}, {10, 2770}, {20, 2957}, {31, 1729}, {39, 2761}, {182, 2796}, {262, 2789},
    {263, 0}, {330, 0}
};
constexpr EnvelopePoint clarinet9Amp[] = {
    {1, 0}, {12, 0}, {17, 1}, {25, 0}, {39, 0}, {50, 7}, {62, 18}, {75, 23}, {166, 17}, {258, 0},
    {330, 0}
};
constexpr EnvelopePoint clarinet9Freq[] = {
    {1, 0}, {10, 0}, {12, 3127}, {22, 3261}, {32, 620}, {43, 3071}, {163, 3106}, {259, 3110},
    {260, 0}, {330, 0}
};
constexpr EnvelopePoint clarinet10Amp[] = {
    {1, 0}, {11, 0}, {18, 2}, {26, 0}, {40, 0}, {50, 17}, {61, 45}, {72, 56}, {186, 32}, {254, 0},
    {330, 0}
};
constexpr EnvelopePoint clarinet10Freq[] = {
    {1, 0}, {10, 0}, {11, 3410}, {22, 3570}, {33, 1363}, {44, 3374}, {137, 3407}, {254, 3419},
    {255, 0}, {330, 0}
};
// This partial nearly vanishes and comes back: from its peak of 40 at 70 ms it falls to 9 at 158
// ms, then swells to 28 at 206 ms before it dies at 250 ms.
constexpr EnvelopePoint clarinet11Amp[] = {
    {1, 0}, {12, 0}, {20, 1}, {27, 0}, {42, 0}, {50, 12}, {60, 32}, {70, 40}, {158, 9}, {206, 28},
    {250, 0}, {330, 0}
};
constexpr EnvelopePoint clarinet11Freq[] = {
    {1, 0}, {11, 0}, {12, 3746}, {23, 3879}, {34, 484}, {46, 3683}, {127, 3728}, {251, 3725},
    {252, 0}, {330, 0}
};
constexpr EnvelopePoint clarinet12Amp[] = {
    {1, 0}, {13, 0}, {21, 2}, {28, 0}, {44, 0}, {55, 11}, {67, 30}, {80, 37}, {166, 26}, {246, 0},
    {330, 0}
};
constexpr EnvelopePoint clarinet12Freq[] = {
    {1, 0}, {11, 0}, {13, 4081}, {24, 4186}, {36, 1331}, {48, 3992}, {161, 4038}, {246, 4045},
    {247, 0}, {330, 0}
};
constexpr EnvelopePoint clarinet13Amp[] = {
    {1, 0}, {43, 0}, {55, 9}, {70, 24}, {84, 30}, {181, 19}, {242, 0}, {330, 0}
};
// The frequency moves from 12 ms on, but clarinet13Amp is zero until 43 ms, so the dip to 3036 Hz
// at 37 ms is silent. At 47 ms, when the pitch is back at 4293 Hz, the amplitude is only 3 of 30.
constexpr EnvelopePoint clarinet13Freq[] = {
    {1, 0}, {11, 0}, {12, 4362}, {24, 4492}, {37, 3036}, {47, 4293}, {166, 4338}, {242, 4346},
    {243, 0}, {330, 0}
};
constexpr EnvelopePoint clarinet14Amp[] = {
    {1, 0}, {14, 0}, {23, 1}, {29, 0}, {46, 0}, {59, 8}, {73, 22}, {88, 28}, {158, 21}, {238, 0},
    {330, 0}
};
constexpr EnvelopePoint clarinet14Freq[] = {
    {1, 0}, {12, 0}, {14, 4727}, {26, 4796}, {38, 1163}, {50, 4606}, {127, 4662}, {239, 4664},
    {240, 0}, {330, 0}
};
constexpr EnvelopePoint clarinet15Amp[] = {
    {1, 0}, {48, 0}, {61, 8}, {77, 20}, {92, 25}, {167, 19}, {252, 0}, {330, 0}
};
// The fall from 5020 Hz at 198 ms to 3197 Hz at 238 ms happens while the partial still sounds:
// clarinet15Amp goes from about 12 to about 3 over that time. The last point before the drop, at
// 252 ms, matches the end of the amplitude.
constexpr EnvelopePoint clarinet15Freq[] = {
    {1, 0}, {2, 0}, {3, 4866}, {21, 5141}, {39, 3968}, {52, 4911}, {198, 5020}, {238, 3197},
    {252, 3202}, {253, 0}, {330, 0}
};
constexpr EnvelopePoint clarinet16Amp[] = {
    {1, 0}, {47, 0}, {63, 7}, {81, 18}, {100, 22}, {154, 18}, {230, 0}, {330, 0}
};
constexpr EnvelopePoint clarinet16Freq[] = {
    {1, 0}, {46, 0}, {47, 5267}, {55, 5267}, {163, 5273}, {231, 5283}, {232, 0}, {330, 0}
};
// The partial fades to zero at 168 ms, returns to 5 at 182 ms and ends at 226 ms. Its frequency
// table keeps a steady pitch across that zero.
constexpr EnvelopePoint clarinet17Amp[] = {
    {1, 0}, {52, 0}, {68, 6}, {87, 16}, {106, 20}, {168, 0}, {182, 5}, {226, 0}, {330, 0}
};
constexpr EnvelopePoint clarinet17Freq[] = {
    {1, 0}, {28, 0}, {30, 5702}, {38, 5643}, {46, 5584}, {130, 5580}, {226, 5609}, {227, 0},
    {330, 0}
};
constexpr EnvelopePoint clarinet18Amp[] = {
    {1, 0}, {56, 0}, {72, 5}, {92, 13}, {111, 16}, {160, 0}, {176, 4}, {222, 0}, {330, 0}
};
constexpr EnvelopePoint clarinet18Freq[] = {
    {1, 0}, {55, 0}, {56, 5887}, {64, 5887}, {129, 5898}, {234, 5896}, {235, 0}, {330, 0}
};
constexpr EnvelopePoint clarinet19Amp[] = {
    {1, 0}, {61, 0}, {77, 4}, {97, 11}, {116, 14}, {164, 11}, {218, 0}, {330, 0}
};
constexpr EnvelopePoint clarinet19Freq[] = {
    {1, 0}, {15, 0}, {16, 6326}, {24, 6363}, {46, 6199}, {113, 6200}, {219, 6218}, {220, 0},
    {330, 0}
};
constexpr EnvelopePoint clarinet20Amp[] = {
    {1, 0}, {66, 0}, {82, 4}, {102, 10}, {121, 12}, {158, 10}, {214, 0}, {330, 0}
};
// The 6583 Hz at 214 ms is the highest frequency in these tables; a sample rate must be above
// 13,166 Hz to carry it without aliasing. Values have to fit int16_t, and a constant beyond 32767
// inside these braces is a compile error.
constexpr EnvelopePoint clarinet20Freq[] = {
    {1, 0}, {64, 0}, {66, 6515}, {74, 6515}, {144, 6546}, {214, 6583}, {215, 0}, {330, 0}
};

// Harmonic numbers are one more than the index, so the strong odd harmonics sit at even indices:
// entry 2 is the third harmonic, near 930 Hz, with a peak of 300 against 34 and 40 for its
// neighbours. The contrast fades higher up, where entry 11 peaks at 40 and entry 12 at 37. All 21
// peaks add up to 1647.
constexpr Partial clarinetPartials[] = {
    MakePartial(clarinet0Amp, clarinet0Freq),
    MakePartial(clarinet1Amp, clarinet1Freq),
    MakePartial(clarinet2Amp, clarinet2Freq),
    MakePartial(clarinet3Amp, clarinet3Freq),
    MakePartial(clarinet4Amp, clarinet4Freq),
    MakePartial(clarinet5Amp, clarinet5Freq),
    MakePartial(clarinet6Amp, clarinet6Freq),
    MakePartial(clarinet7Amp, clarinet7Freq),
    MakePartial(clarinet8Amp, clarinet8Freq),
    MakePartial(clarinet9Amp, clarinet9Freq),
    MakePartial(clarinet10Amp, clarinet10Freq),
    MakePartial(clarinet11Amp, clarinet11Freq),
    MakePartial(clarinet12Amp, clarinet12Freq),
    MakePartial(clarinet13Amp, clarinet13Freq),
    MakePartial(clarinet14Amp, clarinet14Freq),
    MakePartial(clarinet15Amp, clarinet15Freq),
    MakePartial(clarinet16Amp, clarinet16Freq),
    MakePartial(clarinet17Amp, clarinet17Freq),
    MakePartial(clarinet18Amp, clarinet18Freq),
    MakePartial(clarinet19Amp, clarinet19Freq),
    MakePartial(clarinet20Amp, clarinet20Freq),
};

}  // namespace

// Each duration equals the time of the last point in all envelopes of that instrument, so the
// tables cover the whole sound; change one and the others must follow. The partial arrays have
// static storage, so the pointers in a copied Instrument stay valid. A const array at namespace
// scope is private to its source file by default; the extern declaration in the included header is
// what makes this one visible elsewhere.
const Instrument Instruments[3] = {
    MakeInstrument(360, trumpetPartials),
    MakeInstrument(313, oboePartials),
    MakeInstrument(330, clarinetPartials),
};

// Entry i belongs to Instruments[i], and nothing but the order links the two arrays, so they must
// be reordered or extended together. The names carry no directory.
const char* const SoundFileNames[3] = {"Trumpet.Wav", "Oboe.Wav", "Clarinet.Wav"};
