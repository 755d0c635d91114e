// Many engines in one run: --csv against its fixture, as a filter, and
// row by row against single runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "args.h"
#include "csv_line.h"
#include "shortest.h"
#include "io.h"
#include "writers.h"

namespace {

const char *const exe = io::under_test(CLEARANCE_EXE);

std::string fixture(const std::string &name) { return io::file(std::string(GOLDEN_DIR) + "/" + name); }

// The program writes CR LF, as RFC 4180 has it; under a Windows build the
// test's CR LF handling takes one CR off, so the comparison is on lines.
std::string lf(std::string s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i)
        if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) out += s[i];
    return out;
}

TEST(Csv, Fields) {
    struct row {
        const char *line;
        bool ok;
    } rows[] = {
        {"1,2,3,4", true},       {" 1 , 2 ,\t3,4 ", true}, {"\"1\",\"2\",3,4", true}, {"1.5e3,-2,+3,0x10", true},
        {"1,2,3", false},        {"1,2,3,4,5", false},     {"1,2,3,4,", false},       {"1,,3,4", false},
        {"1,2,3,inf", false},    {"nan,2,3,4", false},     {"a,b,c,d", false},        {"1;2;3;4", false},
        {"1,2,3,4mm", false},    {"\"1,2\",3,4,5", false}, {"", false},               {"1 2,3,4,5", false},
        {"1,2,3,1e999", false},
    };
    for (const row &r : rows) {
        crank k{};
        EXPECT_EQ(csv_engine(r.line, &k), r.ok) << r.line;
    }
    crank k{};
    ASSERT_TRUE(csv_engine(" 131 ,\"38.5\",85,81", &k));
    EXPECT_EQ(k.length, 131);
    EXPECT_EQ(k.radius, 38.5);
    EXPECT_EQ(k.height, 85);
    EXPECT_EQ(k.diameter, 81);
    EXPECT_TRUE(csv_names("length,radius,height,diameter"));
    EXPECT_FALSE(csv_names("length,radius,height"));
    // Memory past the line may be read, and is not the line's: digits and
    // a point there do not lengthen its last number.
    for (const char *after : {"5678.9123", ".5,,,,,,,", "5,,,,,,,,", "\n131,38.5"}) {
        std::string buf = std::string("1,2,3.25,4") + after;
        double v[4];
        std::string_view echo[4];
        ASSERT_EQ(csv_numbers(std::string_view(buf.data(), 10), v, 4, echo, buf.data() + 18), 4) << after;
        EXPECT_EQ(v[2], 3.25);
        EXPECT_EQ(v[3], 4) << after;
        EXPECT_EQ(echo[3], "4") << after;
    }
}

// The common number's reading, without strtod, against strtod, bit for
// bit: random digits with and without a point and an exponent, as
// spreadsheets and printf write them. Every other text is left to strtod.
TEST(Csv, CommonNumbersReadAsStrtodReadsThem) {
    std::mt19937_64 rng(17);
    int taken = 0, echoed = 0, cells = 0;
    for (int i = 0; i < 200000; ++i) {
        std::string t = rng() % 4 == 0 ? "-" : rng() % 8 == 0 ? "+" : "";
        int digits = 1 + static_cast<int>(rng() % 20), point = static_cast<int>(rng() % (digits + 2)) - 1;
        for (int d = 0; d < digits; ++d) {
            if (d == point) t += '.';
            t += static_cast<char>('0' + rng() % 10);
        }
        if (rng() % 3 == 0) t += (rng() % 2 ? "e" : "E") + std::to_string(static_cast<int>(rng() % 60) - 30);
        double fast, slow = std::strtod(t.c_str(), nullptr);
        bool shortest;
        // In a line, with more after it, as a row's field is read: the
        // same number, up to the comma.
        std::string line = t + ",38.5,85,81";
        double in_line;
        const char *stop = scan_decimal(line.data(), line.data() + line.size(), &in_line);
        // And as a row's field is read, with memory past the line that
        // may be read and holds digits that are not the number's: at the
        // line's end, and before more fields.
        for (const std::string &in : {t, line}) {
            std::string padded = in + std::string(40, '7');
            double x;
            bool sh;
            const char *at = scan_decimal(padded.data(), padded.data() + in.size(), &x, &sh, padded.data() + padded.size());
            bool sh_want;
            const char *want = scan_decimal(in.data(), in.data() + in.size(), &in_line, &sh_want);
            ASSERT_EQ(at ? at - padded.data() : -1, want ? want - in.data() : -1) << in;
            if (at) {
                ASSERT_EQ(std::memcmp(&x, &in_line, sizeof x), 0) << in;
                ASSERT_EQ(sh, sh_want) << in;
            }
            // The row's own reader of the common cell, where it takes the
            // text: the same number, end and shortness.
            double c;
            bool sh_cell = false;
            if (const char *cell = scan_cell(padded.data(), padded.data() + in.size(), &c, &sh_cell,
                                             padded.data() + padded.size())) {
                ++cells;
                ASSERT_EQ(cell, at) << in;
                ASSERT_EQ(std::memcmp(&c, &x, sizeof c), 0) << in;
                ASSERT_EQ(sh_cell, sh) << in;
            }
        }
        stop = scan_decimal(line.data(), line.data() + line.size(), &in_line);
        if (!plain_decimal(t, &fast, &shortest)) {
            EXPECT_TRUE(!stop || *stop != ',') << line;
            continue;
        }
        ++taken;
        ASSERT_EQ(std::memcmp(&fast, &slow, sizeof fast), 0) << t;
        ASSERT_EQ(stop, line.data() + t.size()) << line;
        ASSERT_EQ(std::memcmp(&in_line, &slow, sizeof fast), 0) << line;
        // A text said to be the shortest is, byte for byte, what the row
        // would write in its place.
        char text[48];
        if (shortest) {
            ASSERT_EQ(t, std::string(text, prompt_impl::put_shortest(text, fast)));
        }
        echoed += shortest;
    }
    EXPECT_GT(taken, 100000);
    EXPECT_GT(echoed, 10000);
    EXPECT_GT(cells, 20000);
    for (auto [t, want] : {std::pair{"131", true}, {"38.5", true}, {"-38.5", true}, {"0", true}, {"-0", true},
                           {"0.5", true}, {"0.001", true}, {"1000", true}, {"1200000", true},
                           {"123456789012345", true}, {"+1", false}, {"1.50", false}, {"00.5", false}, {".5", false},
                           {"5.", false}, {"0.0001", false}, {"12000000", false}, {"1e3", false}, {"0.0", false},
                           {"05", false}, {"330.910", false}, {"1234567890123456", false},
                           // 16 and 17 digits are the shortest where no fewer read back the same
                           {"546.3206770192912", true}, {"0.30000000000000004", true}, {"0.30000000000000003", false},
                           {"193.74358547938212", true}, {"193.743585479382120", false}, {"61266735498524900", false},
                           {"1.7976931348623157e308", false}}) {
        double x;
        bool shortest = !want;
        ASSERT_TRUE(plain_decimal(t, &x, &shortest)) << t;
        EXPECT_EQ(shortest, want) << t;
    }
    double v;
    for (const char *t : {"", "-", "+", ".", "-.", "e5", "1e", "1e+", "1.2.3", "0x1p4", "inf", "nan",
                          " 1", "1 ", "1,5", "12345678901234567890", "1e-310", "1e309"})
        EXPECT_FALSE(plain_decimal(t, &v)) << t;
    for (auto [t, want] : {std::pair{"131", 131.0}, {"-38.5", -38.5}, {"1.", 1.0}, {".5", 0.5}, {"+1.5e3", 1500.0},
                           {"-0", -0.0}, {"1e22", 1e22}, {"1e-22", 1e-22}, {"9007199254740992", 9007199254740992.0},
                           {"9007199254740993", 9007199254740992.0}, {"1e23", 1e23}, {"1e-23", 1e-23},
                           {"-0e999", -0.0}, {"1.7976931348623157e308", 1.7976931348623157e308}}) {
        ASSERT_TRUE(plain_decimal(t, &v)) << t;
        EXPECT_EQ(v, want) << t;
        EXPECT_EQ(std::signbit(v), std::signbit(want)) << t;
    }
}

