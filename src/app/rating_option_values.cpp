/*
 * Turns the text of each rating option into a field of RatingOptions and then checks the options
 * against one another. Every reader returns an empty string when it takes the value and a Spanish
 * message when it refuses it, and a refused value leaves the options as they were. The cross-check
 * relies on what the readers stored and on which options were seen, so it has to run once the
 * whole command line is read; it returns at the first broken rule.
 */
#include "app/rating_option_values.h"

#include <charconv>
#include <cmath>

#include "rating/short_circuit_figures.h"
#include "study/fault_impedance.h"

namespace kestro {

namespace {

// The end temperatures a conductor may be given, in degrees Celsius.
constexpr double kLowestEndTemperature = 20.0;
constexpr double kHighestEndTemperature = 250.0;
// The voltage factors taken: those of a prefault voltage the case file takes.
constexpr double kHighestVoltageFactor = 2.0;

// A finite number written with a decimal point, the whole text.
bool read_number(std::string_view text, double& value) {
  // from_chars reads a minus sign but not a plus; a plus is taken here.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // Without this test "+-5" would pass as -5, since from_chars takes the minus left after the
    // plus is dropped.
    if (text.empty() || text.front() == '+' || text.front() == '-') return false;
  }
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be consumed, so "0,5" fails (reading stops at the comma) and so does
  // "5kV". from_chars also accepts "inf" and "nan", which isfinite turns away.
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && std::isfinite(value);
}

std::string shown(std::string_view s) {
  std::string q(1, '\'');
  q += s;
  q += '\'';
  return q;
}

// A positive number of seconds into `seconds`.
std::string read_seconds(std::string_view value, double& seconds, std::string_view what) {
  double v = 0.0;
  if (!read_number(value, v) || !(v > 0.0)) {
    return shown(value) + ": " + std::string(what) + " debe ser un número mayor que 0 (segundos)";
  }
  // Stored only after both tests, so a refused value leaves the earlier time in place.
  seconds = v;
  return {};
}

}  // namespace

std::string read_iec_case(std::string_view value, RatingOptions& rating) {
  if (value == "max") {
    rating.study_case = StudyCase::maximum;
  } else if (value == "min") {
    rating.study_case = StudyCase::minimum;
  } else {
    return shown(value) + ": se espera max (corrientes máximas) o min (mínimas)";
  }
  // Both cases mark the study as asked for; rating_options_mistake refuses the other rating
  // options while this is false.
  rating.given = true;
  return {};
}

std::string read_kv(std::string_view value, RatingOptions& rating) {
  double kv = 0.0;
  // The number test comes first, so "0" or "-5" is refused as a voltage and not taken for a file
  // name, while "kv.txt" falls through to the file branch.
  if (read_number(value, kv)) {
    if (!(kv > 0.0)) return shown(value) + ": la tensión base debe ser mayor que 0 (kV)";
    rating.kv_all = kv;
    // Each form clears the other, so when the option is read twice the last value wins.
    rating.kv_file.clear();
    return {};
  }
  if (value.empty()) return "se espera la tensión base en kV o un archivo de tensiones";
  rating.kv_file = value;
  rating.kv_all = 0.0;
  return {};
}

std::string read_voltage_factor(std::string_view value, RatingOptions& rating) {
  double c = 0.0;
  // The upper limit is included: 2 is taken, 2.01 is not.
  if (!read_number(value, c) || !(c > 0.0 && c <= kHighestVoltageFactor)) {
    return shown(value) + ": el factor de tensión c debe ser mayor que 0 y no pasar de 2";
  }
  rating.c = c;
  return {};
}

std::string read_line_temperature(std::string_view value, RatingOptions& rating) {
  double t = 0.0;
  if (!read_number(value, t) || t < kLowestEndTemperature || t > kHighestEndTemperature) {
    return shown(value) + ": la temperatura final de los conductores va de 20 a 250 °C";
  }
  rating.line_temperature = t;
  return {};
}

std::string read_kappa_method(std::string_view value, RatingOptions& rating) {
  if (value == "B" || value == "b") {
    rating.method_c = false;
  } else if (value == "C" || value == "c") {
    rating.method_c = true;
  } else {
    return shown(value) + ": se espera B (R/X en la falla) o C (frecuencia equivalente)";
  }
  return {};
}

std::string read_frequency(std::string_view value, RatingOptions& rating) {
  // Compared as text, not as a number, so "50.0" is refused.
  if (value == "50") {
    rating.frequency = 50.0;
  } else if (value == "60") {
    rating.frequency = 60.0;
  } else {
    return shown(value) + ": la frecuencia de la red es 50 o 60 (Hz)";
  }
  return {};
}

std::string read_minimum_time(std::string_view value, RatingOptions& rating) {
  return read_seconds(value, rating.t_min, "el tiempo mínimo de separación de los contactos");
}

std::string read_fault_duration(std::string_view value, RatingOptions& rating) {
  return read_seconds(value, rating.tk, "la duración de la falla");
}

std::string rating_options_mistake(const BatchOptions& options, const RatingOptionsSeen& seen) {
  const RatingOptions& r = options.rating;
  if (!r.given) {
    const struct {
      bool seen;
      const char* name;
    } rating_only[] = {{seen.kv, "--kv"},       {seen.c, "--c"},
                       {seen.line_temperature, "--line-temperature"},
                       {seen.kappa, "--kappa"}, {seen.frequency, "--frequency"},
                       {seen.tmin, "--tmin"},   {seen.tk, "--tk"},
                       {seen.ratings, "--ratings"}};
    // Only the first option seen is named, in table order: with --tk and --c both written, the
    // message is about --c.
    for (const auto& o : rating_only) {
      if (o.seen) return std::string(o.name) + " vale solo con --iec max o --iec min";
    }
    return {};
  }
  if (seen.line_temperature && r.study_case != StudyCase::minimum) {
    return "--line-temperature vale solo con --iec min (las resistencias del caso máximo son "
           "las de 20 °C)";
  }
  if (r.has_base_voltages() && !options.mva_given) {
    return "--kv necesita --mva: sin la potencia base no hay corrientes en kA";
  }
  if (seen.ratings && !r.has_base_voltages()) {
    return "--ratings necesita --kv: los valores asignados están en kA";
  }
  if (options.zf_given) {
    // Compared as numbers, so a zero impedance such as 0+j0 is still accepted with --iec.
    float zr = 0.0f;
    float zx = 0.0f;
    read_fault_impedance(options.zf_r, zr);
    read_fault_impedance(options.zf_x, zx);
    if (zr != 0.0f || zx != 0.0f) return "--iec calcula fallas francas: --zf no vale con --iec";
  }
  // A ratio of exactly 0.0 is the sign that f times tmin is out of range. The limits in the
  // message come from 12.5 / f: 0.25 s at 50 Hz and about 0.208 s at 60 Hz.
  if (r.method_c && dc_frequency_ratio(r.frequency, r.t_min) == 0.0) {
    return "--tmin: con --kappa C, f por tmin debe ser menor que 12.5 (tmin menor que " +
           std::string(r.frequency == 60.0 ? "0.208" : "0.25") + " s a " +
           (r.frequency == 60.0 ? "60" : "50") + " Hz); use --kappa B";
  }
  return {};
}

}  // namespace kestro
