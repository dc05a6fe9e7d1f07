// The Spanish manual page says what the English one says.
//
// docs/kestro.es.1 is a translation of docs/kestro.1, kept by hand.  What a
// translation must not change is compared here: the title line's date and
// version, the sections in their order (through the table of headings
// below), the entries of each section, every option the pages mention, the
// quoted diagnostics and the example blocks.  Each failure names what one
// page has and the other lacks, so that whoever changes the English page
// knows what to mirror in the Spanish one.
#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "test_support.h"

namespace kestro::testing {
namespace {

// Both paths are relative to the source folder and also become the name of the parsed page, which
// the messages print. The comparison tests at the end look for these names literally, so a renamed
// page needs its expected messages changed too.
constexpr std::string_view kEnglish = "docs/kestro.1";
constexpr std::string_view kSpanish = "docs/kestro.es.1";

// The Spanish heading of every English section, as the Spanish page writes
// it (accented letters as groff escapes).  A new section of the English page
// needs its line here and its translation in docs/kestro.es.1.
const std::map<std::string, std::string>& spanish_headings() {
  // The keys are headings as parse_page leaves them, trimmed and without quotes. The macro is not
  // part of the table: translated() puts the English one in front, so a .SS must stay a .SS in the
  // Spanish page.
  static const std::map<std::string, std::string> table = {
      {"NAME", "NOMBRE"},
      {"SYNOPSIS", "SINOPSIS"},
      {"DESCRIPTION", "DESCRIPCI\\['O]N"},
      {"OPTIONS", "OPCIONES"},
      {"BATCH STUDIES", "ESTUDIOS POR LOTES"},
      {"FAULTS AWAY FROM THE BUSES", "FALLAS FUERA DE LAS BARRAS"},
      {"RATING STUDY", "ESTUDIO PARA DIMENSIONAR EQUIPOS"},
      {"DIALOGUE", "DI\\['A]LOGO"},
      {"FILES", "ARCHIVOS"},
      {"RESULTS", "RESULTADOS"},
      {"LIMITS", "L\\['I]MITES"},
      {"EXIT STATUS", "ESTADO DE SALIDA"},
      {"DIAGNOSTICS", "DIAGN\\['O]STICOS"},
      {"ENVIRONMENT", "ENTORNO"},
      {"EXAMPLES", "EJEMPLOS"},
      {"DIFFERENCES FROM EARLIER VERSIONS", "DIFERENCIAS CON VERSIONES ANTERIORES"},
  };
  return table;
}

// One line of a page, with the number it has in the file; comment lines are counted although they
// are not kept.
struct Line {
  int number = 0;  // from 1
  std::string text;
};

struct Section {
  std::string macro;    // "SH" or "SS"
  std::string heading;  // without its quotes
  int line = 0;
  std::vector<Line> body;

