// What sumerr writes into a data file after the values, as the tests expect
// it byte for byte: the header records and the rows of the first decades of
// both series, written once here.
#pragma once

#include <string>

// The column header of the results, and a series' title above it.
inline const std::string results_header_text = "   SUMA_EF       Corectie          SUMA_obisnuita  SUMA_exacta";
inline const std::string series_title_text = " Numar de termeni = 10^N";

// A data list's results begin with two empty records and the header; a
// series' with an empty record, its title, two empty records and the header
// with the decade column N in front.
inline const std::string list_results_head = "\r\n\r\n" + results_header_text + "\r\n";
inline const std::string series_results_head =
    "\r\n" + series_title_text + "\r\n\r\n\r\n   N" + results_header_text + "\r\n";

// The fields of the rows of decades 1 to 3 of either series.
inline const std::string harmonic_decade_rows[] = {
    "   1   2.928968     -1.4901161E-07     2.928968        2.9289683    ",
    "   2   5.187377     -3.5390258E-07     5.187378        5.1873776    ",
    "   3   7.485471     -7.4773561E-06     7.485478        7.4854709    ",
};
inline const std::string alternating_decade_rows[] = {
    "   1  0.6456349      4.4703484E-08    0.6456349       0.64563493    ",
    "   2  0.6881722      2.6077032E-07    0.6881719       0.68817218    ",
    "   3  0.6926475      1.5846454E-06    0.6926458       0.69264743    ",
};

// A result row as written: its empty record, then its fields.
inline std::string written_row(const std::string& fields) { return "\r\n" + fields + "\r\n"; }

// The fields of two data lists' rows: 1.0E+30 1.0 -1.0E+30, where the
// ordinary sum loses the 1.0 and the compensated sum keeps it, and the
// single value 2.5.
inline const std::string big_small_big_fields = "   1.000000       1.000000         0.000000        1.0000000    ";
inline const std::string single_value_fields = "   2.500000       0.000000         2.500000        2.5000000    ";