// phi in the table to its last bits: within one unit in the last place of
// the lean computed in long double, where the report's acos, kept for its
// four decimals, is up to 7.5e-15 off.
TEST(Csv, PhiToTheLastBits) {
    std::mt19937_64 rng(31);
    std::uniform_real_distribution<double> u(0, 1);
    for (int i = 0; i < 20000; ++i) {
        double r = std::ldexp(0.5 + u(rng), static_cast<int>(rng() % 40) - 20), L = r * (1.0001 + 10 * u(rng));
        csv_result got = csv_compute({L, r, r, 2 * r}, nullptr, 0, false, {});
        long double want = std::atan2(static_cast<long double>(r), static_cast<long double>(L)) * 180 /
                           3.141592653589793238462643383279502884L;
        double w = static_cast<double>(want);
        ASSERT_LE(std::fabs(got.phi - w), std::nextafter(w, INFINITY) - w) << L << " " << r;
    }
    io::run_result one = io::run(exe, "199.36,30.52,85,81\n", {"--csv"});
    EXPECT_NE(one.out.find("199.36,30.52,85,81,8.703828466523182,"), std::string::npos) << one.out;
}

TEST(Csv, RowsQuoteTheirNotesWhenTheyMust) {
    csv_result r{};
    std::snprintf(r.note, sizeof r.note, "%s", "a, \"quoted\" note");
    char row[csv_row_most];
    EXPECT_EQ(std::string(row, csv_row(r, {false, false, false}, row)), ",,,,,,,,,\"a, \"\"quoted\"\" note\"\r\n");
    csv_result fine = csv_compute({2.4, 0.6, 1.5, 1});
    EXPECT_EQ(std::string(row, csv_row(fine, {false, false, false}, row)),
              "2.4,0.6,1.5,1,14.036243467926479,0.2488746876271655,63.81203796383776,12.96394018152212,"
              "0.23967254318819137,\r\n");
}

TEST(Csv, TheFixture) {
    io::run_result got = io::run(exe, fixture("engines.csv"), {"--csv"});
    EXPECT_EQ(lf(got.out), lf(fixture("engines.out.csv")));
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(got.status, 1) << "rows have notes";
}

// 3,000 engines of every kind the search meets (the fast path, a bottom
// below the crank pin's reach, a partial crossing, rods of 1.2 to 5.2
// cranks, scales from 1e-3 to 1e4, outlines of either part or none), at
// 6 and at 17 digits: every bit of every row as it was written.
TEST(Csv, ThreeThousandEnginesToTheLastBit) {
    // The last bits follow the C library's hypot, sine and cosine, which
    // another platform's differ from glibc's in a fifth of these rows.
    if (std::getenv("CLEARANCE_RUNNER")) GTEST_SKIP() << "the last bits are glibc's libm's";
    io::run_result got = io::run(exe, fixture("many-engines.csv"), {"--csv"});
    // Some of them swing the crank pin through the wall above the bottom,
    // and say that their least is understated.
    EXPECT_EQ(got.status, 3);
    std::string want = lf(fixture("many-engines.out.csv")), out = lf(got.out);
    ASSERT_EQ(out.size(), want.size());
    for (size_t at = 0, line = 1; at < want.size(); ++line) {
        size_t end = want.find('\n', at);
        ASSERT_EQ(out.substr(at, end - at), want.substr(at, end - at)) << "line " << line;
        at = end + 1;
    }
}

// An engine whose row shows what the 63,000 others here do not: the fast
// path's sine and cosine turned with 1/3628799 for 1/10! land Newton an
// ulp away, and the slope's noise there moves the least's angle by two
// units in the last place.
TEST(Csv, TheFastPathsTurningToItsLastTerm) {
    if (std::getenv("CLEARANCE_RUNNER")) GTEST_SKIP() << "the last bits are glibc's libm's";
    io::run_result got = io::run(exe, "0.01938316127495068,0.007182196379930544,0.009148962033384698,0.00010677001270173618\n", {"--csv"});
    EXPECT_NE(lf(got.out).find(",20.331578554470724,-0.003953307510499069,59.91283646536129,18.700002861863343,-0.0040569746871533,\n"),
              std::string::npos)
        << got.out;
}

// Texts that read as numbers but are not their own shortest come back in
// the shortest form; a last line without a line end, after a longer one,
// reads no byte of the longer one left past it.
TEST(Csv, NumberTextsAsTheRowWritesThem) {
    io::run_result texts = io::run(exe, ".5,5.,05,330.910\n", {"--csv"});
    EXPECT_EQ(lf(texts.out).substr(std::strlen(csv_header) + 1, 17), "0.5,5,5,330.91,84") << texts.out;
    io::run_result last = io::run(exe, "131,38.555,85,81\n1,1,1,1e1", {"--csv"});
    EXPECT_NE(lf(last.out).find("\n1,1,1,10,45,"), std::string::npos) << last.out;
}

