// The fatal report line as a test sees it: "<text> in module BMP-ZARN at address XXXX:XXXX",
// the address four and four upper-case hexadecimal digits.
#pragma once

#include <string_view>

namespace zarn::testing {

// The line is exactly the report of text.
bool IsReportLine(std::string_view line, std::string_view text);

// The output holds the report of text as it reaches a pipe: CR LF, the line, CR LF.
bool HasReportLine(std::string_view output, std::string_view text);

// The report of text appears anywhere in shown, however its line was framed (a terminal's screen
// text, for one).
bool ShowsReportLine(std::string_view shown, std::string_view text);

// The output is that and nothing else.
bool IsOnlyReportLine(std::string_view output, std::string_view text);

}  // namespace zarn::testing
