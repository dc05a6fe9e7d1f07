#include "io/io_messages.h"

#include <cerrno>
#include <cstring>

#include "io/code_page.h"

namespace kestro {

namespace {

// `text` (UTF-8 when `utf8`, code page 850 otherwise) appended to `out`
// as UTF-8.
void append_as_utf8(std::string& out, std::string_view text, bool utf8) {
  if (utf8) {
    out += text;
  } else {
    append_cp850_as_utf8(out, text);
  }
}

// A value read from a file or the console, quoted for a diagnostic: the
// blanks around it left out, control bytes shown as '?'.
std::string quoted_value(std::string_view text, bool utf8) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  std::string out = "'";
  append_as_utf8(out, shown_text(text), utf8);
  out += "'";
  return out;
}

// The question being answered, in double quotes, without the blanks and
// asterisks that frame it; "" when nothing is left of it.
std::string quoted_question(const ReadPlace& at) {
  std::string_view q = at.question;
  while (!q.empty() && (q.front() == ' ' || q.front() == '*')) q.remove_prefix(1);
  while (!q.empty() && (q.back() == ' ' || q.back() == '\r' || q.back() == '*')) q.remove_suffix(1);
  if (q.empty()) return {};
  std::string text = "\"";
  append_as_utf8(text, q, at.question_utf8);
  return text + "\"";
}

}  // namespace

std::string shown_text(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) c = '?';
  }
  return out;
}

std::string reason_of(int error) {
  switch (error) {
    case 0:
      return "error del sistema";
#ifdef ENOSPC
    case ENOSPC:
      return "no queda espacio en el disco";
#endif
#ifdef EDQUOT
    case EDQUOT:
      return "se agotó el espacio asignado en el disco";
#endif
    case EACCES:
#ifdef EPERM
    case EPERM:
#endif
      return "no hay permiso";
#ifdef EROFS
    case EROFS:
      return "el disco es de solo lectura";
#endif
    case EISDIR:
      return "es una carpeta";
    case ENOENT:
#ifdef ENOTDIR
    case ENOTDIR:
#endif
      return "la carpeta no existe";
    case EBADF:
      return "está cerrado";
    case EIO:
      return "error de entrada/salida (¿se cerró la terminal?)";
#ifdef EPIPE
    case EPIPE:
      return "quien leía la salida la cerró";
#endif
#ifdef EFBIG
    case EFBIG:
      return "el archivo supera el tamaño admitido";
#endif
    default:
      return std::strerror(error);
  }
}

std::string end_of_input_message(const ReadPlace& at, const FieldNames* names) {
  std::string msg = std::string(at.source) + ": ";
  const std::string n = std::to_string(at.line);
  if (at.console) {
    if (at.terminal) {
      msg += "se cerró la entrada (fin de las respuestas)";
    } else {
      msg += at.line == 0 ? "no hay ninguna respuesta" : "las respuestas terminan en la línea " + n;
    }
    const std::string q = quoted_question(at);
    if (!q.empty()) msg += "; falta la respuesta a " + q;
    return msg;
  }
  msg += at.line == 0 ? "el archivo está vacío" : "el archivo termina en la línea " + n;
  msg += "; falta la línea " + std::to_string(at.line + 1);
  if (names != nullptr && !names->record.empty()) msg += " (" + std::string(names->record) + ")";
  return msg;
}

std::string too_long_message(const ReadPlace& at, std::size_t limit, bool answers) {
  std::string msg = std::string(at.source) + ": ";
  if (answers) {
    msg += "más de " + std::to_string(limit) + " respuestas: la corrida se detiene";
    return msg;
  }
  msg += "la línea " + std::to_string(at.line + 1) + " tiene más de " + std::to_string(limit) +
         " caracteres, el máximo que se lee";
  if (at.console) {
    const std::string q = quoted_question(at);
    if (!q.empty()) msg += " (respuesta a " + q + ")";
  }
  return msg;
}

std::string read_failure_message(const ReadPlace& at, int error) {
  std::string msg(at.source);
  msg += ": no se puede leer";
  if (at.console) {
    msg += " la respuesta";
    if (!at.question.empty()) msg += " a " + quoted_question(at);
  }
  msg += " (" + reason_of(error) + ")";
  return msg;
}

std::string field_place(const ReadPlace& at, std::size_t column, std::size_t width,
                        const FieldNames* names, std::size_t index) {
  std::string w = std::string(at.source) + ", línea " + std::to_string(at.line);
  if (at.console) {
    const std::string q = quoted_question(at);
    if (!q.empty()) w += ", respuesta a " + q;
    return w;
  }
  const std::size_t first = column + 1;
  const std::size_t last = column + width;
  w += first == last ? ", columna " + std::to_string(first)
                     : ", columnas " + std::to_string(first) + "-" + std::to_string(last);
  if (names != nullptr && index < names->fields.size()) {
    w += " (" + std::string(names->fields[index]) + ")";
  } else {
    w += " (campo " + std::to_string(index + 1) + ")";
  }
  return w;
}

std::string cut_field_message(const std::string& place, bool console) {
  return place + (console ? ": la respuesta termina sin fin de línea"
                          : ": el archivo termina a mitad del campo (línea cortada)");
}

std::string bad_field_message(const std::string& place, std::string_view field,
                              FieldFault::Kind fault, bool integer, bool field_utf8) {
  const char* what = "";
  switch (fault) {
    case FieldFault::Kind::kNotNumber:
      what = integer ? "no es un número entero" : "no es un número";
      break;
    case FieldFault::Kind::kTooLarge:
      what = "es un número demasiado grande";
      break;
    case FieldFault::Kind::kExponent:
      what = "tiene un exponente sin cifras";
      break;
  }
  return place + ": " + quoted_value(field, field_utf8) + " " + what;
}

std::string write_failure_message(const UnitDeclaration& unit, std::string_view file_name,
                                  int error) {
  std::string msg = "no se puede escribir ";
  if (unit.role == UnitRole::kOutputFile) {
    msg += std::string(unit.name) + " " + std::string(file_name);
  } else {
    msg += "en " + std::string(unit.name);
  }
  return msg + ": " + reason_of(error);
}

std::string open_failure_message(const UnitDeclaration& unit, std::string_view file_name,
                                 int error) {
  return "no se puede crear " + std::string(unit.name) + " " + std::string(file_name) + ": " +
         (error == 0 ? std::string("nombre no válido") : reason_of(error));
}

}  // namespace kestro
