#pragma once

#include "platform/CleanText.h"
#include "platform/Dispatch.h"
#include "platform/StrUtils.h"

#include <string>

namespace Quorvel {

// The body's innerText without any TAB, CR, LF or space. A failing read raises.
TCleanText GetCleanBodyText(const DispatchPtr& Document);

// Clears Lines and writes the page report of Document: header facts, meta tags, the head
// and the whole of CleanBodyText, links, image texts and the texts of b, i and h1 to h6.
// The meta, link and tag sections each end quietly at their first failing read; any other
// failing read ends the report and raises, leaving the lines written so far.
void WritePageReport(const DispatchPtr& Document, TCleanText CleanBodyText, TStrings& Lines);

} // namespace Quorvel
