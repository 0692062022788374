#pragma once

// The deduction of the customer source "Tarmo": amount ÷ base × subsidy, rounded by the
// program's rounding modes (RoundByMode), one mode for positive and one for negative results. Computed on exact
// decimals of four places, so 220 ÷ 50 × 22.5 is exactly 99 and stays 99.
struct TTarmoSettings
{
    double base = 50;     // Set.ini [Tarmo] Castka
    double subsidy = 22.5; // Set.ini [Tarmo] Dot
    int negativeMode = 1; // Neg
    int positiveMode = 1; // Pos
};

double TarmoAmount(double amount, const TTarmoSettings &settings);