// Rows each of which stands for a rule of the table: a big end whose disc
// does not reach past the crank pin's circle, a diameter of 0 with an
// offset, a first line naming offset columns the options' header lacks,
// a bad field's text with its blank, a bottom at exactly L + r, cells
// written each as its own number, and a beam's notch at a scale of 1e-84.
TEST(Csv, EachRuleOfTheTable) {
    const std::string solid = "length,radius,height,diameter,rod_width,big_end,thickness,beam_thickness,rod_offset,margin,"
                              "pin_offset,crank_offset\n";
    struct row {
        std::string input;
        std::vector<std::string> args;
        std::string want;
    } rows[] = {
        {solid + "1.7958617790531373,0.9405342120251073,0.7829171967582997,3.5032853983361356,0.14880392945312618,0.0,"
                 "2.6952311109139595,0.0,0.0,0.15490511122671594,0.0,0.0\n",
         {}, ",0.2752761169015403,44.52150673703818,big end,0.2752761169015403,315.4784932629618,big end,"},
        {"length,radius,height,diameter,pin_offset\n131,38.5,85,0,1\n", {},
         "131,38.5,85,0,1,0,16.37769991686234,-14.532714815358537,,,,,,,\"no least clearance over a turn: the cylinder "
         "diameter must be above 0, not 0\""},
        {"length,radius,height,diameter,pin_offset\n1,0.3,0.5,0.5,0.1\n", {"--rod-width", "1"},
         "\"line 1 names an offset, whose columns the header lacks: give --pin-offset 0 as well\""},
        {"length,radius,height,diameter,pin_offset\n1,0.3,0.5,0.5,0.1\n", {"--thickness", "1"},
         "\"line 1 names an offset, whose columns the header lacks: give --pin-offset 0 as well\""},
        {"length,radius,height,diameter,pin_offset\n1,0.3,0.5,0.5,0.1\n", {"--margin", "0.1"},
         "\"line 1 names an offset, whose columns the header lacks: give --pin-offset 0 as well\""},
        {"131,38.5,85,abc def\n", {}, ",line 1: field 4 'abc def' is not a finite number"},
        {"2,1,3,1\n", {},
         "2,1,3,1,26.565051177077986,0.7888543819998317,,,,no least clearance over a turn: the bottom height (3) must be "
         "below the rod length plus the crank radius (3)"},
        {solid + "73.91022389743569,47.35453175726234,-14.111263641970275,161.91316832725508,0.00272074708160144,0.0,"
                 "153.0923526103677,0.0,2.0105328734372763,0.0,18.01703419016472,0.9357371997587608\n",
         {}, ",big end,34.772562929874766,107.33702771354245,0,107.33702771354245,0,0,0,0,36.64218825389933,"
             "252.66297228645755,0,252.66297228645755,0,0,0,0,"},
        {"length,radius,height,diameter,pin_offset,crank_offset,rod_width,big_end,thickness,margin\n9.640717421574301e-84,"
         "8.345710089541328e-84,1.2354348073987634e-84,5.0000280817947227e-85,0.0,0.0,2.396661581963665e-85,"
         "8.017251265083257e-85,1.409370379583815e-85,0.0\n",
         {}, ",8.135045951227576e-84,1.5766046544119015e-83,"},
    };
    // Another platform's libm rounds some sines in the last bit, which the
    // rows of 17 digits hold: there, only the notes'.
    bool glibc = !std::getenv("CLEARANCE_RUNNER");
    for (const row &r : rows) {
        // A number of a dozen digits or more is one of every bit.
        size_t run = 0, longest = 0;
        for (char ch : r.want) run = ch >= '0' && ch <= '9' ? run + 1 : 0, longest = std::max(longest, run);
        bool bits = longest >= 12;
        if (bits && !glibc) continue;
        std::vector<std::string> args{"--csv"};
        args.insert(args.end(), r.args.begin(), r.args.end());
        std::string out = lf(io::run(exe, r.input, args).out);
        EXPECT_NE(out.find(r.want), std::string::npos) << r.input << "\nwants " << r.want << "\n" << out;
    }
    // The beam's notch at 1e-84 on the second side too.
    std::string tiny = lf(io::run(exe, rows[8].input, {"--csv"}).out);
    if (glibc) {
        EXPECT_NE(tiny.find(rows[8].want), tiny.rfind(rows[8].want)) << tiny;
    }
}

// Tables as spreadsheets write them: the stroke for the radius (twice
// it) and the bore for the diameter give the rows the radius and the
// diameter would; a header without one of the four dimensions is refused
// whole, with status 2, and no row is read by its place.
TEST(Csv, TablesAsSpreadsheetsWriteThem) {
    std::string by_radius = io::run(exe, "length,radius,height,diameter\n144.8,44.2,74,102.4\n131,38.5,85,81\n", {"--csv"}).out;
    EXPECT_EQ(io::run(exe, "length,stroke,height,diameter\r\n144.8,88.4,74,102.4\r\n131,77,85,81\r\n", {"--csv"}).out, by_radius);
    EXPECT_EQ(io::run(exe, "Length,Radius,Height,Bore\n144.8,44.2,74,102.4\n131,38.5,85,81\n", {"--csv"}).out, by_radius);
    EXPECT_EQ(io::run(exe, "length,stroke,height,bore,rod_width\n144.8,88.4,74,102.4,20\n", {"--csv"}).out,
              io::run(exe, "length,radius,height,diameter,rod_width\n144.8,44.2,74,102.4,20\n", {"--csv"}).out);
    struct row {
        const char *input, *err;
    } rows[] = {
        {"length,strok,height,diameter\n144.8,88.4,74,102.4\n",
         "clearance: line 1 is a header without radius or stroke, which every row needs: 'length,strok,height,diameter'\n"},
        {"name,length,radius,height,diameter\nA,144.8,44.2,74,102.4\n",
         "clearance: line 1 is a header whose first four columns are not length, radius or stroke, height, diameter or bore, in "
         "order: 'name,length,radius,heigh'\n"},
        {"speed,x,y\n1,2,3\n",
         "clearance: line 1 is a header without length, radius or stroke, height, diameter or bore, which every row needs: "
         "'speed,x,y'\n"},
    };
    for (const row &r : rows) {
        io::run_result got = io::run(exe, r.input, {"--csv"});
        EXPECT_EQ(got.err, r.err) << r.input;
        EXPECT_EQ(got.status, 2) << r.input;
        EXPECT_EQ(std::count(got.out.begin(), got.out.end(), '\n'), 1) << got.out;  // the header alone
    }
    // A tab between the fields, a spreadsheet's text export, reads as a
    // comma; RFC 4180's quotes keep a field's commas, and a decimal comma
    // so kept is named with the mend; semicolons, with or without a header,
    // are named as the export they are.
    EXPECT_EQ(io::run(exe, "length\tradius\theight\tdiameter\n144.8\t44.2\t74\t102.4\n131\t38.5\t85\t81\n", {"--csv"}).out,
              by_radius);
    EXPECT_EQ(io::run(exe, "length,radius,height,diameter\n\"144.8\",\"44.2\",74,\"102.4\"\n131,38.5,\"85\",81\n", {"--csv"}).out,
              by_radius);
    io::run_result commas = io::run(exe, "length,radius,height,diameter\n\"144,8\",\"44,2\",\"74\",\"102,4\"\n", {"--csv"});
    EXPECT_NE(commas.out.find("\"line 2: length '144,8' is not a finite number; export the table with a point for the decimal "
                              "mark\""),
              std::string::npos)
        << commas.out;
    for (const char *semis : {"length;radius;height;diameter\n144,8;44,2;74;102,4\n", "144,8;44,2;74;102,4\n"}) {
        io::run_result got = io::run(exe, semis, {"--csv"});
        EXPECT_EQ(got.err, "clearance: the table uses ';' and decimal commas: export it with commas and points\n") << semis;
        EXPECT_EQ(got.status, 1) << semis;
    }
    // UTF-16 with its byte-order mark, a spreadsheet's "Unicode text",
    // either way round; without one, named.
    auto utf16 = [](std::string_view text, bool big, bool mark) {
        std::string out = mark ? (big ? std::string("\xfe\xff") : std::string("\xff\xfe")) : std::string();
        for (char ch : text) out += big ? std::string{'\0', ch} : std::string{ch, '\0'};
        return out;
    };
    std::string table = "length,radius,height,diameter\r\n144.8,44.2,74,102.4\r\n131,38.5,85,81\r\n";
    if (!std::getenv("CLEARANCE_RUNNER")) {  // the runner's pipes are text
        EXPECT_EQ(io::run(exe, utf16(table, false, true), {"--csv"}).out, by_radius);
        EXPECT_EQ(io::run(exe, utf16(table, true, true), {"--csv"}).out, by_radius);
        io::run_result bare = io::run(exe, utf16(table, true, false), {"--csv"});
        EXPECT_EQ(bare.err, "clearance: line 1 holds NUL bytes, as UTF-16 without its byte-order mark does: save the table as "
                            "CSV in UTF-8\n");
        EXPECT_EQ(bare.status, 2);
    }
    // A misspelt column, which would give the plane's answer silently, is
    // named with what it may mean, on the terminal too.
    io::run_result misspelt = io::run(exe, "length,radius,height,diameter,margn\n131,38.5,85,81,1\n", {"--csv"});
    EXPECT_EQ(misspelt.err, "clearance: line 1: column 5 'margn' is none that the program reads; it may mean margin\n");
    EXPECT_EQ(misspelt.status, 1);
    // A first line of numbers with a slip in one is an engine, whose row
    // says what is wrong.
    io::run_result slip = io::run(exe, "150mm,45,60,90\n131,38.5,85,81\n", {"--csv"});
    EXPECT_EQ(slip.status, 1);
    EXPECT_NE(slip.out.find("line 1: field 1 '150mm' is not a finite number"), std::string::npos) << slip.out;
}

