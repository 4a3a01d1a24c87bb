/*
 * Checks ParseNumber on decimal and $-prefixed hexadecimal texts, first for validity and value,
 * then for the reason it gives when it refuses a text. Both suites hand it a value preset to
 * 12345, and the first demands that a refused text sets it to 0. The fault argument is optional
 * and is passed in the second suite.
 */
#include "params/parse_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "support/case_text.h"

namespace {

struct NumberCase {
  std::string text;
  bool valid;
  int32_t value;
};

void PrintTo(const NumberCase& c, std::ostream* out) {
  *out << Quoted(c.text) << " -> ";
  // The value of a refused text is 0, which would read like a parsed zero if it were printed.
  if (c.valid) {
    *out << c.value;
  } else {
    *out << "invalid";
  }
}

class ParseNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ParseNumberTest, GivesValidityAndValue) {
  const NumberCase& c = GetParam();
  // A start value that no case expects, so a call that leaves the value untouched fails.
  int32_t value = 12345;
  EXPECT_EQ(ParseNumber(c.text, &value), c.valid) << '"' << c.text << '"';
  EXPECT_EQ(value, c.value) << '"' << c.text << '"';
}

// Leading blanks and zeros are allowed, but not a tab or anything after the digits. Decimal must
// fit int32_t, while hexadecimal may fill all 32 bits and is read as two's complement, so
// $FFFFFFFF is -1. Negating $80000000 gives INT32_MIN again.
INSTANTIATE_TEST_SUITE_P(
    Syntax, ParseNumberTest,
    ::testing::Values(
        NumberCase{"0", true, 0}, NumberCase{"100", true, 100}, NumberCase{"+7", true, 7},
        NumberCase{"-0", true, 0}, NumberCase{"   42", true, 42},
        NumberCase{"000000000000000000042", true, 42}, NumberCase{"2147483647", true, INT32_MAX},
        NumberCase{"-2147483648", true, INT32_MIN}, NumberCase{"2147483648", false, 0},
        NumberCase{"-2147483649", false, 0}, NumberCase{"99999999999999999999", false, 0},
        NumberCase{"$10", true, 16}, NumberCase{"-$10", true, -16}, NumberCase{"$ff", true, 255},
        NumberCase{"$00FF", true, 255}, NumberCase{"$7FFFFFFF", true, INT32_MAX},
        NumberCase{"$FFFFFFFF", true, -1}, NumberCase{"$80000000", true, INT32_MIN},
        NumberCase{"-$80000000", true, INT32_MIN}, NumberCase{"-$FF", true, -255},
        NumberCase{"$0000000000FFFFFFFF", true, -1}, NumberCase{"$100000000", false, 0},
        NumberCase{"", false, 0}, NumberCase{"-", false, 0}, NumberCase{"+", false, 0},
        NumberCase{"$", false, 0}, NumberCase{"-$", false, 0}, NumberCase{"   ", false, 0},
        NumberCase{"42 ", false, 0}, NumberCase{"1.5", false, 0}, NumberCase{"1e3", false, 0},
        NumberCase{"0x10", false, 0}, NumberCase{"$1G", false, 0}, NumberCase{"abc", false, 0},
        NumberCase{"--1", false, 0}, NumberCase{"+-1", false, 0}, NumberCase{"$-1", false, 0},
        NumberCase{"\t1", false, 0}));

struct FaultCase {
  std::string text;
  NumberFault fault;
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << Quoted(c.text); }

class NumberFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(NumberFaultTest, TellsWhyATextIsNoNumber) {
  const FaultCase& c = GetParam();
  int32_t value = 12345;
  // Starts as kNone, so a refusal must set the fault itself.
  NumberFault fault = NumberFault::kNone;
  EXPECT_EQ(ParseNumber(c.text, &value, &fault), c.fault == NumberFault::kNone);
  EXPECT_EQ(fault, c.fault);
}

// A malformed text counts as such even when its digits are already out of range, as the trailing x
// shows, so the scan has to go on after an overflow. For hexadecimal the significant bits count,
// not the digits: $100000000 needs 33.
INSTANTIATE_TEST_SUITE_P(
    Faults, NumberFaultTest,
    ::testing::Values(
        FaultCase{"5", NumberFault::kNone}, FaultCase{"-$80000000", NumberFault::kNone},
        FaultCase{"", NumberFault::kMalformed}, FaultCase{"-", NumberFault::kMalformed},
        FaultCase{"abc", NumberFault::kMalformed}, FaultCase{"42 ", NumberFault::kMalformed},
        FaultCase{"$1G", NumberFault::kMalformed},
        FaultCase{"99999999999999999999x", NumberFault::kMalformed},
        FaultCase{"2147483648", NumberFault::kOutsideDecimalRange},
        FaultCase{"-2147483649", NumberFault::kOutsideDecimalRange},
        FaultCase{"99999999999999999999", NumberFault::kOutsideDecimalRange},
        FaultCase{"$100000000", NumberFault::kMoreThan32Bits},
        FaultCase{"-$000FFFFFFFFF", NumberFault::kMoreThan32Bits}));

}  // namespace
