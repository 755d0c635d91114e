// A line of --csv as cells, for the rows that are more than four plain
// numbers: which cells are blank, and which are no number.
#ifndef CLEARANCE_CSV_LINE_H
#define CLEARANCE_CSV_LINE_H

#include <string_view>

struct cell {
    double v;
    bool blank, ok;              // nothing but blanks or quotes; a finite number
    std::string_view text, echo;  // as it stands, and its own text where that is already its shortest
};

// The line's cells, at most most of them into c; returns how many the line
// has, which may be more.
int csv_cells(std::string_view line, cell *c, int most);

// The line without the blanks and tabs around it.
std::string_view trim_blanks(std::string_view s);

// A cell's text for a note: at most 40 bytes of it, and "..." where it is
// cut, control characters as \xNN, so that the note stays one line.
void cell_text(std::string_view s, char (&out)[48]);

#endif