  // Rebuilds the heading without quotes, so that .SH "EXIT STATUS" and .SH EXIT STATUS compare
  // equal. The result always begins with a dot, which keeps it apart from the "" and "?" used for
  // unknown headings.
  std::string written() const { return "." + macro + " " + heading; }
};

// A parsed page. The lines include the headings and what stands before the first one, such as .TH;
// a section's body holds copies of its own lines.
struct Page {
  std::string name;
  std::vector<Line> lines;      // every line but the comments
  std::vector<Section> sections;
};

// substr stops at the end of the text, so a text shorter than the prefix simply compares unequal.
bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return "";
  const auto last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

// The name of a request line (".TP" -> "TP"), "" for a text line.
std::string request(std::string_view text) {
  // Only the dot counts as a control character here; a request written with an apostrophe is taken
  // for text.
  if (text.empty() || text[0] != '.') return "";
  const auto end = text.find_first_of(" \t");
  // For ".TP 4" the blank is at 3, so two characters are taken from position 1: "TP". With a blank
  // right after the dot the name comes out empty.
  return std::string(text.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1));
}

// The arguments of a request line, double quotes grouping.
std::vector<std::string> arguments(std::string_view text) {
  std::vector<std::string> out;
  // Starting at the first blank skips the request's own name; a request without any blank has no
  // arguments.
  std::size_t i = text.find_first_of(" \t");
  while (i != std::string_view::npos && i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    // Blanks at the end of the line stop here, so they add no empty word.
    if (i >= text.size()) break;
    std::string word;
    // A quoted word keeps its blanks, and "" gives an empty word. Without a closing quote the word
    // runs to the end of the line, and the step past the quote then leaves i beyond the size,
    // which ends the outer loop. A doubled quote is not an escape: "a""b" gives the two words a
    // and b.
    if (text[i] == '"') {
      ++i;
      while (i < text.size() && text[i] != '"') word += text[i++];
      ++i;
    } else {
      while (i < text.size() && text[i] != ' ' && text[i] != '\t') word += text[i++];
    }
    out.push_back(word);
  }
  return out;
}

// Splits the text into numbered lines in a single pass and files each one under the latest heading
// seen. It takes text rather than a path so that the comparison tests can parse altered copies of
// the real pages.
Page parse_page(std::string name, std::string_view text) {
  Page page;
  page.name = std::move(name);
  int number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    // A last line without a newline still counts; start then becomes size + 1, which ends the
    // loop.
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    start = end + 1;
    // Counted before comments are skipped, so that the numbers in the messages are those of the
    // file.
    ++number;
    // With the carriage return dropped, a page saved with CRLF line ends compares equal to one
    // saved with LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Only whole-line comments are left out; a comment that follows text on a line stays part of
    // it.
    if (starts_with(line, ".\\\"") || starts_with(line, "'\\\"")) continue;
    page.lines.push_back({number, line});
    const std::string name_of = request(line);
    if (name_of == "SH" || name_of == "SS") {
      // The three characters skipped are the dot and the two letters of the macro. A bare .SH
      // leaves an empty heading, not an error.
      std::string heading = trimmed(std::string_view(line).substr(3));
      // The size check keeps a heading that is a single quote from matching as both its opening
      // and its closing one.
      if (heading.size() >= 2 && heading.front() == '"' && heading.back() == '"') {
        heading = heading.substr(1, heading.size() - 2);
      }
      page.sections.push_back({name_of, heading, number, {}});
    } else if (!page.sections.empty()) {
      page.sections.back().body.push_back({number, line});
    }
  }
  return page;
}

Page load_page(std::string_view relative) {
  return parse_page(std::string(relative), read_file(source_dir() / fs::path(relative)));
}

// Every problem starts on a new line, so the list reads as a block under the failure message.
std::string joined(const std::vector<std::string>& problems) {
  std::string out;
  for (const std::string& problem : problems) out += "\n  " + problem;
  return out;
}

// --- what a translation keeps ---------------------------------------------

// The Spanish heading that the English section should have, "" when the table
// does not know the English heading.
std::string translated(const Section& english) {
  const auto found = spanish_headings().find(english.heading);
  // A known heading keeps its macro: .SH FILES becomes ".SH ARCHIVOS".
  return found == spanish_headings().end() ? "" : "." + english.macro + " " + found->second;
}

