#pragma once
// Twenty seats handed out in order of arrival, and the 23 chat colours.

#include "framework/core/Types.h"

class SeatTable {
public:
    static constexpr int SEATS = 20;
    static constexpr int COLORS = 23;

    SeatTable();

    // The lowest free seat, now taken; 0 (nothing taken) when all are taken.
    int TakeSeat();
    void FreeSeat(int seat);
    void FreeAllSeats();
    // Colour 0..22; an index outside gives colour 0.
    Color GetColor(int index) const;

    Color colors[COLORS];
    bool seatTaken[SEATS];
};
