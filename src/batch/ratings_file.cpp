/*
 * Reads the switchgear ratings in two steps: parse_ratings checks the text by itself, then
 * ratings_of_buses matches the names to the buses of a case. Each step returns its own list of
 * mistakes beside the entries it could accept. A line with a mistake is left out while the others
 * are still read.
 */
#include "batch/ratings_file.h"

#include "batch/line_fields.h"

namespace kestro {

namespace {

// The columns after the bus name, as a message names them.
constexpr const char* kColumnNames[] = {"la corriente de corte asignada",
                                        "la corriente de cierre asignada",
                                        "la corriente de corta duración asignada",
                                        "el tiempo de la corriente de corta duración"};

}  // namespace

RatingsFile parse_ratings(std::string_view text) {
  RatingsFile file;
  for_each_line_of_fields(text, 5, "barra, Ib kA, ip kA, Ith kA, t s; - si no hay", file.mistakes,
                          [&](int number, const std::string& at, const LineFields& s) {
    RatingLine r;
    r.line = number;
    r.bus = bus_name_of_field(s.fields[0]);
    // The count before this line's checks; if it has grown by the end, the line is dropped.
    const std::size_t before = file.mistakes.size();
    // Measured after the conversion, where a character takes one byte: "PEÑA 1" is 7 bytes in
    // UTF-8 but 6 here, and fits.
    if (r.bus.size() > BUS_NAME_LENGTH) {
      file.mistakes.push_back(at + "el nombre de barra " + quoted_field(r.bus) +
                              " tiene más de 6 caracteres");
    }
    // Same order as the file's columns and kColumnNames; entry i belongs to field i + 1, after the
    // name.
    std::optional<double>* values[] = {&r.ratings.breaking_ka, &r.ratings.making_ka,
                                       &r.ratings.short_time_ka, &r.ratings.short_time_s};
    for (std::size_t i = 0; i < 4; ++i) {
      const std::string& field = s.fields[i + 1];
      if (s.was_quoted[i + 1]) {
        file.mistakes.push_back(at + "solo el nombre de la barra va entre comillas");
        break;
      }
      // The optional stays empty, which later means no duty row for that figure.
      if (field == "-") continue;
      double v = 0.0;
      if (!read_decimal(field, v)) {
        file.mistakes.push_back(at + kColumnNames[i] + " " + quoted_field(field) +
                                " no es un número ni '-'");
      } else if (!(v > 0.0)) {
        file.mistakes.push_back(at + kColumnNames[i] + " " + quoted_field(field) +
                                " debe ser mayor que 0");
      } else {
        *values[i] = v;
      }
    }
    // Tested only on a line without other mistakes: an unreadable time also leaves its optional
    // empty, and would be reported a second time as missing.
    if (file.mistakes.size() == before &&
        r.ratings.short_time_ka.has_value() != r.ratings.short_time_s.has_value()) {
      file.mistakes.push_back(at +
                              "la corriente de corta duración y su tiempo van juntos (o los "
                              "dos '-')");
    }
    if (file.mistakes.size() == before) file.ratings.push_back(r);
  });
  return file;
}

BusRatingTable ratings_of_buses(const CaseData& data, const std::vector<RatingLine>& ratings) {
  BusRatingTable table;
  table.by_bus.resize(static_cast<std::size_t>(data.bus_rows()) + 1);
  // One entry per bus number, 0 until a line names the bus, as bus_of_line expects.
  std::vector<int> named_on(table.by_bus.size(), 0);
  for (const RatingLine& r : ratings) {
    const int bus =
        bus_of_line(data, r.bus, r.line, named_on, "sus valores asignados", table.mistakes);
    // For a bus named twice the first line's ratings stand, since bus_of_line returns 0 for the
    // second.
    if (bus != 0) table.by_bus[static_cast<std::size_t>(bus)] = r.ratings;
  }
  return table;
}

}  // namespace kestro
