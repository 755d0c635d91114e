// Whole runs of the built calculator, byte for byte, and its command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "geometry.h"
#include "io.h"
#include "turn_model.h"

namespace {

using namespace std::string_literals;

// The calculator built here, or the one CLEARANCE_UNDER_TEST names.
const char *const exe = io::under_test(CLEARANCE_EXE);

// In the shown cases this text opens standard output whenever at least one dimension has to be
// asked for. Runs that get all four dimensions as options print neither it nor the prompts, so
// their expected output leaves both out.
const std::string banner =
    "CONNECTING ROD CLEARANCE\n"
    "\n"
    "Units of measurement don't matter but must be consistent\n";
// Piped answers are not echoed, so each prompt runs on into the next output.
const std::string prompts =
    "Connecting rod length (center-to-center) [2.4] ? "
    "Radius measured from crank center to connecting rod driver center\n"
    "Crank radius [0.6] ? "
    "Height of cylinder bottom above crank center [1.5] ? "
    "Cylinder diameter [1] ? ";

// The report for Phi, Distance, Clearance, then d34 to d25.
std::string report(const char *phi, const char *dist, const char *clear, const char *d34, const char *d45,
                   const char *d35, const char *d13, const char *d12, const char *d14, const char *d25) {
    // The numbers come in as text, so a run is held to the exact digits and signs, "-0.0000"
    // included. The value for clear is printed twice, as the clearance and as d23, so the two
    // lines cannot differ. The text starts with an empty line, which tests of runs without a
    // dialogue drop with substr(1).
    return std::string("\nAt worst case, maximum con rod lateral offset:\n") + "Phi = " + phi + " deg\n" +
           "Distance, gudgeon pin to crank center = " + dist + "\n" +
           "Clearance, con rod centerline to cylinder bottom = " + clear + "\n" + "d34 = " + d34 + "\n" +
           "d45 = " + d45 + "\n" + "d35 = " + d35 + "\n" + "d23 = " + clear + "\n" + "d13 = " + d13 + "\n" +
           "d12 = " + d12 + "\n" + "d14 = " + d14 + "\n" + "d25 = " + d25 + "\n";
}

const std::string defaults = report("14.0362", "2.4739", "0.2489", "0.5000", "0.2435", "0.2565", "0.5154",
                                    "0.2665", "0.1250", "0.0622");
// Rod 3, crank 4, height 1, bore 2, a 3-4-5 triangle: the distance is 5, cos(Phi) = 0.6 and
// tan(Phi) = 4/3. So d45 = (5 - 1) * 4/3 = 5.3333, d35 = 1 - 5.3333 = -4.3333 and the clearance is
// -4.3333 * 0.6 = -2.6. A negative clearance is a valid report, not an error.
const std::string rod3 = report("53.1301", "5.0000", "-2.6000", "1.0000", "5.3333", "-4.3333", "1.6667",
                                "4.2667", "1.3333", "-3.4667");

// The expected text is spelled out here instead of being put together from banner, prompts and
// defaults. It therefore pins those shared pieces too: if one of them is edited wrongly, this test
// still passes while the others fail.
TEST(Dialogue, AllDefaults) {
    // Four empty lines, one for each prompt; an empty answer keeps the default shown in brackets.
    io::run_result r = io::run(exe, "\n\n\n\n");
    EXPECT_EQ(r.out,
              "CONNECTING ROD CLEARANCE\n"
              "\n"
              "Units of measurement don't matter but must be consistent\n"
              "Connecting rod length (center-to-center) [2.4] ? "
              "Radius measured from crank center to connecting rod driver center\n"
              "Crank radius [0.6] ? Height of cylinder bottom above crank center [1.5] ? "
              "Cylinder diameter [1] ? \n"
              "At worst case, maximum con rod lateral offset:\n"
              "Phi = 14.0362 deg\n"
              "Distance, gudgeon pin to crank center = 2.4739\n"
              "Clearance, con rod centerline to cylinder bottom = 0.2489\n"
              "d34 = 0.5000\n"
              "d45 = 0.2435\n"
              "d35 = 0.2565\n"
              "d23 = 0.2489\n"
              "d13 = 0.5154\n"
              "d12 = 0.2665\n"
              "d14 = 0.1250\n"
              "d25 = 0.0622\n");
    // The default rod (2.4) is longer than the default crank (0.6), so no warning about a crank
    // that cannot turn is due.
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

// Each row must end with status 0, warnings included. Many rows reach the rod 3, crank 4 report
// through a different spelling of the same four answers, so they test how an answer is read, not
// the geometry. The two rows with crank radius 0 pin the signs: at Phi = 180 the cosine is -1,
// which turns d13 and the clearance negative and prints some zeros as -0.0000.
TEST(Dialogue, Runs) {
    struct row {
        const char *what;
        // The empty default for err means that a row which names no warning still asserts that
        // standard error stays empty.
        std::string input, report, err = "";
    } rows[] = {
        {"rod 3, crank 4, height 1, diameter 2", "3\n4\n1\n2\n", rod3, "clearance: warning: the crank cannot turn: the rod length (3) must exceed the crank radius (4)\n"},
        {"a last answer without a line end", "3\n4\n1\n2", rod3, "clearance: warning: the crank cannot turn: the rod length (3) must exceed the crank radius (4)\n"},
        {"blanks and trailing text around numbers", "  3 in\n4.0\n1e0\n+2\n", rod3, "clearance: warning: the crank cannot turn: the rod length (3) must exceed the crank radius (4)\n"},
        {"crank radius 0", "\n0\n\n\n",
         report("0.0000", "2.4000", "0.5000", "0.5000", "0.0000", "0.5000", "0.5000", "0.0000", "0.0000",
                "0.0000")},
        {"rod length -2.4, crank radius 0", "-2.4\n0\n\n\n",
         report("180.0000", "2.4000", "-0.5000", "0.5000", "-0.0000", "0.5000", "-0.5000", "0.0000", "-0.0000",
                "0.0000"),
         "clearance: warning: the crank cannot turn: the rod length (-2.4) must exceed the crank radius (0)\n"},
        {"garbage at every prompt", "abc\n?\n--\n.\n", defaults},
        {"end of input at once", "", defaults},
        {"end of input at the second prompt", "\n", defaults},
        {"end of input at the third prompt", "\n\n", defaults},
        {"end of input at the fourth prompt", "\n\n\n", defaults},
        {"a long first line", "3" + std::string(100000, ' ') + "x\n4\n1\n2\n", rod3, "clearance: warning: the crank cannot turn: the rod length (3) must exceed the crank radius (4)\n"},
        {"a 60-character number", std::string(59, '0') + "3\n4\n1\n2\n", rod3, "clearance: warning: the crank cannot turn: the rod length (3) must exceed the crank radius (4)\n"},
        {"CR LF line ends", "3\r\n4\r\n1\r\n2\r\n", rod3, "clearance: warning: the crank cannot turn: the rod length (3) must exceed the crank radius (4)\n"},
    };
    for (const row &r : rows) {
        io::run_result got = io::run(exe, r.input);
        // The prompts are expected in full even in the rows whose input ends early: end of input
        // answers the remaining questions with their defaults but does not suppress the questions.
        EXPECT_EQ(got.out, banner + prompts + r.report) << r.what;
        EXPECT_EQ(got.err, r.err) << r.what;
        EXPECT_EQ(got.status, 0) << r.what;
    }
}

// Input that parses but has no result. In the last row both sides are 1.7e308, so the distance
// would be about 2.4e308, past the largest double of about 1.8e308, although each dimension on its
// own is finite.
TEST(Dialogue, DimensionsThatCannotBeComputedEndWithStatusOne) {
    struct row {
        // why is only the reason; the loop adds the program name, "cannot compute" and the line
        // end around it.
        std::string input, why;
    } rows[] = {
        {"0\n", "the connecting rod length must not be 0"},
        {"0\n0\n", "the connecting rod length must not be 0"},
        {"inf\n", "the connecting rod length is inf; each dimension must be finite"},
        {"\n\nnan\n", "the cylinder bottom height is nan; each dimension must be finite"},
        {"1.7e308\n1.7e308\n", "the rod length and crank radius put the gudgeon pin beyond 1.8e308"},
    };
    for (const row &r : rows) {
        io::run_result got = io::run(exe, r.input);
        // All four prompts come out even when the first answer already rules out a result, so the
        // refusal follows the last question. Not even the empty line that opens a report may
        // appear.
        EXPECT_EQ(got.out, banner + prompts) << r.input;
        EXPECT_EQ(got.err, "clearance: cannot compute: " + r.why + "\n") << r.input;
        // Status 1 marks a run that could not deliver its report; the command line tests below
        // expect 2 for arguments that are refused.
        EXPECT_EQ(got.status, 1) << r.input;
    }
}

TEST(Dialogue, AReportThatCannotBeWrittenIsAFailure) {
    // This Linux device opens normally and fails each write with ENOSPC, so the failure shows only
    // when the program's output is really written out.
    int full = open("/dev/full", O_WRONLY);
    io::run_result got = io::run(exe, "\n\n\n\n", full);
    close(full);
    // The computation itself succeeds here; the status has to come from the output that was lost.
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(got.err, "clearance: cannot write to standard output: No space left on device\n");
}

// Standard output on a pipe is normally fully buffered, so a prompt reaches the other end in time
// only if the program flushes before it reads. Comparing the finished output alone would not show
// a missing flush, since the bytes would be the same in the end.
TEST(Dialogue, OverPipesEachPromptArrivesBeforeItsAnswer) {
    // Each pair is a text to wait for and the answer to send after it. The comma operator makes
    // 127 the lambda's result if exec_under ever returns, that is, when the program did not take
    // over the process.
    io::talked t = io::talk([] { return io::exec_under(exe, {}), 127; },
                            {{"(center-to-center) [2.4] ? ", "3\n"},
                             {"Crank radius [0.6] ? ", "4\n"},
                             {"crank center [1.5] ? ", "1\n"},
                             {"Cylinder diameter [1] ? ", "2\n"}});
    // missing holds the awaited text that did not come, so it is empty when each prompt was seen
    // ahead of its answer.
    EXPECT_EQ(t.missing, "") << "never arrived before its answer";
    EXPECT_EQ(t.out, banner + prompts + rod3);
    EXPECT_EQ(t.status, 0);
}

TEST(Dialogue, APromptThatCannotBeWrittenIsAFailure) {
    // A full pipe that does not block: the first prompt's write fails with
    // EAGAIN, and so does every later one.
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    // O_NONBLOCK belongs to the open pipe end, not to this process alone, so the program that
    // inherits p[1] gets EAGAIN as well. Without it the loops below, and then the program, would
    // block for ever on the full pipe.
    ASSERT_EQ(fcntl(p[1], F_SETFL, O_NONBLOCK), 0);
    std::string block(4096, 'f');
    // Fill with whole blocks first; the loop ends when a block no longer fits and write returns
    // -1.
    while (write(p[1], block.data(), block.size()) > 0) {
    }
    // A block can be refused while a few bytes are still free, so top up byte by byte. Otherwise a
    // short prompt might still fit and the run would not fail.
    while (write(p[1], "f", 1) > 0) {
    }
    // The read end p[0] must stay open until this run is over. With no reader left, the writes
    // would fail with EPIPE or raise SIGPIPE instead of giving EAGAIN.
    io::run_result got = io::run(exe, "\n\n\n\n", p[1]);
    close(p[0]);
    close(p[1]);
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(got.err, "clearance: cannot write to standard output: Resource temporarily unavailable\n");
}

// The answers that a cut input gives: each whole or partial line, then
// empty answers for the prompts that end of input leaves.
std::string completed(const std::string &cut) {
    // For example, "2.5\n0." becomes "2.5\n0.\n\n\n": one whole line copied, the partial line
    // closed, and two empty answers added to make four.
    std::string out;
    size_t lines = 0, start = 0;
    // lines < 4 is tested first, so the search stops after four answers and text beyond them is
    // dropped. i is set inside the condition, before the body or the step reads it.
    for (size_t i; lines < 4 && (i = cut.find('\n', start)) != std::string::npos; start = i + 1, ++lines)
        out += cut.substr(start, i + 1 - start);
    // The comma keeps ++lines under the if, so a partial line counts as an answer only when there
    // is one. A cut that ends right after a line end leaves start == cut.size() and adds nothing
    // here.
    if (lines < 4 && start < cut.size()) out += cut.substr(start) + "\n", ++lines;
    for (; lines < 4; ++lines) out += "\n";
    return out;
}

// Cutting the input at a byte must give the same output as the same answers typed out with their
// line ends. The expected text comes from a second run of the program, so this checks that the two
// agree, not that the numbers are right.
TEST(Dialogue, EndOfInputAtEveryByte) {
    for (std::string script : {"2.5\n0.75\n1.25\n1.5\n", "2.5\n0.75\n1.25\n1.5"}) {
        // The bound is inclusive: n = 0 is the empty input and n = script.size() the whole script.
        for (size_t n = 0; n <= script.size(); ++n) {
            std::string cut = script.substr(0, n);
            io::run_result got = io::run(exe, cut), whole = io::run(exe, completed(cut));
            EXPECT_EQ(got.status, 0) << '"' << cut << '"';
            // No cut may trigger a warning or refusal, and the scripts are chosen so that none
            // does: the rod reads as 2 or 2.5, and a cut crank radius reads as 0, 0.7 or 0.75,
            // always the shorter. Other numbers in the scripts could break this.
            EXPECT_EQ(got.err, "") << '"' << cut << '"';
            EXPECT_EQ(got.out, whole.out) << '"' << cut << '"';
            // rfind with position 0 can match only at the very start, so this is a test for the
            // prefix. It also keeps two runs that fail alike from passing as equal.
            EXPECT_EQ(got.out.rfind(banner + prompts, 0), 0u) << '"' << cut << '"';
        }
    }
}

// A read that fails is no end of input: defaults the user never chose are
// not reported as their engine.
TEST(Dialogue, AReadErrorEndsTheRunBeforeTheReport) {
    // Only the presence of CLEARANCE_RUNNER counts here and in the other tests that look at it;
    // its value is not used.
    if (std::getenv("CLEARANCE_RUNNER")) GTEST_SKIP() << "a directory as standard input is the runner's to read";
    // Opening a directory read-only works, but reading from it fails with EISDIR, which gives a
    // read error in place of an end of input. The output goes to a file that both runs share.
    int dir = open("/", O_RDONLY), out = io::temp_with("");
    // Without arguments the error meets the first question. With --length given, the first
    // question asked is the crank radius, so the error meets a different prompt, and --turn must
    // not add its section either.
    for (const std::vector<std::string> &args : {std::vector<std::string>{}, {"--length", "131", "--turn"}}) {
        // Both runs write through the same descriptor and so share its file position. It has to go
        // back to 0 along with the truncation: truncating alone would leave the second run writing
        // past the end, with NUL bytes in the gap before its text.
        lseek(out, 0, SEEK_SET);
        if (ftruncate(out, 0) != 0) std::abort();
        io::run_result got = io::run_fds(exe, dir, out, args);
        std::string text = io::slurp(out);
        // Output stops at the question whose answer could not be read. This is where a read error
        // differs from end of input, after which the other prompts and a report still follow.
        EXPECT_EQ(text, args.empty() ? banner + "Connecting rod length (center-to-center) [2.4] ? "
                                     : banner + "Radius measured from crank center to connecting rod driver center\n"
                                                "Crank radius [0.6] ? ");
        EXPECT_EQ(got.err, "clearance: cannot read standard input: Is a directory\n");
        EXPECT_EQ(got.status, 1);
    }
    close(dir);
    close(out);
}

// The s suffix on the rows with NUL bytes keeps the whole literal; without it the string would end
// at the first NUL. "\0" and "5" are separate literals because "\05" would be read as a single
// octal escape.
TEST(Dialogue, HostileAnswers) {
    struct row {
        const char *what;
        // The long rod length is 3 followed by 40,000 zeros and scaled by e-40000, which is
        // exactly 3 again, so it must not overflow on the way. The number made of 1 MiB of nines
        // does exceed a double, so its row expects no report and status 1.
        std::string input, report;
        int status;
    } rows[] = {
        {"NUL bytes end an answer", "3\0junk\n4\0\n1\n2\n"s, rod3, 0},
        {"an answer that starts with NUL", "\0" "5\n\n\n\n"s, defaults, 0},
        {"bytes 128 to 255", "\x80\xff\n\xc3\xa9\n\n\n", defaults, 0},
        {"a 40,000-digit rod length", "3" + std::string(40000, '0') + "e-40000\n4\n1\n2\n", rod3, 0},
        {"a line of 1 MiB", std::string(1 << 20, 'x') + "\n\n\n\n", defaults, 0},
        {"a 1 MiB number", std::string(1 << 20, '9') + "\n", "", 1},
    };
    for (const row &r : rows) {
        io::run_result got = io::run(exe, r.input);
        EXPECT_EQ(got.out, banner + prompts + r.report) << r.what;
        EXPECT_EQ(got.status, r.status) << r.what;
        // A report of rod 3 and crank 4 warns that the crank cannot turn.
        EXPECT_EQ(got.err.empty() || got.err.starts_with("clearance: warning: "), r.status == 0) << r.what;
    }
}

}  // namespace

// ---- the command line, and the least clearance over a turn ----

namespace {

// The curve starts at 0.5000, half the bore, because the rod stands upright at 0 degrees. Ten
// columns cover 30 degrees, so one is 3 degrees: the least at 63.8 falls in column 21 and R in
// column 25. R is the right-angle position of the report, atan(2.4 / 0.6) = 76.0 degrees. The
// middle label is halfway between the outer ones, (0.5 + 0.2397) / 2 = 0.3698.
const std::string turn_defaults =
    "\n"
    "Over a whole turn of the crank, at the least clearance:\n"
    "Crank angle from top dead center = 63.8120 deg\n"
    "Phi = 12.9639 deg\n"
    "Clearance, con rod centerline to cylinder bottom = 0.2397\n"
    "\n"
    "Clearance against crank angle, in the units of the dimensions:\n"
    "0.5000 |o                                                         ooo\n"
    "       | o                                                    oooo\n"
    "       |  o                                                ooo\n"
    "       |   o                                            ooo\n"
    "       |    o                                         oo\n"
    "       |     o                                     ooo\n"
    "       |      o                                  oo\n"
    "0.3698 |       o                               oo\n"
    "       |        o                             o\n"
    "       |         o                          oo\n"
    "       |          oo                      oo\n"
    "       |            o                  ooo\n"
    "       |             oo              oo\n"
    "       |               ooo        ooo\n"
    "0.2397 |                  ooo*oooR\n"
    "       +----------+---------+---------+---------+---------+---------+\n"
    "        0        30        60        90        120       150       180\n"
    "               Crank angle from top dead center, deg\n"
    "* the least clearance, at 63.8 deg; R the report's position, at 76.0 deg\n";

// The report in front of the section must be byte for byte the one of a run without --turn. The
// least over the turn, 0.2397, is a little below the report's 0.2489.
TEST(CommandLine, TurnAddsTheSectionAfterTheReport) {
    io::run_result r = io::run(exe, "\n\n\n\n", {"--turn"});
    EXPECT_EQ(r.out, banner + prompts + defaults + turn_defaults);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    // Plain ASCII within 80 columns and 24 lines, no blank at a line's end.
    size_t lines = 0;
    // end is set in the condition and read by the body and the step; a line counts only when its
    // line end is found.
    for (size_t at = 0, end; (end = turn_defaults.find('\n', at)) != std::string::npos; at = end + 1, ++lines) {
        std::string line = turn_defaults.substr(at, end - at);
        EXPECT_LE(line.size(), 80u) << line;
        EXPECT_TRUE(line.empty() || line.back() != ' ') << line;
        for (char ch : line) EXPECT_TRUE(ch >= ' ' && ch <= '~') << line;
    }
    // The section has 26 lines. Six of them are no chart: the four lines of text and two blanks,
    // which leaves 20. lines is unsigned, so a section of fewer than six lines would wrap to a
    // huge value and fail too.
    EXPECT_LE(lines - 6, 24u);  // the chart, after the four lines and the blanks
}

// A fixture of tests/golden, as it stands.
std::string golden(const std::string &name) { return io::file(std::string(GOLDEN_DIR) + "/" + name); }

TEST(CommandLine, HelpIsWhole) {
    // The answer "3" is there to be ignored: --help prints no banner and asks nothing.
    io::run_result help = io::run(exe, "3\n", {"--help"});
    EXPECT_EQ(help.out, golden("help.txt"));
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(io::run(exe, "", {"-h"}).out, help.out);
    // Every option is in it, each line within 80 columns.
    for (const char *opt : {"--length", "--radius", "--stroke", "--height", "--diameter", "--turn", "--svg", "--csv",
                            "--rod-width", "--big-end", "--thickness", "--beam-thickness", "--rod-offset", "--margin",
                            "--pin-offset", "--crank-offset", "--help", "--version"})
        EXPECT_NE(help.out.find(opt), std::string::npos) << opt;
    // end - at is the line's length without its line end.
    for (size_t at = 0, end; (end = help.out.find('\n', at)) != std::string::npos; at = end + 1)
        EXPECT_LE(end - at, 80u) << help.out.substr(at, end - at);
}

TEST(CommandLine, VersionIsWhole) {
    io::run_result version = io::run(exe, "", {"--version"});
    // The pieces are joined by the compiler, so CLEARANCE_VERSION has to be defined as a string
    // literal; a bare number would not compile.
    EXPECT_EQ(version.out, "clearance " CLEARANCE_VERSION "\n");
    EXPECT_EQ(version.err, "");
    EXPECT_EQ(version.status, 0);
}

TEST(CommandLine, UsageErrorsNameTheOptionAndTheValue) {
    struct row {
        std::vector<std::string> args;
        std::string err;
    } rows[] = {
        {{"--turns"}, "unknown argument \"--turns\"; see clearance --help"},
        {{"-t"}, "unknown argument \"-t\"; see clearance --help"},
        {{""}, "unknown argument \"\"; see clearance --help"},
        {{"--"}, "unknown argument \"--\"; see clearance --help"},
        {{"--version=2"}, "unknown argument \"--version=2\"; see clearance --help"},
        {{"--turn", "--turn"}, "--turn is given twice"},
        {{"--csv", "--csv"}, "--csv is given twice"},
        {{"--help", "x"}, "--help stands alone, but \"x\" goes with it"},
        {{"-h", "--turn"}, "-h stands alone, but \"--turn\" goes with it"},
        {{"--turn", "--version"}, "--version stands alone, but \"--turn\" goes with it"},
        {{"--length"}, "--length needs a value, as in --length 131"},
        {{"--stroke"}, "--stroke needs a value, as in --stroke 77"},
        {{"--length", "150mm"}, "--length \"150mm\" is not a finite number such as 131 or 1.31e2"},
        {{"--radius=1,5"}, "--radius \"1,5\" is not a finite number such as 131 or 1.31e2"},
        {{"--height="}, "--height \"\" is not a finite number such as 131 or 1.31e2"},
        {{"--diameter", "inf"}, "--diameter \"inf\" is not a finite number such as 131 or 1.31e2"},
        {{"--diameter", "nan"}, "--diameter \"nan\" is not a finite number such as 131 or 1.31e2"},
        {{"--length", " 131"}, "--length \" 131\" is not a finite number such as 131 or 1.31e2"},
        {{"--length", "131 "}, "--length \"131 \" is not a finite number such as 131 or 1.31e2"},
        {{"--length", "1e999"}, "--length \"1e999\" is not a finite number such as 131 or 1.31e2"},
        {{"--length", "--turn"}, "--length \"--turn\" is not a finite number such as 131 or 1.31e2"},
        {{"--length", "131", "--length=140"}, "--length is given twice (\"131\" and \"140\")"},
        {{"--radius", "38.5", "--stroke", "77"}, "--radius \"38.5\" and --stroke \"77\" both give the crank radius; give one"},
        {{"--stroke=77", "--radius=38.5"}, "--radius \"38.5\" and --stroke \"77\" both give the crank radius; give one"},
        {{"--csv", "--turn"}, "--csv reads the dimensions from standard input; --turn cannot go with it"},
        {{"--csv", "--svg", "a.svg"}, "--csv reads the dimensions from standard input; --svg \"a.svg\" cannot go with it"},
        {{"--length", "3", "--csv"}, "--csv reads the dimensions from standard input; --length \"3\" cannot go with it"},
        {{"--svg"}, "--svg needs a value, as in --svg engine.svg"},
        {{"--svg="}, "--svg needs a file name, as in --svg engine.svg"},
        {{"--svg", "a.svg", "--svg=b.svg"}, "--svg is given twice (\"a.svg\" and \"b.svg\")"},
        {{"--length", std::string(100, '9') + "x"},
         "--length \"" + std::string(60, '9') + "\" is not a finite number such as 131 or 1.31e2"},
        {{"--length", "1e-400"}, "--length \"1e-400\" is not 0, yet below the smallest double, 4.9e-324"},
        {{"--radius=-0x1p-1080"}, "--radius \"-0x1p-1080\" is not 0, yet below the smallest double, 4.9e-324"},
        {{"--big-end", "1e-999"}, "--big-end \"1e-999\" is not 0, yet below the smallest double, 4.9e-324"},
        // One line, whatever the value holds; cut on a whole character.
        {{"--length", "13\n1"}, "--length \"13\\n1\" is not a finite number such as 131 or 1.31e2"},
        {{"--svg", "a.svg", "--svg", "b\t\x1b[2J"}, "--svg is given twice (\"a.svg\" and \"b\\t\\x1b[2J\")"},
        {{"--length", "1" + std::string(30, ' ') + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
         "--length \"1" + std::string(30, ' ') + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\" is not a finite number such as 131 or 1.31e2"},
        // The rod's outline: as strict, and 0 or more.
        {{"--rod-width"}, "--rod-width needs a value, as in --rod-width 22"},
        {{"--big-end"}, "--big-end needs a value, as in --big-end 33"},
        {{"--rod-width", "-1"}, "--rod-width \"-1\" is not a finite number of 0 or more, such as 22"},
        {{"--big-end=22mm"}, "--big-end \"22mm\" is not a finite number of 0 or more, such as 33"},
        {{"--big-end", "inf"}, "--big-end \"inf\" is not a finite number of 0 or more, such as 33"},
        {{"--rod-width", "1", "--rod-width=2"}, "--rod-width is given twice (\"1\" and \"2\")"},
        {{"--csv", "--stroke", "3"}, "--csv reads the dimensions from standard input; --stroke \"3\" cannot go with it"},
        // The rod as a solid: its thickness 0 or more, its offset of either
        // sign, and its faces within the bore.
        {{"--thickness"}, "--thickness needs a value, as in --thickness 24"},
        {{"--beam-thickness=-2"}, "--beam-thickness \"-2\" is not a finite number of 0 or more, such as 16"},
        {{"--rod-offset", "1,5"}, "--rod-offset \"1,5\" is not a finite number, such as 0.4"},
        {{"--margin", "-0.1"}, "--margin \"-0.1\" is not a finite number of 0 or more, such as 1.5"},
        {{"--margin", "1", "--margin", "1"}, "--margin is given twice (\"1\" and \"1\")"},
        {{"--diameter", "102.4", "--thickness", "24", "--rod-offset", "-39.2"},
         "the big end's face, |rod offset| + thickness/2 = 39.2 + 12 = 51.2, must lie within the "
         "bore's radius (51.2)"},
        {{"--thickness", "24", "--beam-thickness", "103", "--diameter", "102.4"},
         "the beam's face, |rod offset| + beam thickness/2 = 0 + 51.5 = 51.5, must lie within the "
         "bore's radius (51.2)"},
        {{"--diameter", "90", "--rod-width", "200"}, "a beam 200 wide cannot pass through a bore of 90"},
        {{"--diameter", "90", "--rod-width", "40", "--thickness", "84"},
         "the beam's corners (46.5188 from the cylinder's axis: 40 wide and 84 thick) must lie within the bore (45)"},
        {{"--diameter", "90", "--rod-width", "40", "--thickness", "60", "--rod-offset", "-11"},
         "the beam's corners (45.618 from the cylinder's axis: 40 wide and 60 thick) must lie within the bore (45)"},
        // A stroke that halves to no crank radius at all.
        {{"--stroke", "5e-324"}, "--stroke \"5e-324\" halves to a crank radius of 0"},
        // A control byte is shown escaped, and a value is cut on a whole
        // character at 60 bytes.
        {{"--length", "a\x1f" "b"}, "--length \"a\\x1fb\" is not a finite number such as 131 or 1.31e2"},
        {{"--length", std::string(59, 'a') + "\xC2\xBF"},
         "--length \"" + std::string(59, 'a') + "\" is not a finite number such as 131 or 1.31e2"},
        {{"--length", std::string(57, 'a') + "\xF0\x9F\x98\x80"},
         "--length \"" + std::string(57, 'a') + "\" is not a finite number such as 131 or 1.31e2"},
        // Tolerances: each entry read as strictly, and a band whose every
        // build can be computed.
        {{"--tolerance", "lenght=0.1"}, "--tolerance \"lenght=0.1\": no dimension of that name; NAME is a long option's, as "
                                        "length, stroke or big-end, then =T or =+U/-L"},
        // An entry is cut at 40 bytes, its control bytes escaped: one line
        // within 200.
        {{"--tolerance", "s" + std::string(60, '\r') + "=1"},
         "--tolerance \"s\\x0d\\x0d\\x0d\\x0d\\x0d\\x0d\\x0d\\x0d\\x0d\\x0d\\x0d\": no dimension of that name; NAME is a long "
         "option's, as length, stroke or big-end, then =T or =+U/-L"},
        {{"--tolerance", "length=-0.1"}, "--tolerance \"length=-0.1\": a tolerance is a finite number of 0 or more, T for plus "
                                         "or minus T, or +U/-L"},
        {{"--tolerance", "length=nan"}, "--tolerance \"length=nan\": a tolerance is a finite number of 0 or more, T for plus or "
                                        "minus T, or +U/-L"},
        {{"--tolerance", "length=0.1", "--tolerance", "height=1,length=0.2"},
         "--tolerance \"length=0.2\": the length has a tolerance already"},
        {{"--tolerance", "big-end=0.1"}, "--tolerance gives the big-end a tolerance, but --big-end is not given"},
        {{"--tolerance", "pin-offset=0.1", "--rod-width", "20"},
         "--tolerance gives the pin-offset a tolerance, but --pin-offset is not given"},
        {{"--tolerance"}, "--tolerance needs a value, as in --tolerance length=0.05,stroke=+0.1/-0"},
        {{"--builds", "10"}, "--builds draws builds within a band: give --tolerance as well"},
        {{"--tolerance", "length=1", "--builds", "0"}, "--builds \"0\" is not a whole number from 1 to 1000000000, such as 10000"},
        {{"--tolerance", "length=1", "--builds", "1e6"}, "--builds \"1e6\" is not a whole number from 1 to 1000000000, such as 10000"},
        {{"--tolerance", "length=1", "--builds", "10", "--builds", "20"}, "--builds is given twice"},
        {{"--tolerance", "length=1", "--seed", "3"}, "--seed goes with --builds"},
        {{"--tolerance", "length=1", "--builds", "9", "--seed", "-3"},
         "--seed \"-3\" is not a whole number from 0 to 18446744073709551615"},
        {{"--tolerance", "length=1", "--builds", "9", "--seed", "18446744073709551616"},
         "--seed \"18446744073709551616\" is not a whole number from 0 to 18446744073709551615"},
        {{"--tolerance", "length=1", "--builds", "9", "--spread", "gauss"}, "--spread \"gauss\" is neither uniform nor normal"},
        {{"--limits", "--limits"}, "--limits is given twice"},
        {{"--length", "131", "--stroke", "77", "--height", "85", "--diameter", "81", "--tolerance", "stroke=+0/-78"},
         "--tolerance: at the band's corner stroke -78 (-1): the crank radius must be above 0, not -0.5"},
        {{"--length", "144.8", "--stroke", "88.4", "--height", "74", "--diameter", "102.4", "--big-end", "44", "--thickness",
          "24", "--tolerance", "thickness=+80/-0,diameter=1"},
         "--tolerance: at the band's corner diameter -1 (101.4), thickness +80 (104): the big end's face, |rod offset| + "
         "thickness/2 = 0 + 52 = 52, must lie within the bore's radius (50.7)"},
        // A beam's thickness alone would leave the big end as thin as the
        // plane, whose answer is optimistic; a margin that reaches the
        // cylinder's axis leaves no bore.
        {{"--beam-thickness", "16"},
         "--beam-thickness \"16\" needs --thickness as well: the big end's across its bolt heads or nuts, which the beam's does "
         "not give"},
        {{"--diameter", "102.4", "--margin", "51.2"}, "--margin \"51.2\" must be below the bore's radius (51.2)"},
        {{"--diameter", "102.4", "--margin", "1e308"}, "--margin \"1e308\" must be below the bore's radius (51.2)"},
        // A corner of many dimensions is named within the line's 200.
        {{"--length=144.8", "--stroke=88.4", "--height=74", "--diameter=102.4", "--rod-width=20", "--big-end=44",
          "--thickness=24", "--beam-thickness=10",
          "--tolerance=length=0.05,stroke=0.1,height=+0.1/-0.3,diameter=0.05,rod-width=80,big-end=1,thickness=1,beam-thickness=2"},
         "--tolerance: at the band's corner length -0.05, stroke -0.1, height -0.3, diameter -0.05, rod-width -80, big-end -1, "
         "thickness -1, ...: the rod width (-60) must be 0 or more"},
    };
    for (const row &r : rows) {
        std::string ctx;
        for (const std::string &a : r.args) ctx += "[" + a + "]";
        // Windows hands a program its arguments in the host's code page,
        // not as UTF-8.
        bool utf8 = std::any_of(ctx.begin(), ctx.end(), [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; });
        if (std::getenv("CLEARANCE_RUNNER") && utf8) continue;
        // Nothing is read: the answers stay for whatever reads next.
        io::run_result got = io::run(exe, "\n\n\n\n", r.args);
        EXPECT_EQ(got.status, 2) << ctx;
        EXPECT_EQ(got.out, "") << ctx;
        EXPECT_EQ(got.err, "clearance: " + r.err + "\n") << ctx;
    }
}

TEST(CommandLine, AllFourDimensionsAsOptionsAskNothing) {
    // The dialogue's output serves as the expected text for the runs with options, so both ways of
    // giving the dimensions must lead to the same numbers and the same section.
    io::run_result dialogue = io::run(exe, "131\n38.5\n85\n81\n", {"--turn"});
    // Cutting at the heading drops the banner, the prompts and the empty line before the report,
    // none of which a run without questions prints.
    std::string from_heading = dialogue.out.substr(dialogue.out.find("At worst case"));
    // All four spell the same engine. A stroke of 77 is twice the radius of 38.5, and 0x1.34p+5 is
    // (1 + 52/256) * 32 = 38.5 exactly, so hexadecimal floating point is accepted as an option's
    // value.
    for (const auto &args : std::vector<std::vector<std::string>>{
             {"--length", "131", "--radius", "38.5", "--height", "85", "--diameter", "81", "--turn"},
             {"--length", "131", "--stroke", "77", "--height", "85", "--diameter", "81", "--turn"},
             {"--turn", "--diameter=81", "--height=85", "--stroke=77", "--length=131"},
             {"--length", "1.31e2", "--radius", "0x1.34p+5", "--height", "+85", "--diameter", "81.000", "--turn"},
         }) {
        // End of input at once: nothing may be read.
        io::run_result got = io::run(exe, "", args);
        EXPECT_EQ(got.out, from_heading) << args[0] << ' ' << args[1];
        EXPECT_EQ(got.err, "");
        EXPECT_EQ(got.status, 0);
    }
    io::run_result plain = io::run(exe, "", {"--length", "3", "--radius", "4", "--height", "1", "--diameter", "2"});
    // substr(1) takes off the empty line that sets the report apart from the last prompt; here
    // there is no prompt.
    EXPECT_EQ(plain.out, rod3.substr(1));
    EXPECT_EQ(plain.status, 0);
}

// Dimensions still missing are asked for in the dialogue's own order: length, radius, height,
// diameter. An option removes its question, and --stroke removes the crank radius question
// together with the line that explains it.
TEST(CommandLine, SomeDimensionsAsOptionsAskForTheRest) {
    struct row {
        std::vector<std::string> args;
        // input holds answers only for the questions still asked; an extra one would shift the
        // later answers to the wrong dimension.
        std::string input, prompts;
    } rows[] = {
        {{"--length", "3"}, "4\n1\n2\n",
         "Radius measured from crank center to connecting rod driver center\nCrank radius [0.6] ? "
         "Height of cylinder bottom above crank center [1.5] ? Cylinder diameter [1] ? "},
        {{"--stroke", "8"}, "3\n1\n2\n",
         "Connecting rod length (center-to-center) [2.4] ? "
         "Height of cylinder bottom above crank center [1.5] ? Cylinder diameter [1] ? "},
        {{"--radius", "4", "--diameter", "2"}, "3\n1\n",
         "Connecting rod length (center-to-center) [2.4] ? Height of cylinder bottom above crank center [1.5] ? "},
        {{"--length=3", "--radius=4", "--height=1"}, "2\n", "Cylinder diameter [1] ? "},
    };
    for (const row &r : rows) {
        io::run_result got = io::run(exe, r.input, r.args);
        // Each row adds up to rod 3, crank 4, height 1 and bore 2, whatever the mix of options and
        // answers, so one expected report serves all of them. A stroke of 8 gives the crank radius
        // of 4.
        EXPECT_EQ(got.out, banner + r.prompts + rod3) << r.args[0];
        EXPECT_EQ(got.status, 0);
    }
}

TEST(CommandLine, TurnSectionsAtEveryScale) {
    // Each fixture is the dimensions on a line, then the whole output.
    for (const char *name : {"defaults", "car", "bore90", "diesel", "from-41", "from-60", "to-73", "interference",
                             "flat", "tiny-crank-tiny-bore", "report-at-start", "report-at-end", "micrometres",
                             "kilometres", "hidden-report", "wide-labels", "least-exactly-zero", "nearly-flat",
                             "barely-not-flat", "span-decimals", "crank-near-range"}) {
        std::string want = golden(std::string("turn-") + name + ".txt");
        size_t nl = want.find('\n');
        ASSERT_NE(nl, std::string::npos) << name;
        std::vector<std::string> dims = io::words(std::string_view(want).substr(0, nl));
        ASSERT_EQ(dims.size(), 4u) << name;
        io::run_result got = io::run(
            exe, "", {"--length", dims[0], "--radius", dims[1], "--height", dims[2], "--diameter", dims[3], "--turn"});
        EXPECT_EQ(got.out, want.substr(nl + 1)) << name;
        // Where the crank pin's circle passes beyond the bottom edge, the
        // pin goes into the wall above the bottom before the crossing
        // opens: the least is understated, and the run says so.
        bool through = std::string_view(name) == "from-60" || std::string_view(name) == "report-at-start" ||
                       std::string_view(name) == "span-decimals" || std::string_view(name) == "crank-near-range";
        EXPECT_EQ(got.status, through ? 3 : 0) << name;
        EXPECT_EQ(got.err, through ? "clearance: warning: the crank pin's circle passes beyond the bottom edge: the pin goes "
                                     "into the wall above the bottom, further than the strike given; a least given above may "
                                     "be above the true one, and the notch is the figure to machine to\n"
                                   : "")
            << name;
        // The chart stays plain ASCII within 80 columns.
        std::string chart = got.out.substr(got.out.find("Clearance against"));
        for (size_t at = 0, end; (end = chart.find('\n', at)) != std::string::npos; at = end + 1)
            EXPECT_LE(end - at, 80u) << name;
    }
}

// A fixture whose first line is the arguments and the rest the whole
// output: run so, it writes that and nothing on standard error.
void runs_as_its_fixture(const std::string &name) {
    std::string want = golden(name);
    size_t nl = want.find('\n');
    // A fatal assertion returns only from this function, which must return void for that to
    // compile. The caller's loop goes on to the next fixture.
    ASSERT_NE(nl, std::string::npos) << name;
    // The arguments run as written in the fixture, with an empty standard input, so they have to
    // give all four dimensions if the output is to start at the report.
    io::run_result got = io::run(exe, "", io::words(std::string_view(want).substr(0, nl)));
    EXPECT_EQ(got.out, want.substr(nl + 1)) << name;
    EXPECT_EQ(got.err, "") << name;
    EXPECT_EQ(got.status, 0) << name;
}

TEST(CommandLine, TheRodsOutline) {
    // Each fixture is the arguments on a line, then the whole output.
    for (const char *name : {"car", "big-end", "stroker", "beam-strikes", "solid-small-block", "solid-stroker",
                             "solid-offset", "solid-margin", "solid-plane-notch", "solid-beam-notch",
                             "beam-clears-by-less-than-one", "beam-touches"})
        runs_as_its_fixture(std::string("rod-") + name + ".txt");
    // Where there is no turn there is no outline's least: the report, then why.
    io::run_result none = io::run(exe, "", {"--length", "3", "--radius", "4", "--height", "1", "--diameter", "2", "--big-end", "1"});
    EXPECT_EQ(none.out, rod3.substr(1));
    EXPECT_EQ(none.err, "clearance: no least clearance over a turn: the rod length (3) must exceed the crank radius (4)\n");
    EXPECT_EQ(none.status, 1);
    // A face past the bore the dialogue gave: the report, then the refusal,
    // as a usage error.
    io::run_result face = io::run(exe, "\n\n\n\n", {"--thickness", "24"});
    EXPECT_NE(face.out.find("d25 = 0.0622\n"), std::string::npos) << face.out;
    EXPECT_EQ(face.out.find("The rod as a solid"), std::string::npos) << face.out;
    EXPECT_EQ(face.err, "clearance: the big end's face, |rod offset| + thickness/2 = 0 + 12 = 12, must lie "
                        "within the bore's radius (0.5)\n");
    EXPECT_EQ(face.status, 2);
    // A solid's big end that touches at exactly 0, its face's edge point
    // (4, 3) 5 from the crank centre: it clears, with no line of a strike.
    std::vector<std::string> touch{"--length=20", "--radius=2", "--height=3", "--diameter=10", "--rod-width=1", "--big-end=3", "--thickness=6"};
    std::string touches = io::run(exe, "", touch).out;
    EXPECT_EQ(touches.substr(touches.rfind("Big end:")),
              "Big end: crank angle from top dead center = 53.1301 deg\n  nearest the edge 3.0000 from the cylinder's axis along the crank "
              "pin\nClearance, con rod big end to cylinder bottom = 0.0000\n");
    // An outline of nothing is the centreline.
    io::run_result zero = io::run(exe, "", {"--length=131", "--radius=38.5", "--height=85", "--diameter=81", "--rod-width=0"});
    EXPECT_NE(zero.out.find("Clearance, con rod beam to cylinder bottom = 23.6482\n"), std::string::npos) << zero.out;
}

// A report of a crank that cannot turn comes with a warning on standard
// error, the report as it was; a default the dialogue kept is named.
TEST(CommandLine, ACrankThatCannotTurnIsWarnedOf) {
    io::run_result given = io::run(exe, "", {"--length", "1", "--radius", "2", "--height", "1", "--diameter", "1"});
    // Phi = atan(2 / 1) = 63.4349: the report's right triangle exists even though the crank could
    // not pass through a turn.
    EXPECT_NE(given.out.find("Phi = 63.4349 deg\n"), std::string::npos) << given.out;
    EXPECT_EQ(given.err, "clearance: warning: the crank cannot turn: the rod length (1) must exceed the crank radius (2)\n");
    EXPECT_EQ(given.status, 0);
    // --stroke takes the place of the radius question, which leaves three answers, all empty. The
    // rod therefore keeps its default of 2.4 against a crank of 77 / 2 = 38.5, and only the kept
    // default is marked as such in the warning.
    io::run_result mixed = io::run(exe, "\n\n\n", {"--stroke", "77"});
    EXPECT_NE(mixed.out.find("Phi = 86.4329 deg\n"), std::string::npos) << mixed.out;
    EXPECT_EQ(mixed.err, "clearance: warning: the crank cannot turn: the rod length (2.4, the default) must exceed the "
                         "crank radius (38.5)\n");
    EXPECT_EQ(mixed.status, 0);
    // With --turn the section refuses it, once.
    io::run_result turn = io::run(exe, "", {"--length", "1", "--radius", "2", "--height", "1", "--diameter", "1", "--turn"});
    // The whole of standard error is compared, so the warning must not come in addition to the
    // refusal.
    EXPECT_EQ(turn.err, "clearance: no least clearance over a turn: the rod length (1) must exceed the crank radius (2)\n");
    // The type is written out because the third argument of run can also be a descriptor, and a
    // bare {} could stand for either.
    EXPECT_EQ(io::run(exe, "\n\n\n\n", std::vector<std::string>{}).err, "");
}

// Answers that must not mislead: a margin from the dialogue's bore, and
// no angle or length written as -0.
TEST(CommandLine, AnswersThatDoNotMislead) {
    io::run_result margin = io::run(exe, "\n\n\n\n", {"--margin", "0.5"});
    EXPECT_NE(margin.out.find("d25 = 0.0622\n"), std::string::npos) << margin.out;
    EXPECT_EQ(margin.err, "clearance: --margin 0.5 must be below the bore's radius (0.5)\n");
    EXPECT_EQ(margin.status, 2);
    std::string engine = "--length 333.319656446604 --radius 18.904046038072046 --height 112.47164791094451 "
                         "--diameter 321.2292201664406 --rod-width 146.30823565287153 --big-end 0 --thickness 154.38379498255748 "
                         "--margin 2.7618878360780736 --pin-offset -0.7493529614469882";
    io::run_result zero = io::run(exe, "", io::words(engine));
    EXPECT_EQ(zero.status, 0);
    EXPECT_NE(zero.out.find("Big end: crank angle = 0.0000 deg"), std::string::npos) << zero.out;
    EXPECT_EQ(zero.out.find("-0.0000"), std::string::npos) << zero.out;
    std::string row = "length,radius,height,diameter,rod_width,big_end,thickness,margin,pin_offset\n333.319656446604,"
                      "18.904046038072046,112.47164791094451,321.2292201664406,146.30823565287153,0,154.38379498255748,"
                      "2.7618878360780736,-0.7493529614469882\n";
    std::string csv = io::run(exe, row, {"--csv"}).out;
    EXPECT_EQ(csv.find(",-0,"), std::string::npos) << csv;
    // Nearest points carry one sign on both parts and both sides: on the
    // side of the rod's offset, and for a rod on the axis, the positive.
    std::string sides = io::run(exe, "", io::words("--length 144.8 --stroke 88.4 --height 74 --diameter 102.4 --rod-width 20 "
                                                   "--big-end 44 --thickness 24 --pin-offset -1 --margin 1.5")).out;
    EXPECT_EQ(sides.find("nearest the edge -"), std::string::npos) << sides;
    EXPECT_NE(sides.find("nearest the edge 12.1312"), std::string::npos) << sides;
    // A margin of 0 keeps nothing: the part clears or strikes.
    std::string plane = io::run(exe, "", io::words("--length 144.8 --stroke 95.25 --height 74 --diameter 102.4 --rod-width 20 "
                                                   "--big-end 44 --margin 0")).out;
    EXPECT_NE(plane.find("The big end strikes by 1.6392.\n"), std::string::npos) << plane;
    // No part is reported that was not given: a margin alone gives none,
    // and a big end alone is reported though the centerline, a beam of no
    // width, lies nearer.
    std::string none = io::run(exe, "", io::words("--length 131 --radius 38.5 --height 85 --diameter 81 --margin 1.5")).out;
    EXPECT_NE(none.find("No part of the rod is given: --rod-width gives the beam, --big-end the big end.\n"), std::string::npos)
        << none;
    EXPECT_EQ(none.find("Clearance, con rod"), none.find("Clearance, con rod centerline")) << none;
    std::string big = io::run(exe, "", io::words("--length 131 --radius 38.5 --height 85 --diameter 81 --big-end 1")).out;
    EXPECT_NE(big.find("Clearance, con rod big end to cylinder bottom = 54.6555\n"), std::string::npos) << big;
    // In a table, the beam's thickness alone and a margin past the bore's
    // radius are refused on their rows.
    std::string table = io::run(exe, "length,radius,height,diameter,big_end,beam_thickness,margin\n131,38.5,85,81,33,16,\n"
                                     "131,38.5,85,81,33,,40.5\n", {"--csv"}).out;
    EXPECT_NE(table.find("\"line 2: beam_thickness is given without thickness, the big end's across its bolt heads, which the "
                         "beam's does not give\""),
              std::string::npos)
        << table;
    EXPECT_NE(table.find("no least clearance of the rod's outline: the margin (40.5) must be below the bore's radius (40.5)"),
              std::string::npos)
        << table;
}

TEST(CommandLine, Tolerances) {
    // Each fixture is the arguments on a line, then the whole output.
    for (const char *name : {"small-block", "small-block-limits", "offsets", "searched"})
        runs_as_its_fixture(std::string("band-") + name + ".txt");
    // A band of a dialogue's dimensions is refused after the report, as
    // the options would have refused it.
    io::run_result dialogue = io::run(exe, "\n\n\n\n", {"--tolerance", "stroke=+0/-1.5"});
    EXPECT_NE(dialogue.out.find("d25 = 0.0622\n"), std::string::npos) << dialogue.out;
    EXPECT_EQ(dialogue.err, "clearance: --tolerance: at the band's corner stroke -1.5 (-0.3): the crank radius must be above 0, "
                            "not -0.15\n");
    EXPECT_EQ(dialogue.status, 2);
    // The worst build of the small-block, run alone: its big end
    // clears by the worst's 0.6628.
    io::run_result alone = io::run(exe, "", io::words("--length 144.75 --stroke 88.5 --height 73.7 --diameter 102.35 "
                                                       "--rod-width 20 --big-end 44 --thickness 24"));
    EXPECT_NE(alone.out.find("Clearance, con rod big end to cylinder bottom = 0.6628\n"), std::string::npos) << alone.out;
    // Without a margin the limits are where the rod clears.
    io::run_result clears = io::run(exe, "", io::words("--length 131 --stroke 77 --height 85 --diameter 81 --limits"));
    EXPECT_NE(clears.out.find("Where the rod clears, each dimension alone, the others as given:\n"), std::string::npos)
        << clears.out;
    EXPECT_NE(clears.out.find("  stroke 77.0000: clears from 0.0000 (the crank radius must be above 0)\n    to 152.5283 (it "
                              "strikes past it)\n"),
              std::string::npos)
        << clears.out;
}

TEST(CommandLine, OffsetEngines) {
    // Each fixture is the arguments on a line, then the whole output.
    for (const char *name : {"stroker-pin", "crank", "cancel", "outline-both", "solid-margin", "thin-big-end", "notch-spans"})
        runs_as_its_fixture(std::string("offset-") + name + ".txt");
    // An offset of zero is no offset: the plain engine's bytes.
    std::vector<std::string> plain{"--length=131", "--radius=38.5", "--height=85", "--diameter=81", "--rod-width=22",
                                   "--big-end=33", "--turn"};
    std::vector<std::string> zero = plain;
    zero.insert(zero.end(), {"--pin-offset", "0", "--crank-offset=-0"});
    EXPECT_EQ(io::run(exe, "", zero).out, io::run(exe, "", plain).out);
    io::run_result short_rod = io::run(exe, "", {"--length=3", "--radius=4", "--height=1", "--diameter=2", "--turn", "--pin-offset=0"});
    EXPECT_EQ(short_rod.status, 1);
    EXPECT_EQ(short_rod.err, "clearance: no least clearance over a turn: the rod length (3) must exceed the crank radius (4)\n");

    const std::string turn = "clearance: the crank cannot turn: the rod (40) must be longer than the crank (38.5) plus the "
                             "pin's offset from the crank center (2)\n";
    struct {
        std::vector<std::string> args;
        std::string err;
    } refused[] = {
        {{"--pin-offset", "x"}, "clearance: --pin-offset \"x\" is not a finite number, such as 1\n"},
        {{"--crank-offset=inf"}, "clearance: --crank-offset \"inf\" is not a finite number, such as 8\n"},
        {{"--length=40", "--radius=38.5", "--height=85", "--diameter=81", "--pin-offset=2"}, turn},
        {{"--length=40", "--radius=38.5", "--height=85", "--diameter=81", "--pin-offset=1", "--crank-offset=-1"}, turn},
    };
    for (const auto &c : refused) {
        io::run_result got = io::run(exe, "", c.args);
        EXPECT_EQ(got.out, "") << c.args[0];
        EXPECT_EQ(got.err, c.err) << c.args[0];
        EXPECT_EQ(got.status, 2) << c.args[0];
    }
    // A crank centre beyond the bore has no least, as a plain engine that
    // cannot turn has none.
    io::run_result wide = io::run(exe, "", {"--length=131", "--radius=38.5", "--height=85", "--diameter=81", "--crank-offset=-41", "--turn"});
    EXPECT_EQ(wide.err, "clearance: no least clearance over a turn: the crank offset (-41) must lie within the bore (40.5)\n");
    EXPECT_EQ(wide.status, 1);
    // Dimensions from the dialogue are checked once they are all read: the
    // report, the offsets' line, then the refusal.
    io::run_result late = io::run(exe, "40\n38.5\n85\n81\n", {"--pin-offset", "2", "--turn"});
    EXPECT_NE(late.out.find("enter only the least over a turn.\n"), std::string::npos) << late.out;
    EXPECT_EQ(late.out.find("Over a whole turn"), std::string::npos) << late.out;
    EXPECT_EQ(late.err, turn);
    EXPECT_EQ(late.status, 2);
}

// The cause of a failed write is the first write's: not errno after later
// reads or parses.
TEST(CommandLine, AWriteThatFailsNamesItsFirstCause) {
    const std::string full = "clearance: cannot write to standard output: No space left on device\n";
    int devfull = open("/dev/full", O_WRONLY);
    ASSERT_GE(devfull, 0);
    // Four ways to produce output: the dialogue with its section, the help, the version and the
    // plain dialogue. Each must notice the lost output and report it once, with nothing else on
    // standard error.
    for (const auto &args : std::vector<std::vector<std::string>>{{"--turn"}, {"--help"}, {"--version"}, {}}) {
        io::run_result got = io::run(exe, "\n\n\n\n", devfull, args);
        EXPECT_EQ(got.status, 1) << (args.empty() ? "" : args[0]);
        EXPECT_EQ(got.err, full) << (args.empty() ? "" : args[0]);
    }
    // Unbuffered, the prompts' writes fail before the dimensions are
    // refused, and the cause is still the write's.
    if (!std::getenv("CLEARANCE_RUNNER")) {
        // stdbuf starts the program with unbuffered output, so the first prompt already fails.
        // 1e-999 then underflows to 0 and sets errno to ERANGE, which must not replace the ENOSPC
        // noted earlier. Both failures are reported, the write first. As a dialogue answer the
        // number is taken as 0, whereas as an option it is refused.
        io::run_result got = io::run("stdbuf", "1e-999\n\n\n\n", devfull, {"-o0", exe});
        EXPECT_EQ(got.status, 1);
        EXPECT_EQ(got.err, full + "clearance: cannot compute: the connecting rod length must not be 0\n");
    }
    // Standard input a directory, whose reads fail with EISDIR: each
    // failure with its own cause.
    int dir = open("/tmp", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dir, 0);
    io::run_result got = io::run_fds(exe, dir, devfull, {});
    EXPECT_EQ(got.status, 1);
    // Windows names the read's cause in its own words.
    std::string cause = std::getenv("CLEARANCE_RUNNER") ? got.err.substr(0, got.err.rfind(": ") + 2) + "Is a directory\n"
                                                        : got.err;
    EXPECT_EQ(cause, full + "clearance: cannot read standard input: Is a directory\n");
    close(dir);
    close(devfull);
}

// Later writes that succeed must not hide the first loss: the output has a gap, so the status is 1
// even though the report arrived.
TEST(CommandLine, APromptLostOnceIsAFailureEvenWhenTheRestGetsThrough) {
    if (std::getenv("CLEARANCE_RUNNER")) GTEST_SKIP() << "needs the program's own process, not a runner's";
    // The first prompt meets a full pipe that does not block; the pipe is
    // drained once the program waits for its answer, so every later write
    // goes through. A later answer of 1e-999 sets errno to ERANGE.
    for (std::string answers : {"\n\n\n\n", "\n\n1e-999\n\n"}) {
        io::lost_once r = io::run_losing_first_write(exe, answers);
        EXPECT_EQ(r.status, 1) << answers;
        // EAGAIN has to be kept from the moment of the first failure; reading errno at the end
        // could give the ERANGE of the parse.
        EXPECT_EQ(r.err, "clearance: cannot write to standard output: Resource temporarily unavailable\n") << answers;
        EXPECT_NE(r.out.find("At worst case"), std::string::npos) << "the rest got through";
    }
}

TEST(CommandLine, TurnRefusalsKeepTheWholeReport) {
    struct row {
        std::string input, why;
    } rows[] = {
        {"\n0\n", "the crank radius must be above 0, not 0"},
        {"\n\n\n-1\n", "the cylinder diameter must be above 0, not -1"},
        {"0.6\n", "the rod length (0.6) must exceed the crank radius (0.6)"},
        {"\n\n3.5\n", "the bottom height (3.5) must be below the rod length plus the crank radius (3)"},
    };
    for (const row &r : rows) {
        io::run_result plain = io::run(exe, r.input), turned = io::run(exe, r.input, {"--turn"});
        EXPECT_EQ(plain.status, 0) << r.input;
        EXPECT_EQ(turned.out, plain.out) << r.input;
        EXPECT_EQ(turned.err, "clearance: no least clearance over a turn: " + r.why + "\n") << r.input;
        EXPECT_EQ(turned.status, 1) << r.input;
    }
    // With offsets, and at the limits each condition sets, which hold
    // strictly: a bottom at exactly L + r, a crank offset at exactly the
    // bore's radius.
    struct offset_row {
        const char *args, *why;
    } offsets[] = {
        {"--length 131 --radius 38.5 --height 85 --diameter 0 --pin-offset 1", "the cylinder diameter must be above 0, not 0"},
        {"--length 131 --radius 38.5 --height 85 --diameter 81 --crank-offset 40.5",
         "the crank offset (40.5) must lie within the bore (40.5)"},
        {"--length 2 --radius 1 --height 3 --diameter 1", "the bottom height (3) must be below the rod length plus the crank radius (3)"},
    };
    for (const offset_row &r : offsets) {
        std::vector<std::string> args = io::words(r.args);
        args.push_back("--turn");
        io::run_result got = io::run(exe, "", args);
        EXPECT_EQ(got.err, std::string("clearance: no least clearance over a turn: ") + r.why + "\n") << r.args;
        EXPECT_EQ(got.status, 1) << r.args;
    }
    // What gives no report gives no section either.
    io::run_result zero = io::run(exe, "0\n", {"--turn"});
    EXPECT_EQ(zero.out, banner + prompts);
    EXPECT_EQ(zero.err, "clearance: cannot compute: the connecting rod length must not be 0\n");
    EXPECT_EQ(zero.status, 1);
}

// The number after "label = " in text, as printed.
std::string printed_after(const std::string &text, const std::string &label) {
    // The first match in text counts, so a caller must cut off earlier parts that use the same
    // label.
    size_t at = text.find(label + " = ");
    // No printed number equals this text, so a missing label shows up as a failed comparison, not
    // as an exception from substr.
    if (at == std::string::npos) return "(missing)";
    at += label.size() + 3;
    // The value ends at a blank or a line end, which leaves out a unit such as " deg".
    return text.substr(at, text.find_first_of(" \n", at) - at);
}

// Whether the model's v prints as got with four decimals, or lies so near
// a rounding boundary that either neighbour is as true.
bool fourth_decimal(const std::string &got, double v) {
    char buf[64];
    // The exact value is tried first, then one nudged up and one nudged down. For v =
    // 0.12345000001 the first prints as 0.1235 and the lower one as 0.1234, and both are accepted.
    // The nudge grows with v above 1, as rounding errors do: at 500 it is 5e-7.
    for (double d : {0.0, 1e-9, -1e-9}) {
        std::snprintf(buf, sizeof buf, "%.4f", v + d * std::max(1.0, std::fabs(v)));
        if (got == buf) return true;
    }
    return false;
}

// The program's least is held against a separately computed one on 44 engines. The comparison is
// on the printed four decimals, so it covers the calculation and its formatting together.
TEST(CommandLine, TurnPrintsWhatAnIndependentModelGives) {
    std::vector<crank> engines = {{2.4, 0.6, 1.5, 1.0}, {131, 38.5, 85, 81}, {800, 200, 450, 320}, {150, 45, 60, 90}};
    // The fixed seed gives the same engines on each run with a given standard library; the
    // standard does not fix the distribution's exact results across libraries.
    std::mt19937_64 rng(40);
    std::uniform_real_distribution<double> u(0, 1);
    // Four engines are fixed, so 40 are drawn.
    while (engines.size() < 44) {
        // Strokes of 40 to 400 mm, rods of 2.8 to 4.5 strokes' halves, bores
        // of 0.8 to 1.3 strokes, the bottom between the crank and L - r.
        double r = 20 + 180 * u(rng), L = r * (2.8 + 1.7 * u(rng)), D = 2 * r * (0.8 + 0.5 * u(rng));
        // L is at least 2.8 r, so L - r is at least 1.8 r and the range from 1.05 r up to it is
        // never empty. This height is also below L + r, so the section is not refused.
        double H = r * 1.05 + (L - r - r * 1.05) * u(rng);
        // Rounding to one decimal keeps the inputs like real dimensions; the model below gets
        // these rounded values, not the drawn ones.
        engines.push_back({std::round(L * 10) / 10, std::round(r * 10) / 10, std::round(H * 10) / 10,
                           std::round(D * 10) / 10});
    }
    for (const crank &k : engines) {
        char input[128];
        // Seventeen significant digits carry a double through text without change, so the program
        // and the model work on identical numbers.
        std::snprintf(input, sizeof input, "%.17g\n%.17g\n%.17g\n%.17g\n", k.length, k.radius, k.height, k.diameter);
        io::run_result r = io::run(exe, input, {"--turn"});
        ASSERT_EQ(r.status, 0) << input << r.err;
        // The report above the section has its own Phi and Clearance lines under the same labels;
        // without this cut printed_after would find those first.
        std::string section = r.out.substr(r.out.find("Over a whole turn"));
        turn_model::found f = turn_model::independent({k.length, k.radius, k.height, k.diameter});
        // The crank pin's sideways distance is the same seen from either end, r sin(theta) = L
        // sin(phi). For the default engine that is asin(0.25 * sin(63.812°)) = 12.9639 degrees.
        // The angles are in radians here and are converted only for printing.
        double phi = std::asin(k.radius * std::sin(f.theta) / k.length);
        EXPECT_TRUE(fourth_decimal(printed_after(section, "Crank angle from top dead center"), f.theta * turn_model::to_deg))
            << input << section.substr(0, 200);
        EXPECT_TRUE(fourth_decimal(printed_after(section, "Phi"), phi * turn_model::to_deg)) << input;
        EXPECT_TRUE(fourth_decimal(printed_after(section, "Clearance, con rod centerline to cylinder bottom"),
                                   f.clearance))
            << input;
    }
}

}  // namespace
