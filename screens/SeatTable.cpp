/*
 * Hands out seat numbers from a fixed array of taken flags, and colours from a table the
 * constructor fills once; neither affects the other.
 */
#include "screens/SeatTable.h"

namespace {
const int kColors[SeatTable::COLORS][3] = {
    {196, 26, 26},  {5, 5, 5},      {203, 8, 252},  {36, 74, 178},  {44, 153, 1},   {142, 48, 248},
    {159, 157, 14}, {84, 80, 96},   {255, 132, 0},  {177, 150, 105}, {219, 93, 102}, {255, 63, 199},
    {30, 206, 42},  {1, 188, 186},  {33, 90, 251},  {184, 1, 130},  {156, 95, 41},  {2, 137, 139},
    {224, 171, 41}, {128, 128, 128}, {255, 64, 64}, {6, 107, 49},   {155, 84, 84}};
}

SeatTable::SeatTable() {
    for (int i = 0; i < COLORS; ++i)
        colors[i] = Color(kColors[i][0], kColors[i][1], kColors[i][2], 255);
    FreeAllSeats();
}

int SeatTable::TakeSeat() {
    // The scan starts at 0 each time, so a freed seat goes out before higher ones: with 0, 1 and 3
    // taken, the next is 2.
    for (int i = 0; i < SEATS; ++i)
        if (!seatTaken[i]) {
            seatTaken[i] = true;
            return i;
        }
    return 0;
}

void SeatTable::FreeSeat(int seat) {
    // Numbers outside 0..19 are ignored, and freeing a free seat changes nothing.
    if (seat >= 0 && seat < SEATS)
        seatTaken[seat] = false;
}

void SeatTable::FreeAllSeats() {
    for (bool& taken : seatTaken)
        taken = false;
}

Color SeatTable::GetColor(int index) const { return index >= 0 && index < COLORS ? colors[index] : colors[0]; }