// A generated set through --csv: its lines, the header's included, and
// FNV-1a over every byte of them. A change that moves them on purpose
// prints the new hash to put in.
void rows_hash_is(const std::string &input, long lines, uint64_t want) {
    std::string out = lf(io::run(exe, input, {"--csv"}).out);
    uint64_t hash = 0xcbf29ce484222325;
    for (unsigned char ch : out) hash = (hash ^ ch) * 0x100000001b3;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), lines);
    EXPECT_EQ(hash, want) << "the rows' hash is now 0x" << std::hex << hash;
}

// 60,000 more, generated here, held by a hash of every byte of their
// rows: a last bit that moves in any of them shows, where a golden file of
// them would be 12 MB.
TEST(Csv, SixtyThousandEnginesToTheLastBit) {
    if (std::getenv("CLEARANCE_RUNNER")) GTEST_SKIP() << "the last bits are glibc's libm's";
    std::mt19937_64 rng(60000);
    auto u = [&] { return static_cast<double>(rng() >> 11) * 0x1p-53; };
    std::string input;
    char line[160];
    for (int i = 0; i < 60000; ++i) {
        double scale = std::pow(10.0, -3 + 7 * u()), r = scale * (0.2 + u()), L = r * (1.0001 + 4 * u());
        double D = 2 * r * (0.3 + 1.5 * u()), H;
        switch (i % 4) {
        case 0: H = r * (1.05 + (L / r - 2.05) * u()); break;
        case 1: H = r * (-0.9 + 1.95 * u()); break;
        case 2: H = (L + r) * u(); break;
        default: H = r * (0.9 + 0.3 * u()); break;
        }
        double W = i % 3 ? r * 0.6 * u() : 0, B = i % 5 ? r * 1.2 * u() : 0;
        std::snprintf(line, sizeof line, "%.17g,%.17g,%.17g,%.17g,%.17g,%.17g\n", L, r, H, D, W, B);
        input += line;
    }
    rows_hash_is(input, 60001, 0x0cb6026cb851faa4u);
}

// The rod as a solid and the offset engines the same way: 4,000 solids,
// with margins, beams thinner than their big ends and mid-planes off the
// axis, and 1,000 offset engines, half of them solids, held by a hash of
// every byte of their rows. The models above hold their answers to 1e-9;
// this holds the searches' last bits, which a slip in a Newton step, a
// series or a tie moves without moving them that far.
TEST(Csv, SolidAndOffsetEnginesToTheLastBit) {
    if (std::getenv("CLEARANCE_RUNNER")) GTEST_SKIP() << "the last bits are glibc's libm's";
    std::mt19937_64 rng(29);
    auto u = [&] { return static_cast<double>(rng() >> 11) * 0x1p-53; };
    std::string input = "length,radius,height,diameter,rod_width,big_end,thickness,beam_thickness,rod_offset,margin,pin_offset,crank_offset\n";
    char line[400];
    for (int i = 0; i < 5000; ++i) {
        double scale = std::pow(10.0, -2 + 5 * u()), r = scale * (0.2 + u()), L = r * (2.1 + 2.4 * u());
        double D = 2 * r * (0.7 + 0.7 * u()), H = i % 3 ? r * (1.02 + (0.8 * L / r - 1.02) * u()) : r * (0.3 + 0.8 * u());
        double room = std::hypot(D / 2, H) - r, W = r * (0.15 + 0.45 * u()), B = std::max(room * (0.4 + 0.6 * u()), 0.0);
        double T = D * (0.05 + 0.5 * u()), Tb = i % 2 ? T : T * (0.4 + 0.6 * u());
        double c = i % 4 == 1 ? (2 * u() - 1) * (D / 2 - T / 2) * 0.6 : 0, M = i % 5 ? r * 0.05 * u() : 0;
        bool off = i >= 4000, solid = !off || i % 2;
        double p = off ? r * 0.06 * (u() - 0.5) : 0, k = off ? r * 0.4 * (u() - 0.5) : 0;
        if (!solid) T = Tb = c = M = 0;
        std::snprintf(line, sizeof line, "%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g\n", L, r, H, D, W, B, T, Tb, c,
                      M, p, k);
        input += line;
    }
    rows_hash_is(input, 5001, 0x3fba7a69d1a17ce0u);
}

