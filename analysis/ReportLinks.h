#pragma once

#include <string>
#include <vector>

namespace Quorvel {

// The address on line Line (from 0) of a page report, when that line lies in the report's A
// section and holds an address the browser opens (http, https, ftp, file or the program's own
// pages) with no blank in it; "" otherwise. A page's other addresses, script addresses above
// all, are never opened from the report: the active tab may show another site than the report.
std::string ReportLinkAddress(const std::vector<std::string>& Lines, int Line);

} // namespace Quorvel