// Compares the headings the Spanish page should have with those it has, first by how many there
// are of each and then by order. Unknown English headings are reported on the way.
std::vector<std::string> section_differences(const Page& en, const Page& es) {
  std::vector<std::string> problems;
  std::vector<std::string> expected;
  for (const Section& section : en.sections) {
    const std::string spanish = translated(section);
    if (spanish.empty()) {
      problems.push_back(en.name + " line " + std::to_string(section.line) + " has the section " +
                         section.written() +
                         ", which the table of headings in tests/app/manual_pages_test.cpp does "
                         "not know: add its Spanish heading there and the translated section to " +
                         es.name);
      // The placeholder keeps expected[i] in step with en.sections[i], which the loop over missing
      // sections relies on. No real heading equals it, so the two lists cannot match while a
      // heading is unknown.
      expected.push_back("?");
    } else {
      expected.push_back(spanish);
    }
  }
  std::vector<std::string> actual;
  for (const Section& section : es.sections) actual.push_back(section.written());
  if (expected == actual) return problems;

  // Multisets count repeated headings: a heading wanted twice and present once is reported, which
  // a plain set would miss.
  const std::multiset<std::string> have(actual.begin(), actual.end());
  const std::multiset<std::string> want(expected.begin(), expected.end());
  bool counted = false;
  for (std::size_t i = 0; i < en.sections.size(); ++i) {
    if (expected[i] == "?" || have.count(expected[i]) >= want.count(expected[i])) continue;
    problems.push_back(es.name + " lacks the section " + expected[i] + " (" +
                       en.sections[i].written() + ", line " + std::to_string(en.sections[i].line) +
                       " of " + en.name + ")");
    counted = true;
  }
  // The same test the other way round. The translation of a section unknown to the table also
  // shows up here, since nothing in the wanted list stands for it.
  for (const Section& section : es.sections) {
    if (want.count(section.written()) >= have.count(section.written())) continue;
    problems.push_back(es.name + " line " + std::to_string(section.line) + " has the section " +
                       section.written() + ", which " + en.name + " does not have");
    counted = true;
  }
  // The order is blamed only when nothing else was found: the lists then hold the same headings
  // but differ, so their order must be what is wrong. A missing section would shift all that
  // follow and make this message misleading.
  if (!counted && problems.empty()) {
    std::string order;
    for (const std::string& heading : expected) order += "\n    " + heading;
    problems.push_back("the sections of " + es.name + " are not in the order of " + en.name +
                       "; it should read:" + order);
  }
  return problems;
}

// The Spanish section that translates an English one, nullptr if none does.
const Section* counterpart(const Section& english, const Page& es) {
  // An unknown heading translates to "", which equals no written heading, so the search ends in
  // nullptr. When a heading is repeated, the first section that carries it is returned.
  const std::string spanish = translated(english);
  for (const Section& section : es.sections) {
    if (section.written() == spanish) return &section;
  }
  return nullptr;
}

// Tagged paragraphs (.TP, .TQ), indented ones (.IP) and example blocks (.nf)
// of each section: one of them more or less is an entry not translated.
std::vector<std::string> entry_differences(const Page& en, const Page& es) {
  // Only the number of each macro is compared, section by section. Entries that changed places
  // within a section are not noticed here.
  std::vector<std::string> problems;
  for (const Section& english : en.sections) {
    const Section* spanish = counterpart(english, es);
    if (spanish == nullptr) continue;  // reported by section_differences
    for (const char* macro : {"TP", "TQ", "IP", "nf"}) {
      // The macro name must match in full; its arguments do not matter, so ".TP" and ".TP 4" both
      // count.
      const auto count = [macro](const Section& section) {
        int n = 0;
        for (const Line& line : section.body) n += request(line.text) == macro ? 1 : 0;
        return n;
      };
      const int want = count(english);
      const int have = count(*spanish);
      if (want == have) continue;
      problems.push_back("section " + spanish->written() + " (" + english.written() + "): " + en.name +
                         " has " + std::to_string(want) + " ." + macro + ", " + es.name + " has " +
                         std::to_string(have));
    }
  }
  return problems;
}

// The options a page mentions: every \-\-name (and the bare \-\- that ends
// the options) and every \-x written as a word of its own, font escapes
// taken for blanks.  Each with the first line that mentions it.
std::map<std::string, int> options(const Page& page) {
  // Covers the three spellings \f[name], \f(xx and \fx. The one-character form comes last, as it
  // would otherwise match only the bracket of the longer ones and leave the rest in the text.
  static const std::regex font(R"(\\f(\[[^\]]*\]|\(..|.))");
  // The option is group 1. A line start, blank or punctuation must stand before it, and the end or
  // such a mark after it. The mark after is only looked at, not consumed, so it can also be the
  // one before the next option. In \-j1.0E10 a digit follows the letter, so nothing matches.
  static const std::regex option(
      R"re((?:^|[\s"'(\[,|])(\\-\\-(?:[a-z0-9]+(?:\\-[a-z0-9]+)*)?|\\-[A-Za-z]+)(?=$|[\s"'),.;:=|\]]))re");
  std::map<std::string, int> found;
  for (const Line& line : page.lines) {
    // The match iterators point into this string, so it has to be a named variable that outlives
    // the inner loop.
    const std::string text = std::regex_replace(line.text, font, " ");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator();
         ++it) {
      std::string name = (*it)[1].str();
      // Drops the backslash of each escaped hyphen: \-\-all\-buses becomes --all-buses. After the
      // erasure the hyphen stands at pos, so the search goes on from pos + 1.
      for (auto pos = name.find("\\-"); pos != std::string::npos; pos = name.find("\\-", pos + 1)) {
        name.erase(pos, 1);
      }
      // emplace leaves an existing entry alone, which is what keeps the line of the first mention.
      found.emplace(name, line.number);
    }
  }
  return found;
}

