/* prompt.h -- typed console prompts with defaults, and number display.
 *
 * A value reaches these routines through an untyped pointer together with a
 * format specifier: a short printf-style text such as "lf", "hu" or "8.3lf"
 * (the body of a conversion without its "%"), or a whole directive such as
 * "x=%5.2lf m". The specifier alone says what the pointer addresses.
 *
 * Everything is written to standard output and read from standard input.
 * Nothing is kept between calls. Numbers are written and read in the C
 * locale's form, a "." for the decimal point and "," between groups of
 * thousands, whatever locale the host program has set with setlocale() or
 * uselocale(), in any thread: the library formats every value itself and
 * reads numbers with a C locale of its own, and never calls setlocale,
 * uselocale, _configthreadlocale or printf. Calls from several threads are
 * safe; each vpr() is one write, so its text is never cut by another's.
 */
#ifndef PROMPT_H
#define PROMPT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Kinds of value --------------------------------------------------------
 *
 * cf() maps a specifier to one of these codes. The code fixes the kind and
 * width of the caller's variable:
 *
 *   code  name    variable                  example specifiers
 *   0     FT_C    char (8 bits)             c
 *   1     FT_S    char text[40] or larger   s
 *   2     FT_HD   int8_t                    hd, hi
 *   3     FT_HU   uint8_t                   hu
 *   4     FT_D    int16_t                   d, i, 5d
 *   5     FT_U    uint16_t                  u
 *   6     FT_LD   int32_t                   ld, li
 *   7     FT_LU   uint32_t                  lu
 *   8     FT_F    float                     f, e, E, g, G
 *   9     FT_LF   double                    lf, Lf, le, lg, %8.3lf
 *  <0     FT_BAD  no kind recognised        x, hl, h, ""
 *
 * The kind comes from letters anywhere in the specifier, not from its
 * conversion: a "c" anywhere makes a character, then an "s" a text; then
 * d or i a 16-bit integer, u an unsigned one, and any of eEfFgG a float;
 * an "h" narrows to 8 bits (a float to FT_LD), an "l" or "L" widens to 32
 * bits (a float to a double). What follows from the rule, with the trap
 * each sets:
 *
 *   An l with no kind letter is a text. "lx", "%#lx", "%lo", "%llx" and
 *   "%la" are all FT_S: vpr() writes "vpr ERROR" for "%#lx", and
 *   vin(..., "lx", ...) copies up to 40 bytes into the variable, past the
 *   end of a uint32_t. Put a kind letter in the text: "%#lx (lu)" is FT_LU.
 *
 *   d is 16 bits, unlike printf's: an int read with "d" and answered 70000
 *   holds 4464, the low 16 bits. Use int16_t with "d", int32_t with "ld".
 *
 *   Units belong in the label or in vin()'s units, never in the specifier:
 *   its letters count. "lf cm" is a character (the c of cm); "lf deg" has
 *   an e, so vpr() writes 14.0362 in engineering form, "14.0362 E0 deg",
 *   and "lf feet" writes "2.4 E0 feet". vin("Bore", &b, "lf", 86, "mm")
 *   shows "Bore [86 mm] ? ".
 *
 *   A padded width grows by its commas: "%8ld" of 1234567 is " 1,234,567",
 *   ten characters; "%08ld" is "01,234,567".
 */
#define FT_BAD (-1)
#define FT_C 0
#define FT_S 1
#define FT_HD 2
#define FT_HU 3
#define FT_D 4
#define FT_U 5
#define FT_LD 6
#define FT_LU 7
#define FT_F 8
#define FT_LF 9

/* ---- Classifying a specifier ---------------------------------------------- */

/* Returns the kind code of a specifier. The letters are looked for anywhere
 * in the text, a unit after the conversion included: a "c" anywhere makes a
 * character, then an "s" a text; otherwise d or i gives FT_D, u FT_U and any
 * of eEfFgG FT_F, an "h" narrows and an "l" or "L" widens.
 *
 *   cf("lf")   -> 9      cf("hu") -> 3      cf("lf cm") -> 0 (the c of cm)
 *   cf("x")    -> -1, and the line "cf ERROR" is written
 *
 * A negative code, and only a negative code, also writes "cf ERROR\n".
 * A null spec counts as the empty text. */
int8_t cf(const char *spec);

/* ---- Display ---------------------------------------------------------------- */

/* Returns the fewest decimals, 0 to 9, with which the floating value at
 * *value, written with the specifier's first conversion letter among
 * eEfFgG, reads back within 1e-9 of itself; 10 when none does. The value is
 * a float when cf(spec) is FT_F and a double otherwise.
 *
 *   2.4 with "lf" -> 1    1.0 with "lf" -> 0    1/3.0 with "lf" -> 9
 *   2.4f with "f" -> 1    0.0123 with "le" -> 2
 *
 * A specifier without any of eEfFgG is tried with "f". Reading back is done
 * at float precision for FT_F. */
int ndec(const void *value, const char *spec);

