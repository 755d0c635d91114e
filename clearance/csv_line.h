// A line of --csv as cells, for the rows that are more than four plain
// numbers: which cells are blank, and which are no number.
#ifndef CLEARANCE_CSV_LINE_H
#define CLEARANCE_CSV_LINE_H

#include <string_view>

#include "args.h"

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

// The field that starts at p in line, the slow way: blanks and double
// quotes around it, and what strtod reads; its end (a comma, or the
// line's) in *stop. False where it is no finite number.
bool csv_field(std::string_view line, const char *p, double *v, std::string_view *echo, const char **stop);

// csv_numbers(), inline where a row is read: most fields are a plain
// decimal straight up to the comma, read in one pass; blanks, quotes and
// the rest go the whole field's way.
inline int read_numbers(std::string_view line, double *v, int most, std::string_view *echo, const char *readable) {
    const char *p = line.data(), *end = p + line.size();
    for (int i = 0; i < most; ++i) {
        // Only the four dimensions are echoed: the rest need not be
        // asked whether their text is their shortest.
        bool shortest = false;
        const char *stop = scan_decimal(p, end, v + i, i < 4 ? &shortest : nullptr, readable);
        if (stop && (stop == end || *stop == ',') && stop - p < 512) {
            if (echo && i < 4) echo[i] = shortest ? std::string_view(p, static_cast<size_t>(stop - p)) : std::string_view();
        } else if (!csv_field(line, p, v + i, echo && i < 4 ? echo + i : nullptr, &stop)) {
            return 0;
        }
        if (stop == end) return i + 1;
        p = stop + 1;
    }
    return 0;
}

#endif
