#pragma once

// The register's widths of the boarder texts the list imports write: every list cuts a name and
// checks a variable symbol against the same columns.
struct TRegisterWidths
{
    static constexpr int Name = 25;
    static constexpr int Symbol = 10;
};