/* Writes the value at *value to standard output, after "label = " when the
 * label is not empty, and returns the number of characters written for the
 * value (the label not counted), or -1 when writing fails.
 *
 *   vpr("", &d, "lf")         d = 2.4          writes "2.4"
 *   vpr("x", &d, "lf")        d = 2.4          writes "x = 2.4", returns 3
 *   vpr("", &d, "%8.3lf")     d = 2.4          writes "   2.400"
 *   vpr("", &d, "lf")         d = 1234567.891  writes "1,234,567.891"
 *   vpr("", &d, "le")         d = 0.0123       writes "12.3 E-3"
 *   vpr("", &d, "lf feet")    d = 2.4          writes "2.4 E0 feet"
 *   vpr("", &d, "x=%le m")    d = 0.0123       writes "x=12.3 E-3 m"
 *   vpr("", &b, "hu")         b = 255          writes "255"
 *   vpr("", &n, "ld")         n = -123456      writes "-123,456"
 *
 * Floating values without a "%" in the specifier are written with the
 * decimals ndec() finds; flags, width and precision in front of the letter
 * are dropped and the text after it is kept. A specifier with "%" is used
 * as the directive, precision included.
 *
 * A floating text that holds an e or E (an exponent, or a unit such as feet)
 * is rewritten in engineering form: the fewest decimals, a blank, E and an
 * exponent that is a multiple of three, then the text after the conversion
 * (and, for a "%" directive, the text before it in front). Zero shows as
 * "0 E0"; infinities and NaN are written as the formatter writes them. A
 * subnormal double's mantissa is its shortest digits, moved to the
 * exponent's multiple of three, so that its few bits do not show as digits
 * of their own:
 *
 *   vpr("", &x, "le")         x = 4.9e-324     writes "5 E-324"
 *   vpr("", &x, "le")         x = 1e-312       writes "1 E-312", not "999.999999998 E-315"
 *
 * A float written in engineering form reads back with strtof() to the same
 * float, bit for bit. In fixed form (f, or g where it chooses it) it has the
 * fewest decimals within 1e-9, which need not: the float 0x1.fffffep-8 with
 * "g" writes "0.0078125", which reads back as 0x1p-7.
 * The integer digits of every kind but FT_C to FT_HU are grouped by
 * thousands; only the number is grouped, never the text around it. The "'"
 * flag is accepted and changes nothing: this grouping is the only one.
 * Every conversion is written as C writes it in the C locale, flags, width
 * and precision included. Octal, hex and hex-float conversions (o, x, X,
 * a, A) are never grouped or rewritten, but need a kind letter besides
 * their own, as above:
 *
 *   vpr("", &n, "id=%#lx (ld)")   n = 0x12345678   writes "id=0x12345678 (ld)"
 *   vpr("", &c, "c")              c = 0            writes nothing, returns 0
 *
 * A character is written as a C text, so the NUL character is none.
 * A newline anywhere in the specifier ends the output.
 *
 * When cf() finds no kind, or the directive does not hold exactly one
 * conversion that takes the value of that kind (two conversions, %n, a "*"
 * width, a width or precision over 4096, or "lf cm", which is a character),
 * the line "vpr ERROR" is written instead, the label is not, and 0 is
 * returned (-1 when that write fails). A null label counts as empty. */
int vpr(const char *label, const void *value, const char *spec);

/* ---- Input ------------------------------------------------------------------- */

/* Prompts for one value and always leaves one in *value: the answer parsed
 * from one line of standard input, or the default converted to the
 * variable's kind when the line is empty, does not parse, or input has
 * ended. The prompt line is
 *
 *   Crank radius [0.6] ?     vin("Crank radius", &r, "lf", 0.6, "")
 *   Bore [50 mm] ?           vin("Bore", &b, "d", 50, "mm")
 *   Name [old] ?             vin("Name", text, "s", 0, "mm"), text "old"
 *
 * with the default shown as vpr() shows it, and is flushed before the
 * answer is read. Integers are read in decimal, after optional blanks and a
 * sign, and keep the low bits of a number too large for the variable
 * ("-1" into "u" stores 65535). Floating answers follow strtod()/strtof()
 * in the C locale, so hex floats, inf and nan are read, the decimal mark is
 * a point and a comma ends the number: "1,150" stores 1 and "2,4" stores 2,
 * and the user is not asked again. A "c" answer
 * stores its first character. A text answer replaces the text when it is
 * not empty, keeping at most its first 39 characters; the caller's buffer
 * must hold 40. The whole answer line is consumed, however long; a NUL byte
 * ends the answer, as it ends a C text.
 *
 * The default is truncated toward zero for integer and character kinds
 * (keeping its low bits), rounded to float for FT_F and used as it is for
 * FT_LF. A NaN default becomes 0, and one beyond the 64-bit range the
 * nearest 64-bit value, before the low bits are kept.
 *
 * An unrecognised specifier writes "cf ERROR" and "VIN ERROR" lines after
 * the prompt, reads nothing and leaves *value as it was. Null units count as
 * none. When a write to standard output fails during the call, errno holds
 * its cause when vin() returns, though reading the answer may have set it
 * since. */
void vin(const char *prompt, void *value, const char *spec, double dflt,
         const char *units);

#ifdef __cplusplus
}
#endif

#endif /* PROMPT_H */