TEST(Csv, StatusAndEdges) {
    const std::string header = std::string(csv_header) + "\r\n", rod_header = std::string(csv_rod_header) + "\r\n";
    const std::string car = "16.37769991686234,24.323948759008243,61.344747181789074,14.945336410231162,23.648193363532755";
    struct row {
        const char *what;
        std::string input, out;
        int status;
    } rows[] = {
        {"no input", "", header, 0},
        {"the names alone", "length,radius,height,diameter\n", header, 0},
        {"comments and blanks", "# x\n\n  \n#,,,\n", header, 0},
        {"one engine, no line end", "2.4,0.6,1.5,1",
         header + "2.4,0.6,1.5,1,14.036243467926479,0.2488746876271655,63.81203796383776,12.96394018152212,"
                  "0.23967254318819137,\r\n",
         0},
        {"a line of 100,000 characters, then an engine", std::string(100000, '1') + "\n1,2,3\n",
         header + ",,,,,,,,,line 1 is longer than 65536 bytes\r\n,,,,,,,,,line 2 holds 3 fields; the four dimensions are expected\r\n", 1},
        {"NUL bytes", std::string("1,2\0,3,4\n", 9), header + ",,,,,,,,,line 1: field 2 '2\\x00' is not a finite number\r\n", 1},
        // What spreadsheets write: a byte-order mark, names in their own
        // case with blanks, comments indented.
        {"a byte-order mark and names in any case", "\xEF\xBB\xBFLength, Radius ,HEIGHT,Diameter\r\n  # mm\r\n",
         header, 0},
        {"six fields a line", "length,radius,height,diameter,rod_width,big_end\n131,38.5,85,81,22,33\n131,38.5,85,81\n",
         rod_header + "131,38.5,85,81," + car + ",12.648193363532755,61.344747181789074,beam,\r\n131,38.5,85,81," + car +
             ",,,,\r\n",
         0},
        {"six fields on the first line", "131,38.5,85,81,22,46\n1,2,3,4,5\n",
         rod_header + "131,38.5,85,81," + car + ",9.655456559882921,25.476426289843662,big end,\r\n" +
             ",,,,,,,,,,,,line 2 holds 5 fields; 4 or 6 fields are expected\r\n",
         1},
        {"six fields after a first line of four", "131,38.5,85,81\n131,38.5,85,81,22,33\n",
         header + "131,38.5,85,81," + car + ",\r\n,,,,,,,,,line 2 holds 6 fields; the four dimensions are expected\r\n", 1},
        {"an outline below 0", "131,38.5,85,81,-1,33\n",
         rod_header + "131,38.5,85,81," + car + ",,,,no least clearance of the rod's outline: the rod width must be 0 or more\r\n",
         1},
        // 64 KiB before the line end, whichever line end.
        {"the longest line, LF", std::string(csv_line_most - 14, ' ') + "131,38.5,85,81\n", header + "131,38.5,85,81," + car + ",\r\n", 0},
        {"the longest line, CR LF", std::string(csv_line_most - 14, ' ') + "131,38.5,85,81\r\n",
         header + "131,38.5,85,81," + car + ",\r\n", 0},
        {"one past it, LF", std::string(csv_line_most - 13, ' ') + "131,38.5,85,81\n",
         header + ",,,,,,,,,line 1 is longer than 65536 bytes\r\n", 1},
        {"one past it, CR LF", std::string(csv_line_most - 13, ' ') + "131,38.5,85,81\r\n",
         header + ",,,,,,,,,line 1 is longer than 65536 bytes\r\n", 1},
        // A field of 511 characters is a number; one of 512 is not.
        {"a field of 511", "131,38.5,85," + std::string(509, '0') + "81\n", header + "131,38.5,85,81," + car + ",\r\n", 0},
        {"a field of 512", "131,38.5,85," + std::string(510, '0') + "81\n",
         header + ",,,,,,,,,line 1: field 4 is 512 characters long; a number has 511 at most\r\n", 1},
        {"a report near the double range", "1e300,1.23456789e+300,1,1\n",
         header + "1e+300,1.23456789e+300,1,1,50.99252719286586,-1.23456789e+300,,,,no least clearance over a turn: "
                  "the rod length (1e+300) must exceed the crank radius (1.23457e+300)\r\n",
         1},
    };
    for (const row &r : rows) {
        io::run_result got = io::run(exe, r.input, {"--csv"});
        EXPECT_EQ(lf(got.out), lf(r.out)) << r.what;
        EXPECT_EQ(got.status, r.status) << r.what;
    }
    int full = open("/dev/full", O_WRONLY);
    io::run_result lost = io::run(exe, "2.4,0.6,1.5,1\n", full, {"--csv"});
    close(full);
    EXPECT_EQ(lost.status, 1);
    EXPECT_EQ(lost.err, "clearance: cannot write to standard output: No space left on device\n");
    // The outline given for every row puts its columns in the header at once.
    io::run_result given = io::run(exe, "131,38.5,85,81\n", {"--csv", "--rod-width=22", "--big-end", "33"});
    EXPECT_EQ(lf(given.out), lf(rod_header + "131,38.5,85,81," + car + ",12.648193363532755,61.344747181789074,beam,\r\n"));
    EXPECT_EQ(given.status, 0);
    EXPECT_EQ(lf(io::run(exe, "", {"--csv", "--big-end", "0"}).out), lf(rod_header));
    // The names may still come first, four or six of them.
    for (const char *names : {"length,radius,height,diameter\n", "Length,Radius,Height,Diameter,Rod_Width,Big_End\n"}) {
        io::run_result named = io::run(exe, std::string(names) + "131,38.5,85,81\n", {"--csv", "--rod-width=22", "--big-end", "33"});
        EXPECT_EQ(lf(named.out), lf(given.out)) << names;
        EXPECT_EQ(named.status, 0) << names;
    }
}

// A read that fails is no end of input: no row for the line it cut, a
// line that says why, and status 1.
TEST(Csv, AReadErrorIsNoEndOfInput) {
    int dir = open("/", O_RDONLY);
    int out = io::temp_with("");
    io::run_result d = io::run_fds(exe, dir, out, {"--csv"});
    EXPECT_EQ(lf(io::slurp(out)), lf(std::string(csv_header) + "\r\n"));
    // Windows names the cause in its own words.
    if (std::getenv("CLEARANCE_RUNNER")) EXPECT_EQ(d.err.rfind("clearance: cannot read standard input: ", 0), 0u) << d.err;
    else EXPECT_EQ(d.err, "clearance: cannot read standard input: Is a directory\n");
    EXPECT_EQ(d.status, 1);
    close(dir);
    close(out);
#ifdef READ_FAILS_SO
    if (std::getenv("CLEARANCE_RUNNER")) GTEST_SKIP() << "the preloaded read would be the runner's";
    // In the middle of the second line, 150,45,60,9|0.
    setenv("READ_FAILS_AFTER", "26", 1);
    setenv("LD_PRELOAD", READ_FAILS_SO, 1);
    io::run_result cut = io::run(exe, "131,38.5,85,81\n150,45,60,90\n", {"--csv"});
    unsetenv("LD_PRELOAD");
    unsetenv("READ_FAILS_AFTER");
    EXPECT_EQ(lf(cut.out), lf(std::string(csv_header) + "\r\n131,38.5,85,81,16.37769991686234,24.323948759008243,"
                                                         "61.344747181789074,14.945336410231162,23.648193363532755,\r\n"));
    EXPECT_EQ(cut.err, "clearance: cannot read standard input: Input/output error\n");
    EXPECT_EQ(cut.status, 1);
#endif
}

TEST(Csv, EachRowIsWrittenAsItsLineIsRead) {
    // The first line decides the header's columns, so the header comes
    // with its row; with the outline given, before any line.
    io::talked t = io::talk([] { return io::exec_under(exe, {"--csv"}), 127; },
                            {{"", "131,38.5,85,81\n"},
                             {"least_clearance,note\r\n131,38.5,85,81,16.37769991686234,24.323948759008243,61.344747181789074,"
                              "14.945336410231162,23.648193363532755,\r\n",
                              "150,45,60,90\n"},
                             {"15.14750239929688,\r\n", "0,1,1,1\n"},
                             {"must not be 0\r\n", ""}});
    EXPECT_EQ(t.missing, "") << "never arrived before the next line was written";
    EXPECT_EQ(t.status, 1);
    io::talked rod = io::talk([] { return io::exec_under(exe, {"--csv", "--big-end", "33"}), 127; },
                              {{"rod_part,note\r\n", "131,38.5,85,81\n"}, {",big end,\r\n", ""}});
    EXPECT_EQ(rod.missing, "") << "never arrived before the next line was written";
    EXPECT_EQ(rod.status, 0);
}