std::vector<std::string> option_differences(const Page& en, const Page& es) {
  std::vector<std::string> problems;
  // Both maps are keyed by the unescaped name, so font and layout around an option make no
  // difference, nor does how often it is mentioned.
  const auto in_en = options(en);
  const auto in_es = options(es);
  for (const auto& [name, line] : in_en) {
    if (in_es.count(name) == 0) {
      problems.push_back(es.name + " never mentions the option " + name + " (" + en.name + " line " +
                         std::to_string(line) + ")");
    }
  }
  for (const auto& [name, line] : in_es) {
    if (in_en.count(name) == 0) {
      problems.push_back(es.name + " line " + std::to_string(line) + " mentions the option " + name +
                         ", which " + en.name + " never does");
    }
  }
  return problems;
}

// The program's diagnostics as the pages quote them: the lines that begin
// .B "kestro:, in their order.
std::vector<Line> diagnostics(const Page& page) {
  std::vector<Line> out;
  for (const Line& line : page.lines) {
    // The match is literal: one blank after .B, then the opening quote. A diagnostic set with
    // another macro or spacing is not collected.
    if (starts_with(line.text, ".B \"kestro:")) out.push_back(line);
  }
  return out;
}

// Works like section_differences: counts of each text first, order only when the counts agree. The
// text is the whole line, so a change in quoting or spacing also counts as a difference.
std::vector<std::string> diagnostic_differences(const Page& en, const Page& es) {
  std::vector<std::string> problems;
  const std::vector<Line> want = diagnostics(en);
  const std::vector<Line> have = diagnostics(es);
  std::multiset<std::string> have_texts;
  std::multiset<std::string> want_texts;
  for (const Line& line : have) have_texts.insert(line.text);
  for (const Line& line : want) want_texts.insert(line.text);
  for (const Line& line : want) {
    if (have_texts.count(line.text) < want_texts.count(line.text)) {
      problems.push_back(es.name + " lacks the diagnostic " + line.text + " (" + en.name + " line " +
                         std::to_string(line.number) + ")");
    }
  }
  for (const Line& line : have) {
    if (want_texts.count(line.text) < have_texts.count(line.text)) {
      problems.push_back(es.name + " line " + std::to_string(line.number) + " quotes the diagnostic " +
                         line.text + ", which " + en.name + " does not");
    }
  }
  // With no problem so far, both pages quote the same texts equally often. The two lists are thus
  // of equal length, and have[i] exists for every i.
  if (problems.empty()) {
    for (std::size_t i = 0; i < want.size(); ++i) {
      if (want[i].text == have[i].text) continue;
      problems.push_back(es.name + " line " + std::to_string(have[i].number) + " quotes " + have[i].text +
                         " where " + en.name + " line " + std::to_string(want[i].number) + " has " +
                         want[i].text + " (the diagnostics go in the same order)");
      // One moved diagnostic shifts those after it, so only the first mismatch is reported.
      break;
    }
  }
  return problems;
}

// The example blocks (.nf to .fi), which a translation copies as they are.
std::vector<std::vector<Line>> examples(const Page& page) {
  // A second .nf before the .fi opens a new block, and a block never closed runs to the end of the
  // page. Other requests inside a block are kept as lines of it.
  std::vector<std::vector<Line>> blocks;
  bool inside = false;
  for (const Line& line : page.lines) {
    const std::string name = request(line.text);
    if (name == "nf") {
      inside = true;
      blocks.emplace_back();
    } else if (name == "fi") {
      inside = false;
    } else if (inside) {
      blocks.back().push_back(line);
    }
  }
  return blocks;
}

