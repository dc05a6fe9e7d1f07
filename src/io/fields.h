// Conversion of single fields: the writers produce the text of an A, I or F
// field; the readers convert the columns of an I or F field.
// They know nothing of layouts or units, so they can be tested, and timed,
// on their own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestro {

// The writers fill exactly w columns: at `out` (which has room for them),
// or appended to `record`.
//
// Aw: the characters right-justified in w columns, or cut to the first w.
void format_a(char* out, std::string_view text, int w);
// Iw: right-justified; w asterisks when the value needs more columns.
void format_i(char* out, std::int32_t value, int w);
void put_i(std::string& record, std::int32_t value, int w);
// Fw.d: the value rounded to d decimals as the C library's fixed-point
// conversion does; no minus sign when every printed digit is zero; the zero
// before the point is dropped when it is the one column too many (and there
// are decimals); otherwise w asterisks when the number does not fit.  A NaN
// or an infinity is written as the C library names it ("nan", "-inf").
void format_f(char* out, float value, int w, int d);
void put_f(std::string& record, float value, int w, int d);
// The writer of Fw.d fields, chosen once for a layout's field: for a few
// common forms (F5.3 to F8.4) a writer with w and d built in, which then
// ignores its last two arguments; format_f for any other.  Same text as
// format_f.
using RealFieldWriter = void (*)(char* out, float value, int w, int d);
RealFieldWriter real_field_writer(int w, int d);

// Why a numeric field could not be read.
struct FieldFault {
  enum class Kind : unsigned char {
    kNotNumber,  // a character that cannot be part of the number
    kTooLarge,   // a number beyond the range of its type
    kExponent,   // an exponent letter or sign without digits after it
  };
  Kind kind = Kind::kNotNumber;
};

// Iw input: blanks anywhere are ignored; an optional sign, then digits; an
// all-blank field is 0.
bool read_i(std::string_view field, std::int32_t& value, FieldFault& fault);
// Fw.d input: blanks anywhere are ignored; an optional sign, digits, an
// optional point with more digits, an optional exponent (E or D and an
// optionally signed integer, or just a sign and an integer).  Without a
// point the last d digits are decimals.
bool read_f(std::string_view field, int d, float& value, FieldFault& fault);

// Whether a blank stands between two other characters of a field ("0.0 344"):
// the readers leave it out, so that what stands on either side is read as
// one number.
bool has_inner_blank(std::string_view field);

}  // namespace kestro