TEST(Csv, MemoryDoesNotGrowWithTheInput) {
    if (std::getenv("CLEARANCE_RUNNER")) GTEST_SKIP() << "the runner's memory is not the program's";
    // 64 MiB of comments around two engines, written a line at a time so
    // that the test itself stays small; a reader that held its input
    // would need all of it.
    int in = io::temp_with("131,38.5,85,81\n");
    std::string comment = "#" + std::string(1022, 'x') + "\n";
    lseek(in, 0, SEEK_END);
    for (int i = 0; i < 64 * 1024; ++i)
        if (write(in, comment.data(), comment.size()) != static_cast<ssize_t>(comment.size())) std::abort();
    if (write(in, "150,45,60,90\n", 13) != 13) std::abort();
    lseek(in, 0, SEEK_SET);
    int out = io::temp_with("");
    pid_t pid = io::spawn([] { return io::exec_under(exe, {"--csv"}), 127; }, in, out);
    int st = 0;
    rusage u{};
    wait4(pid, &st, 0, &u);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    std::string rows = lf(io::slurp(out));
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 3) << "the header and two rows";
    EXPECT_LT(u.ru_maxrss, 32 * 1024) << "KiB at most, for 64 MiB of input";
    close(in);
    close(out);
}

// The number that a single run prints for v: four decimals for the
// report's, the section's own rule for the least.
std::string four(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
}
std::string sectioned(double v) {
    char buf[400];
    return std::string(buf, value_text(v, buf, sizeof buf));
}

std::string after(const std::string &text, const std::string &label, size_t from = 0) {
    size_t at = text.find(label + " = ", from);
    if (at == std::string::npos) return "(missing " + label + ")";
    at += label.size() + 3;
    return text.substr(at, text.find_first_of(" \n", at) - at);
}