std::vector<std::string> example_differences(const Page& en, const Page& es) {
  std::vector<std::string> problems;
  const auto want = examples(en);
  const auto have = examples(es);
  // A different number of blocks does not end the comparison; the blocks both pages have are still
  // compared in pairs.
  if (want.size() != have.size()) {
    problems.push_back(en.name + " has " + std::to_string(want.size()) + " example blocks (.nf), " +
                       es.name + " has " + std::to_string(have.size()));
  }
  for (std::size_t b = 0; b < want.size() && b < have.size(); ++b) {
    // Runs to the end of the longer block, so that surplus lines on either side are compared with
    // the end marker and reported.
    for (std::size_t i = 0; i < want[b].size() || i < have[b].size(); ++i) {
      const std::string w = i < want[b].size() ? want[b][i].text : "(end of the block)";
      const std::string h = i < have[b].size() ? have[b][i].text : "(end of the block)";
      if (w == h) continue;
      const int line = i < want[b].size() ? want[b][i].number : want[b].empty() ? 0 : want[b].back().number;
      problems.push_back("example block " + std::to_string(b + 1) + ": " + en.name + " line " +
                         std::to_string(line) + " reads \"" + w + "\", " + es.name + " reads \"" + h + "\"");
      // Later lines of the block may only be shifted by this difference, so the next block is
      // taken up instead.
      break;
    }
  }
  return problems;
}

// --- the pages of the project ----------------------------------------------

class ManualPages : public ::testing::Test {
 protected:
  // The pages are read once for all tests of the suite, which share them through const references.
  // en() and es() may be used only between this call and TearDownTestSuite.
  static void SetUpTestSuite() {
    english_ = new Page(load_page(kEnglish));
    spanish_ = new Page(load_page(kSpanish));
  }
  static void TearDownTestSuite() {
    delete english_;
    delete spanish_;
  }
  static const Page& en() { return *english_; }
  static const Page& es() { return *spanish_; }

 private:
  static inline Page* english_ = nullptr;
  static inline Page* spanish_ = nullptr;
};

TEST_F(ManualPages, TheReadingFindsWhatThePagesHold) {
  // A reading that found nothing would make every comparison below pass.
  ASSERT_GE(en().sections.size(), 10U);
  // front() needs a section to exist; the assertion above ends the test before this line when
  // there is none.
  EXPECT_EQ(en().sections.front().written(), ".SH NAME");
  const auto found = options(en());
  // "--" is the bare end-of-options mark, and "-as" is one name because the pattern takes all the
  // letters after a single hyphen together.
  for (const char* name : {"--faults", "--all-buses", "--zf", "--summary", "--mva", "--csv", "--help",
                           "--version", "--", "-f", "-a", "-z", "-s", "-m", "-c", "-h", "-V", "-as"}) {
    EXPECT_EQ(found.count(name), 1U) << name;
  }
  EXPECT_EQ(found.count("-j"), 0U) << "-j1.0E10 is an impedance, not an option";
  // This name would turn up if the tail of --all-buses were read as an option of its own.
  EXPECT_EQ(found.count("-buses"), 0U);
  EXPECT_GE(diagnostics(en()).size(), 10U);
  EXPECT_GE(examples(en()).size(), 5U);
}

TEST_F(ManualPages, TitleLinesGiveTheSameDateAndVersion) {
  // Without a .TH line the list is empty, which the size assertions below turn into a readable
  // failure.
  const auto title = [](const Page& page) {
    for (const Line& line : page.lines) {
      if (request(line.text) == "TH") return arguments(line.text);
    }
    return std::vector<std::string>{};
  };
  std::vector<std::string> en_title = title(en());
  std::vector<std::string> es_title = title(es());
  ASSERT_GE(en_title.size(), 4U) << en().name << " has no .TH line with name, section, date and version";
  ASSERT_GE(es_title.size(), 4U) << es().name << " has no .TH line with name, section, date and version";
  // Arguments after the fourth are cut off before comparing, so the pages may differ in them.
  en_title.resize(4);
  es_title.resize(4);
  EXPECT_EQ(es_title, en_title) << es().name << " must carry the name, section, date and version of "
                                << en().name;
}

