// The layout compiler: what it accepts besides the plain form (blanks,
// commas, lower case, a layout built into a blank-padded buffer) and what
// it refuses loudly.
#include "io/layout.h"

#include <gtest/gtest.h>

#include <string>

#include "io_test_support.h"

namespace kestro::testing {
namespace {

struct Malformed {
  const char* layout;
  const char* complaint;  // part of the LayoutError message
};

void PrintTo(const Malformed& m, std::ostream* os) { *os << m.layout; }

class MalformedLayout : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedLayout, IsRefusedWithThePositionOfTheFault) {
  const Malformed& m = GetParam();
  try {
    const Layout layout(m.layout);
    FAIL() << m.layout << " was accepted";
  } catch (const LayoutError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find(m.complaint), std::string::npos) << what;
    EXPECT_NE(what.find(std::string("layout ") + m.layout), std::string::npos) << what;
    EXPECT_NE(what.find("at position"), std::string::npos) << what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, MalformedLayout,
    ::testing::Values(Malformed{"", "must begin with '('"}, Malformed{"I3", "must begin with '('"},
                      Malformed{"(I3", "missing ')'"}, Malformed{"(I3))", "text after"},
                      Malformed{"(I3)x", "text after"}, Malformed{"(2(I3)", "missing ')'"},
                      Malformed{"(Q3)", "unknown descriptor"},
                      Malformed{"(E12.4)", "unknown descriptor"},
                      Malformed{"(I3:)", "unknown descriptor"}, Malformed{"(F7)", "F needs w.d"},
                      Malformed{"(F7.)", "a number expected"}, Malformed{"(F0.2)", "F needs a width"},
                      Malformed{"(I)", "a number expected"}, Malformed{"(I0)", "I needs a width"},
                      Malformed{"(A0)", "A needs a width"}, Malformed{"(T)", "a number expected"},
                      Malformed{"(T0)", "columns count from 1"},
                      Malformed{"(2T5)", "T takes no repeat count"},
                      Malformed{"(0X)", "must not be zero"},
                      Malformed{"(0('no'),'yes')", "must not be zero"},
                      Malformed{"(3X,0(I2))", "must not be zero"},
                      Malformed{"('abc)", "unterminated text"}, Malformed{"(H)", "H needs a character count"},
                      Malformed{"(5Habc)", "H text runs past the end"},
                      Malformed{"(70000X)", "number too large"},
                      Malformed{"(F8.300)", "too many decimals"},
                      Malformed{"(100(100(I1)))", "unrolled"}));

// Layouts that must write the same records as their plain form.
struct Equivalent {
  const char* plain;
  const char* written;
  const char* kinds;  // the items: I, A or F for each field
};

void PrintTo(const Equivalent& e, std::ostream* os) { *os << e.written; }

class EquivalentLayout : public ::testing::TestWithParam<Equivalent> {};

TEST_P(EquivalentLayout, WritesWhatThePlainFormWrites) {
  const Equivalent& e = GetParam();
  std::vector<Value> values;
  for (const char* k = e.kinds; *k != '\0'; ++k) {
    values.push_back(*k == 'I' ? Value::integer(7) : *k == 'A' ? Value::chars("BARRA1") : Value::real(0.5f));
  }
  EXPECT_EQ(screen_of({{e.written, values}}), screen_of({{e.plain, values}})) << e.written;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, EquivalentLayout,
    ::testing::Values(
        // Blanks between descriptors, inside numbers and after the layout
        // (a layout built into a 50-character buffer ends in blanks).
        Equivalent{"(T5,I3,A6,F6.3)", " ( T 5 , I 3 ,A6 , F6 . 3 )  ", "IAF"},
        Equivalent{"(12X,I3)", "(1 2X,I3)", "I"},
        Equivalent{"(4X,3(1X,I2))", "(4X, 3(1X,I2))                                    ", "III"},
        // Commas may be left out where nothing is ambiguous; case is free.
        Equivalent{"(I3,/,A6,F6.3)", "(I3/A6F6.3)", "IAF"},
        Equivalent{"(T5,I3,A6,F6.3)", "(t5,i3,a6,f6.3)", "IAF"},
        // Repeat counts on descriptors and on texts.
        Equivalent{"(I3,I3)", "(2I3)", "II"}, Equivalent{"('ab','ab','ab',I3)", "(3('ab'),I3)", "I"},
        Equivalent{"(/,/,I3)", "(2/,I3)", "I"}, Equivalent{"('it''s',I3)", "(4Hit's,I3)", "I"}));

TEST(Layout, ReversionPointIsTheLastGroupAtTheOuterLevel) {
  struct Case {
    const char* text;
    std::size_t reversion;
    bool data_after;
  };
  const Case cases[] = {
      {"(I3,'x')", 0, true},               // no group: the whole layout
      {"(I3,2(1X,I2),'e')", 1, true},      // the group with its repeat count
      {"(I2,(I3,(I1)),'e')", 1, true},     // the outer group, not the inner one
      {"(2(I1),'a',(A2),'b')", 3, true},   // the last of two groups
      {"(I2,2('-'))", 1, false},           // a group of texts takes no items
      {"(T5,70('-'))", 1, false},
  };
  for (const Case& c : cases) {
    const Layout layout(c.text);
    EXPECT_EQ(layout.reversion_point(), c.reversion) << c.text;
    EXPECT_EQ(layout.data_after_reversion(), c.data_after) << c.text;
  }
}

TEST(Layout, DescriptorsAreNamedForDiagnostics) {
  const Layout layout("(A,A6,I3,F7.4,2X,T5,/,$,2(3X,I1))");
  std::vector<std::string> names;
  for (const LayoutOp& op : layout.ops()) names.push_back(describe(op));
  // The moves before the reversion point keep an operation of their own.
  EXPECT_EQ(names, (std::vector<std::string>{"A", "A6", "I3", "F7.4", "/", "$", "I1", "I1"}));
  EXPECT_EQ(describe(Layout("(I1,1X,T9,(I2))").ops()[1]), "T9");
  EXPECT_EQ(describe(Layout("(I1,1X,2X,(I2))").ops()[1]), "3X");
}

// Every run of X and T is folded into the operation after it: X adds to
// the move, T sets it; moves at the end of the layout are dropped.
TEST(Layout, MovesFoldIntoTheOperationAfterThem) {
  struct Case {
    const char* text;
    std::size_t op;  // the operation that carries the move
    Move move;
    std::uint32_t columns;
    std::size_t ops;  // operations in all
  };
  const Case cases[] = {
      {"(I3,2X,3X,A2)", 1, Move::kRight, 5, 2},
      {"(I3,2X,T10,1X,A2)", 1, Move::kToColumn, 10, 2},
      {"(T5,'x')", 0, Move::kToColumn, 4, 1},
      {"(4X,/,I1)", 0, Move::kRight, 4, 2},
      {"(I1,4X,T3)", 0, Move::kNone, 0, 1},
      {"(I1,2X,(1X,I2))", 1, Move::kRight, 2, 3},  // kept apart from the reversion point
      {"(I1,2X,(1X,I2))", 2, Move::kRight, 1, 3},
  };
  for (const Case& c : cases) {
    const Layout layout(c.text);
    ASSERT_EQ(layout.ops().size(), c.ops) << c.text;
    EXPECT_EQ(layout.ops()[c.op].move, c.move) << c.text;
    EXPECT_EQ(layout.ops()[c.op].columns, c.columns) << c.text;
  }
}

// The ready image of a layout's records: texts in place, blanks in the
// gaps and fields, each field's column and the record's length where a
// WRITE stops for want of an item.
TEST(LayoutImage, TextsInPlaceFieldsBlankStopsWhereTheWalkWould) {
  const Layout layout("(T3,'ab',I2,'c',/,1X,'d',F5.1)");
  const RecordImage& image = layout.image();
  ASSERT_TRUE(image.present());
  EXPECT_EQ(image.whole(), records({"  ab  c", " d     "}));
  EXPECT_TRUE(image.serves(2));
  EXPECT_FALSE(image.serves(3));  // a third item starts the layout again
  const auto& fields = image.fields();
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0].kind, OpKind::kI);
  EXPECT_EQ(fields[0].column, 4u);
  EXPECT_EQ(fields[0].extent, 4u);  // "  ab" when there is no item for I2
  EXPECT_EQ(fields[0].record_at, 0u);
  EXPECT_EQ(fields[1].kind, OpKind::kF);
  EXPECT_EQ(fields[1].column, 2u);
  EXPECT_EQ(fields[1].extent, 2u);
  EXPECT_EQ(fields[1].record_at, 7 + kEnd.size());
}

// Only layouts whose columns are fixed and that never write over what they
// wrote have an image; the others are walked as they stand.
TEST(LayoutImage, OnlyForFixedColumnsWrittenLeftToRight) {
  struct Case {
    const char* layout;
    bool image;
  };
  for (const Case& c : {Case{"(T7,A6,3(5X,F6.3,2X,F7.2))", true},
                        Case{"(T5,A6,T12,A6,8(F7.3,F7.2))", true},
                        Case{"(/,/,/,T29,24('='),/,T30,'RESULTADOS DE LA FALLA')", true},
                        Case{"(A1,$)", true},
                        Case{"(T10,'x',T3,'ab')", false},
                        Case{"(T20,'a',T5,I2)", false},
                        Case{"(2X,A,3X)", false}}) {
    EXPECT_EQ(Layout(c.layout).image().present(), c.image) << c.layout;
  }
}

}  // namespace
}  // namespace kestro::testing