TEST(Csv, RowsAgreeWithSingleRuns) {
    int parts[2] = {};
    std::mt19937_64 rng(15);
    std::uniform_real_distribution<double> u(0, 1);
    std::string input;
    std::vector<std::vector<std::string>> args;
    for (int i = 0; i < 1000; ++i) {
        // Strokes of 40 to 400 mm, rods of 2.8 to 4.5 crank radii, bores of
        // 0.8 to 1.3 strokes, the bottom anywhere the rod crosses.
        double r = 20 + 180 * u(rng), L = r * (2.8 + 1.7 * u(rng)), D = 2 * r * (0.8 + 0.5 * u(rng));
        double H = -r + (L + 2 * r) * u(rng);
        // Every engine with a rod's outline: every other one its own, a
        // beam of 0.2 to 0.6 crank radii and a big end of 0.6 to 1.3, the
        // rest the one given for every row.
        bool own = i % 2 == 0;
        double W = own ? r * (0.2 + 0.4 * u(rng)) : 20, R = own ? r * (0.6 + 0.7 * u(rng)) : 45;
        const double dims[] = {L, r, H, D, W, R};
        char v[6][32];
        for (int j = 0; j < 6; ++j) std::snprintf(v[j], sizeof v[j], "%.17g", dims[j]);
        int fields = own ? 6 : 4;
        for (int j = 0; j < fields; ++j) input += std::string(j ? "," : "") + v[j];
        input += "\n";
        args.push_back({"--length", v[0], "--radius", v[1], "--height", v[2], "--diameter", v[3], "--turn"});
        args.back().insert(args.back().end(), {"--rod-width", v[4], "--big-end", v[5]});
    }
    io::run_result table = io::run(exe, input, {"--csv", "--rod-width", "20", "--big-end=45"});
    // A crank pin whose circle passes the edge goes into the wall above
    // the bottom: the row says its least is understated, and the table's
    // status is 3.
    ASSERT_TRUE(table.status == 0 || table.status == 3) << table.err;
    std::vector<std::string> rows;
    std::string out = lf(table.out);
    for (size_t at = out.find('\n') + 1, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
        rows.push_back(out.substr(at, end - at));
    ASSERT_EQ(rows.size(), 1000u);
    // Under a runner each single run starts an emulator: every other row.
    size_t step = std::getenv("CLEARANCE_RUNNER") ? 2 : 1;
    int understated = 0;
    for (size_t i = 0; i < rows.size(); i += step) {
        size_t note = rows[i].find(",\"understated: ");
        bool under = note != std::string::npos;
        understated += under;
        if (under) rows[i].erase(note + 1);
        std::vector<double> f;
        for (size_t at = 0, end; at <= rows[i].size(); at = end + 1) {
            end = std::min(rows[i].find(',', at), rows[i].size());
            f.push_back(at < end ? std::strtod(rows[i].substr(at, end - at).c_str(), nullptr) : NAN);
        }
        ASSERT_EQ(f.size(), 13u) << rows[i];
        io::run_result one = io::run(exe, "", args[i]);
        ASSERT_EQ(one.status, under ? 3 : 0) << one.err;
        size_t section = one.out.find("Over a whole turn");
        EXPECT_EQ(four(f[4]), after(one.out, "Phi")) << rows[i];
        EXPECT_EQ(four(f[5]), after(one.out, "Clearance, con rod centerline to cylinder bottom")) << rows[i];
        EXPECT_EQ(sectioned(f[6]), after(one.out, "Crank angle from top dead center", section)) << rows[i];
        EXPECT_EQ(sectioned(f[7]), after(one.out, "Phi", section)) << rows[i];
        EXPECT_EQ(sectioned(f[8]), after(one.out, "Clearance, con rod centerline to cylinder bottom", section))
            << rows[i];
        size_t outline = one.out.find("The rod's outline");
        ASSERT_NE(outline, std::string::npos) << one.out;
        std::string part = rows[i].substr(rows[i].rfind(',', rows[i].size() - 2) + 1);
        part.pop_back();
        ASSERT_TRUE(part == "beam" || part == "big end") << rows[i];
        ++parts[part == "beam"];
        EXPECT_EQ(sectioned(f[10]), after(one.out, "Crank angle from top dead center", outline)) << rows[i];
        EXPECT_EQ(sectioned(f[9]), after(one.out, "Clearance, con rod " + part + " to cylinder bottom", outline))
            << rows[i];
    }
    EXPECT_GE(parts[0], 100 / static_cast<int>(step)) << "big ends nearest";
    EXPECT_GE(parts[1], 100 / static_cast<int>(step)) << "beams nearest";
    // Bottoms from -r: some cranks turn inside the bore, and say so.
    EXPECT_GE(understated, 10 / static_cast<int>(step));
    EXPECT_EQ(table.status, understated ? 3 : 0);
}

// The header names the rod's columns in any order after the four
// dimensions; a blank cell is the option's value, or 0.
TEST(Csv, ColumnsByName) {
    char h[csv_header_most];
    const std::string solid = std::string(h, csv_header_for({true, true, false}, h)) + "\r\n";
    const std::string sb = "144.8,44.2,74,102.4,16.974737444501983,26.373701018552598,65.20508313142956,16.087747009934347,"
                           "26.01041445636337,";
    io::run_result a = io::run(exe, "length,radius,height,diameter,rod_width,big_end,thickness\n144.8,44.2,74,102.4,20,44,24\n",
                               {"--csv"});
    io::run_result b = io::run(exe, "Length,Radius,Height,Diameter,Thickness,Big_End,Rod_Width\n144.8,44.2,74,102.4,24,44,20\n",
                               {"--csv"});
    io::run_result c = io::run(exe, "length,radius,height,diameter,thickness,rod_width,big_end\n144.8,44.2,74,102.4,,20,44\n",
                               {"--csv", "--thickness", "24"});
    ASSERT_EQ(a.status, 0) << a.out;
    EXPECT_EQ(lf(a.out).substr(0, solid.size() - 1), lf(solid));
    EXPECT_NE(a.out.find(sb + "0.9731932737648422,33.90860760514372,big end,"), std::string::npos) << a.out;
    EXPECT_EQ(b.out, a.out);
    EXPECT_EQ(c.out, a.out);
    // A blank cell with no option is 0: the plane's answer.
    io::run_result plane = io::run(exe, "length,radius,height,diameter,rod_width,big_end,thickness\n144.8,44.2,74,102.4,20,44,\n",
                                   {"--csv"});
    EXPECT_NE(plane.out.find(sb + "1.7857766538690214,34.67904563750229,big end,"), std::string::npos) << plane.out;
    // Quoted names, as some spreadsheets write them.
    io::run_result quoted = io::run(exe, "\"length\",\"radius\",\"height\",\"diameter\"\n131,38.5,85,81\n", {"--csv"});
    EXPECT_EQ(quoted.status, 0);
    EXPECT_EQ(lf(quoted.out).substr(0, std::strlen(csv_header)), csv_header);
    // A name that is none of them, or one given twice, stops the table: a
    // misspelt thickness must not read as none.
    io::run_result typo = io::run(exe, "length,radius,height,diameter,thicknes\n144.8,44.2,74,102.4,24\n", {"--csv"});
    EXPECT_EQ(lf(typo.out), lf(std::string(csv_header) + "\r\n,,,,,,,,,line 1: column 5 'thicknes' is none that the program reads; it may mean "
                                                 "thickness\r\n"));
    EXPECT_EQ(typo.status, 1);
    io::run_result twice = io::run(exe, "length,radius,height,diameter,margin,margin\n1,2,3,4,5,6\n", {"--csv"});
    EXPECT_NE(twice.out.find("line 1: column 6 'margin' is given twice"), std::string::npos) << twice.out;
    // A semicolon export with decimal commas is named in one line.
    io::run_result semi = io::run(exe, "length;radius;height;diameter\n131;38,5;85;81\n", {"--csv"});
    EXPECT_EQ(semi.err, "clearance: the table uses ';' and decimal commas: export it with commas and points\n");
    EXPECT_EQ(semi.status, 1);
    // Blank outline cells, and a trailing comma after the fourth field.
    io::run_result blanks = io::run(exe, "131,38.5,85,81,22,46\n150,45,60,50,,\n150,45,60,50,\n", {"--csv"});
    EXPECT_EQ(blanks.status, 0) << blanks.out;
    EXPECT_NE(lf(blanks.out).find("150,45,60,50,16.69924423399362,-3.8134697354904863,66.9130569508877,16.020022766254044,"
                                  "-4.070612343997336,-4.070612343997336,66.9130569508877,beam,\n"),
              std::string::npos)
        << blanks.out;
    // A refused row names its field and quotes it.
    io::run_result bad = io::run(exe, "length,radius,height,diameter,rod_offset\n144.8,44.2,74,102.4,0.4mm\n", {"--csv"});
    EXPECT_NE(bad.out.find("line 2: rod_offset '0.4mm' is not a finite number"), std::string::npos) << bad.out;
    io::run_result count = io::run(exe, "131,38.5,85,81\n131,38.5,85,81,22,33\n", {"--csv"});
    EXPECT_NE(count.out.find("line 2 holds 6 fields; the four dimensions are expected"), std::string::npos) << count.out;
    // A rod's face past the bore, in its row's note.
    io::run_result face = io::run(exe, "131,38.5,85,81\n", {"--csv", "--thickness", "90"});
    EXPECT_NE(face.out.find("no least clearance of the rod's outline: the big end's face, |rod offset| + thickness/2 = 0 + "
                            "45 = 45, must lie within the bore's radius (40.5)"),
              std::string::npos)
        << face.out;
}

// The number that the solid's section gives after text, up to the next
// blank, comma or line end.
std::string given_after(const std::string &text, const std::string &label, size_t from) {
    size_t at = text.find(label, from);
    if (at == std::string::npos) return "(missing " + label + ")";
    at += label.size();
    return text.substr(at, text.find_first_of(" ,\n", at) - at);
}

// A thousand random solids through --csv, row by row against single runs.
TEST(Csv, SolidRowsAgreeWithSingleRuns) {
    std::mt19937_64 rng(29);
    std::uniform_real_distribution<double> u(0, 1);
    std::string input = "length,radius,height,diameter,rod_width,big_end,thickness,beam_thickness,rod_offset,margin\n";
    std::vector<std::vector<std::string>> args;
    int strikes = 0, notches = 0;
    while (args.size() < 1000) {
        double r = 20 + 180 * u(rng), L = r * (2.8 + 1.7 * u(rng)), D = 2 * r * (0.8 + 0.5 * u(rng));
        double H = r * (1.05 + 1.5 * u(rng)), W = r * (0.35 + 0.2 * u(rng)), B = r * (0.85 + 0.3 * u(rng));
        double T = r * (0.4 + 0.3 * u(rng)), Tb = T * (0.6 + 0.4 * u(rng)), c = (u(rng) - 0.5) * r * 0.2;
        double M = args.size() % 2 ? 0 : r * 0.03 * u(rng);
        const double dims[] = {L, r, H, D, W, B, T, Tb, c, M};
        char v[10][32];
        for (int j = 0; j < 10; ++j) std::snprintf(v[j], sizeof v[j], "%.17g", dims[j]);
        for (int j = 0; j < 10; ++j) input += std::string(j ? "," : "") + v[j];
        input += "\n";
        args.push_back({"--length", v[0], "--radius", v[1], "--height", v[2], "--diameter", v[3], "--rod-width", v[4],
                        "--big-end", v[5], "--thickness", v[6], "--beam-thickness", v[7], "--rod-offset", v[8],
                        "--margin", v[9]});
    }
    io::run_result table = io::run(exe, input, {"--csv"});
    ASSERT_EQ(table.status, 0) << table.err;
    std::string out = lf(table.out);
    std::vector<std::string> rows;
    for (size_t at = out.find('\n') + 1, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
        rows.push_back(out.substr(at, end - at));
    ASSERT_EQ(rows.size(), 1000u);
    // Under a runner each single run starts an emulator: every fifth row.
    size_t step = std::getenv("CLEARANCE_RUNNER") ? 5 : 1;
    for (size_t i = 0; i < rows.size(); i += step) {
        std::vector<std::string> f;
        for (size_t at = 0, end; at <= rows[i].size(); at = end + 1) {
            end = std::min(rows[i].find(',', at), rows[i].size());
            f.push_back(rows[i].substr(at, end - at));
        }
        ASSERT_EQ(f.size(), 21u) << rows[i];
        io::run_result one = io::run(exe, "", args[i]);
        ASSERT_EQ(one.status, 0) << one.err;
        size_t solid = one.out.find("The rod as a solid");
        ASSERT_NE(solid, std::string::npos) << one.out;
        auto num = [](const std::string &t) { return sectioned(std::strtod(t.c_str(), nullptr)); };
        size_t beam = one.out.find("Beam: ", solid), big = one.out.find("Big end: ", solid);
        EXPECT_EQ(num(f[13]), given_after(one.out, "crank angle from top dead center = ", beam)) << rows[i];
        EXPECT_EQ(num(f[12]), given_after(one.out, "Clearance, con rod beam to cylinder bottom = ", beam)) << rows[i];
        EXPECT_EQ(num(f[15]), given_after(one.out, "crank angle from top dead center = ", big)) << rows[i];
        EXPECT_EQ(num(f[14]), given_after(one.out, "Clearance, con rod big end to cylinder bottom = ", big)) << rows[i];
        strikes += std::strtod(f[14].c_str(), nullptr) < 0;
        for (int p = 0; p < 2; ++p) {
            size_t at = one.out.find(p ? "Notch for the big end" : "Notch for the beam", solid);
            double depth = std::strtod(f[16 + 2 * p].c_str(), nullptr), height = std::strtod(f[17 + 2 * p].c_str(), nullptr);
            if (at == std::string::npos) {
                EXPECT_EQ(depth, 0) << rows[i];
                continue;
            }
            ++notches;
            EXPECT_EQ(num(f[16 + 2 * p]), given_after(one.out, ":\n  ", at)) << rows[i];
            EXPECT_EQ(num(f[17 + 2 * p]), given_after(one.out, "deep into the bottom face, ", at)) << rows[i];
            EXPECT_GT(height, 0) << rows[i];
        }
    }
    EXPECT_GE(strikes * static_cast<int>(step), 100) << "big ends that strike";
    EXPECT_GE(notches * static_cast<int>(step), 200);
}

// Random offset engines through --csv, both sides of each row against single
// runs: the centreline's least and the solid's parts.
TEST(Csv, OffsetRowsAgreeWithSingleRuns) {
    std::mt19937_64 rng(30);
    std::uniform_real_distribution<double> u(0, 1);
    std::string input = "length,radius,height,diameter,rod_width,big_end,thickness,pin_offset,crank_offset\n";
    std::vector<std::vector<std::string>> args;
    while (args.size() < 300) {
        double r = 20 + 180 * u(rng), L = r * (2.8 + 1.7 * u(rng)), D = 2 * r * (0.8 + 0.5 * u(rng));
        double H = r * (1.05 + 1.5 * u(rng)), W = r * (0.35 + 0.2 * u(rng)), B = r * (0.85 + 0.3 * u(rng));
        double T = r * (0.4 + 0.3 * u(rng)), p = (u(rng) - 0.5) * r * 0.06, k = (u(rng) - 0.5) * r * 0.4;
        const double dims[] = {L, r, H, D, W, B, T, p, k};
        char v[9][32];
        for (int j = 0; j < 9; ++j) std::snprintf(v[j], sizeof v[j], "%.17g", dims[j]);
        for (int j = 0; j < 9; ++j) input += std::string(j ? "," : "") + v[j];
        input += "\n";
        args.push_back({"--length", v[0], "--radius", v[1], "--height", v[2], "--diameter", v[3], "--rod-width", v[4],
                        "--big-end", v[5], "--thickness", v[6], "--pin-offset", v[7], "--crank-offset", v[8], "--turn"});
    }
    io::run_result table = io::run(exe, input, {"--csv"});
    std::string out = lf(table.out);
    std::string header = out.substr(0, out.find('\n'));
    std::vector<std::string> names;
    for (size_t at = 0, end; at <= header.size(); at = end + 1) {
        end = std::min(header.find(',', at), header.size());
        names.push_back(header.substr(at, end - at));
    }
    auto column = [&](const char *name) { return size_t(std::find(names.begin(), names.end(), name) - names.begin()); };
    size_t at_row = out.find('\n') + 1;
    // Under a runner each single run starts an emulator: every third row.
    size_t step = std::getenv("CLEARANCE_RUNNER") ? 3 : 1;
    for (size_t i = 0; i < args.size(); ++i) {
        size_t end = out.find('\n', at_row);
        ASSERT_NE(end, std::string::npos);
        std::string row = out.substr(at_row, end - at_row);
        at_row = end + 1;
        if (i % step) continue;
        std::vector<std::string> f;
        for (size_t at = 0, e; at <= row.size(); at = e + 1) {
            e = std::min(row.find(',', at), row.size());
            f.push_back(row.substr(at, e - at));
        }
        ASSERT_EQ(f.size(), names.size()) << row;
        io::run_result one = io::run(exe, "", args[i]);
        ASSERT_EQ(one.status, 0) << one.err;
        auto num = [&](const char *name) { return sectioned(std::strtod(f[column(name)].c_str(), nullptr)); };
        for (int side = 0; side < 2; ++side) {
            std::string s = side ? "_2" : "";
            const char *met = side ? "On the side met from 180 to 360 deg" : "On the side met from 0 to 180 deg";
            size_t least = one.out.find(std::string(met) + ", at the least clearance:");
            size_t solid = one.out.find(std::string(met) + ":\n");
            ASSERT_NE(least, std::string::npos) << one.out;
            ASSERT_NE(solid, std::string::npos) << one.out;
            EXPECT_EQ(num(("least_angle" + s).c_str()), given_after(one.out, "Crank angle = ", least)) << row;
            EXPECT_EQ(num(("least_clearance" + s).c_str()), given_after(one.out, "cylinder bottom = ", least)) << row;
            size_t beam = one.out.find("Beam: ", solid), big = one.out.find("Big end: ", solid);
            EXPECT_EQ(num(("beam_angle" + s).c_str()), given_after(one.out, "crank angle = ", beam)) << row;
            EXPECT_EQ(num(("beam_clearance" + s).c_str()), given_after(one.out, "cylinder bottom = ", beam)) << row;
            EXPECT_EQ(num(("big_end_angle" + s).c_str()), given_after(one.out, "crank angle = ", big)) << row;
            EXPECT_EQ(num(("big_end_clearance" + s).c_str()), given_after(one.out, "cylinder bottom = ", big)) << row;
            double angle = std::strtod(f[column(("beam_angle" + s).c_str())].c_str(), nullptr);
            EXPECT_TRUE(side ? angle >= 180 && angle < 360 : angle >= 0 && angle <= 180) << row;
        }
    }
}

}  // namespace