TEST_F(ManualPages, SpanishSectionsAreTheEnglishOnesInOrder) {
  const auto problems = section_differences(en(), es());
  EXPECT_TRUE(problems.empty()) << joined(problems);
}

TEST_F(ManualPages, EachSectionHasTheSameEntriesAndExamples) {
  const auto problems = entry_differences(en(), es());
  EXPECT_TRUE(problems.empty()) << joined(problems);
}

TEST_F(ManualPages, BothMentionTheSameOptions) {
  const auto problems = option_differences(en(), es());
  EXPECT_TRUE(problems.empty()) << joined(problems);
}

TEST_F(ManualPages, BothQuoteTheSameDiagnostics) {
  const auto problems = diagnostic_differences(en(), es());
  EXPECT_TRUE(problems.empty()) << joined(problems);
}

TEST_F(ManualPages, ExamplesAreCopiedAsTheyAre) {
  const auto problems = example_differences(en(), es());
  EXPECT_TRUE(problems.empty()) << joined(problems);
}

// groff reads its input as Latin-1 unless told otherwise; escapes such as
// \['a] and \[~n] render the same everywhere.
TEST_F(ManualPages, SpanishPageWritesItsAccentsAsEscapes) {
  // The raw file is read instead of the parsed page, so that comment lines are checked as well.
  const std::string text = read_file(source_dir() / fs::path(kSpanish));
  int line = 1;
  for (const char ch : text) {
    if (ch == '\n') ++line;
    // Where char is signed, a byte such as 0xC3 is negative and would never reach 0x80 without the
    // cast.
    if (static_cast<unsigned char>(ch) >= 0x80) {
      ADD_FAILURE() << kSpanish << " line " << line
                    << " holds a byte beyond ASCII: write accented letters as groff escapes "
                       "(\\['a], \\['e], \\[~n], \\['O], ...)";
      // One failure is enough: an accented letter in UTF-8 alone would give two.
      return;
    }
  }
}

// --- the comparisons name what is missing ------------------------------------

std::string without_line(std::string text, std::string_view line) {
  // Removes the first match together with its newline: 11 + 1 characters for ".SH ENTORNO". When
  // the page no longer has the line, the expectation fails by naming it and the text is returned
  // unchanged.
  const auto at = text.find(std::string(line) + "\n");
  EXPECT_NE(at, std::string::npos) << line;
  if (at != std::string::npos) text.erase(at, line.size() + 1);
  return text;
}

// The new text goes in right after the newline of the line found. It may hold several lines of its
// own, and its last newline is added here.
std::string with_line_after(std::string text, std::string_view after, std::string_view line) {
  const auto at = text.find(std::string(after) + "\n");
  EXPECT_NE(at, std::string::npos) << after;
  if (at != std::string::npos) text.insert(at + after.size() + 1, std::string(line) + "\n");
  return text;
}

bool mentions(const std::vector<std::string>& problems, std::string_view part) {
  for (const std::string& problem : problems) {
    if (problem.find(part) != std::string::npos) return true;
  }
  return false;
}

