/*
 * Recognises the fatal report by its form: the text and the fixed words must match exactly, while
 * the address may have any digits. One check judges a bare line, and the searches through piped
 * output cut a line out at its CR LF pairs and hand it to that check. The search through screen
 * text does without line ends and tests the address itself.
 */
#include "support/report_line.h"

#include <string>

namespace zarn::testing {

namespace {

constexpr std::string_view kPlace = " in module BMP-ZARN at address ";
constexpr std::string_view kLineEnd = "\r\n";

bool IsUpperHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// "SSSS:OOOO"
bool IsAddress(std::string_view text) {
  // Needs nine characters: both callers make sure of that before they call, which keeps index 4 in
  // range.
  if (text[4] != ':') {
    return false;
  }
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (k != 4 && !IsUpperHexDigit(text[k])) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool IsReportLine(std::string_view line, std::string_view text) {
  const std::size_t addressAt = text.size() + kPlace.size();
  // The length is compared first, so the cuts below stay inside the line and the address gets
  // exactly nine characters.
  return line.size() == addressAt + 9 && line.starts_with(text) &&
         line.substr(text.size(), kPlace.size()) == kPlace && IsAddress(line.substr(addressAt));
}

bool HasReportLine(std::string_view output, std::string_view text) {
  const std::string start = std::string(kLineEnd) + std::string(text);
  // Going on one byte after a failed match lets the CR LF that ends one line also begin the next.
  for (std::size_t at = output.find(start); at != std::string_view::npos;
       at = output.find(start, at + 1)) {
    const std::size_t lineAt = at + kLineEnd.size();
    const std::size_t end = output.find(kLineEnd, lineAt);
    if (end != std::string_view::npos && IsReportLine(output.substr(lineAt, end - lineAt), text)) {
      return true;
    }
  }
  return false;
}

bool ShowsReportLine(std::string_view shown, std::string_view text) {
  const std::string line = std::string(text) + std::string(kPlace);
  for (std::size_t at = shown.find(line); at != std::string_view::npos;
       at = shown.find(line, at + 1)) {
    const std::size_t addressAt = at + line.size();
    if (shown.size() >= addressAt + 9 && IsAddress(shown.substr(addressAt, 9))) {
      return true;
    }
  }
  return false;
}

bool IsOnlyReportLine(std::string_view output, std::string_view text) {
  const std::size_t framing = 2 * kLineEnd.size();
  // Output of a lone CR LF both starts and ends with CR LF; asking for more than four bytes rules
  // it out and keeps the subtraction from wrapping.
  return output.size() > framing && output.starts_with(kLineEnd) && output.ends_with(kLineEnd) &&
         IsReportLine(output.substr(kLineEnd.size(), output.size() - framing), text);
}

}  // namespace zarn::testing
