/*
 * Checks the error numbers' texts, the report line built from a number and a place, and the
 * exception that carries both. The place stands for the call site: repeated calls from one line
 * must agree, calls from two lines must differ.
 */
#include "errors/error.h"

#include <gtest/gtest.h>

namespace zarn {
namespace {

TEST(ErrorText, KnownNumbersHaveTheirTextsAndOthersAreUnprintable) {
  const struct {
    int number;
    const char* text;
  } cases[] = {
      {5, "Illegal function call"},  {7, "Out of memory"},
      {9, "Subscript out of range"}, {14, "Out of string space"},
      {25, "Device fault"},          {52, "Bad file name or number"},
      {53, "File not found"},        {55, "File already open"},
      {57, "Device I/O error"},      {61, "Disk full"},
      {63, "Bad record number"},     {64, "Bad file name"},
      {67, "Too many files"},        {68, "Device unavailable"},
      {70, "Permission denied"},     {71, "Disk not ready"},
      {72, "Disk-media error"},      {75, "Path/File access error"},
      {76, "Path not found"},        {1, "Unprintable error"},
      {0, "Unprintable error"},      {255, "Unprintable error"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorText(static_cast<ErrorNumber>(c.number)), c.text) << "number " << c.number;
  }
}

TEST(FormatReportLine, ShowsTextModuleAndPlaceInFourAndFourHexDigits) {
  EXPECT_EQ(FormatReportLine(ErrorNumber::IllegalFunctionCall, {0x2A, 0x1F5}),
            "Illegal function call in module BMP-ZARN at address 002A:01F5");
  // 21 characters of text, 31 of fixed wording with its blanks, and 9 for the place make 61.
  EXPECT_EQ(FormatReportLine(ErrorNumber::IllegalFunctionCall, {0x2A, 0x1F5}).size(), 61u);
  // 0xA is padded to 000A, and a number without a text still gives a full line.
  EXPECT_EQ(FormatReportLine(static_cast<ErrorNumber>(1), {0xBEEF, 0xA}),
            "Unprintable error in module BMP-ZARN at address BEEF:000A");
}

// A default argument is evaluated where the function is called, so site describes the caller's
// line and not this one.
void FailHere(const CallSite& site = CallSite::current()) {
  Raise(ErrorNumber::DiskFull, site);
}

TEST(Raise, CarriesTheNumberAndAPlaceFixedForEachCallSite) {
  ErrorPlace first{}, second{}, again{};
  // Both passes run the same call, so first and again must match.
  for (int pass = 0; pass < 2; ++pass) {
    try {
      FailHere();
    } catch (const ZarnError& e) {
      EXPECT_EQ(e.number, ErrorNumber::DiskFull);
      (pass == 0 ? first : again) = e.place;
    }
  }
  try {
    FailHere();
  } catch (const ZarnError& e) {
    second = e.place;
  }
  EXPECT_EQ(first.segment, again.segment);
  EXPECT_EQ(first.offset, again.offset);
  EXPECT_NE(first.offset, second.offset);  // another line, another place
}

}  // namespace
}  // namespace zarn