TEST(ManualPageComparison, NamesTheSectionAndTheEntryTheSpanishPageLacks) {
  const std::string en_text = read_file(source_dir() / fs::path(kEnglish));
  const std::string es_text = read_file(source_dir() / fs::path(kSpanish));
  const Page en = parse_page(std::string(kEnglish), en_text);

  // Only the heading goes; its body then belongs to the section before it. The expected text stops
  // at the word "line", so it does not depend on where the section stands in the English page.
  const Page no_environment = parse_page(std::string(kSpanish), without_line(es_text, ".SH ENTORNO"));
  const auto sections = section_differences(en, no_environment);
  EXPECT_TRUE(mentions(sections, "docs/kestro.es.1 lacks the section .SH ENTORNO (.SH ENVIRONMENT, line"))
      << joined(sections);

  // Moving the heading below .SH EJEMPLOS leaves every count as it was, so the order check is the
  // one that has to speak.
  const Page swapped = parse_page(
      std::string(kSpanish),
      with_line_after(without_line(es_text, ".SH ENTORNO"), ".SH EJEMPLOS", ".SH ENTORNO"));
  const auto order = section_differences(en, swapped);
  EXPECT_TRUE(mentions(order, "are not in the order of docs/kestro.1")) << joined(order);

  // The English page must end in a newline, or the added heading would join its last line and not
  // be seen as a request.
  const Page new_section = parse_page(std::string(kEnglish), en_text + ".SH BUGS\nNone known.\n");
  const auto unknown = section_differences(new_section, parse_page(std::string(kSpanish), es_text));
  EXPECT_TRUE(mentions(unknown, "has the section .SH BUGS, which the table of headings"))
      << joined(unknown);

  const Page one_entry_more =
      parse_page(std::string(kEnglish), with_line_after(en_text, ".SH FILES", ".TP\n.I /etc/kestro\nNone."));
  const auto entries = entry_differences(one_entry_more, parse_page(std::string(kSpanish), es_text));
  // The 5 is made of the page's own .TP entries under FILES and the one added above, so it changes
  // whenever that section gains or loses an entry.
  EXPECT_TRUE(mentions(entries, "section .SH ARCHIVOS (.SH FILES): docs/kestro.1 has 5 .TP")) << joined(entries);
}

TEST(ManualPageComparison, NamesTheOptionAndTheDiagnosticTheSpanishPageLacks) {
  const std::string en_text = read_file(source_dir() / fs::path(kEnglish));
  const Page es = load_page(kSpanish);

  // The added line gives both forms in one .BR request, with a quoted comma between them, so it
  // also checks that both are found on a single line.
  const Page new_option = parse_page(
      std::string(kEnglish), with_line_after(en_text, ".SH OPTIONS", ".TP\n.BR \\-q \", \" \\-\\-quiet\\-run\nQuiet."));
  const auto options_missing = option_differences(new_option, es);
  EXPECT_TRUE(mentions(options_missing, "docs/kestro.es.1 never mentions the option --quiet-run (docs/kestro.1 line"))
      << joined(options_missing);
  // The blank after -q makes sure the name ends there and is not the start of a longer one.
  EXPECT_TRUE(mentions(options_missing, "never mentions the option -q ")) << joined(options_missing);

  // Here the option touches font escapes on both sides. It is found only because options() turns
  // them into blanks; otherwise the B of \fB would stand right before it.
  const Page font_option = parse_page(std::string(kEnglish), en_text + "Use \\fB\\-x\\fR here.\n");
  EXPECT_TRUE(mentions(option_differences(font_option, es), "the option -x "));

  const std::string diagnostic = ".B \"kestro: EJEMPLO.CCC: nada que calcular\"";
  const Page new_diagnostic = parse_page(
      std::string(kEnglish), with_line_after(en_text, ".SH DIAGNOSTICS", ".TP\n" + diagnostic + "\nNothing."));
  const auto diagnostics_missing = diagnostic_differences(new_diagnostic, es);
  EXPECT_TRUE(mentions(diagnostics_missing, "docs/kestro.es.1 lacks the diagnostic " + diagnostic))
      << joined(diagnostics_missing);

  // A diagnostic the translation rewrote is one missing and one unknown.
  const std::string es_text = read_file(source_dir() / fs::path(kSpanish));
  // This must be a whole line of the Spanish page, character for character, or without_line
  // reports it as not found.
  const std::string quoted = ".B \"kestro: corrida interrumpida desde el teclado (SIGINT)\"";
  // The new wording goes under another section, which does no harm: diagnostics() reads the whole
  // page, and the order is not checked once the counts differ.
  const Page reworded = parse_page(
      std::string(kSpanish),
      with_line_after(without_line(es_text, quoted), ".SH ENTORNO", ".B \"kestro: corrida interrumpida (SIGINT)\""));
  const auto rewritten = diagnostic_differences(parse_page(std::string(kEnglish), en_text), reworded);
  EXPECT_TRUE(mentions(rewritten, "lacks the diagnostic " + quoted)) << joined(rewritten);
  EXPECT_TRUE(mentions(rewritten, "quotes the diagnostic .B \"kestro: corrida interrumpida (SIGINT)\""))
      << joined(rewritten);
}

}  // namespace
}  // namespace kestro::testing
